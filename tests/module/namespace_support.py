"""Class dictionaries as the module's class bodies define them, without the
entries the interpreter adds to every class."""

# Set by every class body itself from 3.13 on.
COMPILER_ADDED = frozenset({"__firstlineno__", "__static_attributes__"})
# Set for every class, by its body or by type() (the instances' __dict__ and
# weak references).
AUTOMATIC = frozenset({"__module__", "__doc__", "__dict__", "__weakref__"}) | COMPILER_ADDED


def class_items(cls):
    """The class's dictionary items in order, without COMPILER_ADDED."""
    return [(key, value) for key, value in vars(cls).items() if key not in COMPILER_ADDED]


def own_members(cls):
    """The names of the class's dictionary in order, without AUTOMATIC."""
    return [key for key in vars(cls) if key not in AUTOMATIC]

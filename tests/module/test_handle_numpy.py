"""NumPy scalars and arrays meeting element handles: the results NumPy's own
road gives, and the attribute probes NumPy makes on the way."""
import numpy
import pytest

from model_support import bridge
from vordalpy import Constr, GenConstr, QConstr, SOS, Var

CLASSES = [(Var, 1), (Constr, 2), (SOS, 3), (QConstr, 4), (GenConstr, 5)]
PROBES = ["__array_ufunc__", "__array_priority__", "__array_interface__", "__array_struct__", "__array__"]
SCALARS = [numpy.float64(2.5), numpy.float32(0.1), numpy.int64(3), numpy.bool_(True), numpy.complex128(1 + 2j),
           numpy.longdouble(2), numpy.datetime64("2020-01-01")]
OPERATORS = {
    "*": lambda a, b: a * b, "+": lambda a, b: a + b, "-": lambda a, b: a - b,
    "<=": lambda a, b: a <= b, ">=": lambda a, b: a >= b, "==": lambda a, b: a == b,
}


def fresh(cls, kind):
    return bridge.makehandles(cls, kind, None, 1, 5)[0]


def outcome(compute):
    try:
        result = compute()
    except Exception as e:  # noqa: BLE001  (the error is the outcome compared)
        return type(e), str(e)
    return type(result), repr(result)


@pytest.mark.parametrize("operator", OPERATORS.values(), ids=OPERATORS.keys())
@pytest.mark.parametrize("scalar", SCALARS, ids=lambda s: type(s).__name__)
def test_numpy_scalar_on_the_left_acts_as_its_python_value(model, scalar, operator):
    # NumPy turns an unknown operand into an object array and applies the
    # operator to its scalar's Python value: 0.1 of float32 stays
    # 0.10000000149011612 in a comparison, a complex one is refused.
    x = model.addVar(name="x")
    model.update()
    assert outcome(lambda: operator(scalar, x)) == outcome(lambda: operator(scalar.item(), x))


def test_numpy_array_on_the_left_gives_an_array_of_expressions(model):
    x = model.addVar(name="x")
    model.update()
    products = numpy.array([1.0, 2.0]) * x
    assert products.dtype == object and [repr(e) for e in products] == ["<vordal.LinExpr: x>",
                                                                         "<vordal.LinExpr: 2.0 x>"]


@pytest.mark.parametrize("cls, kind", CLASSES, ids=[c.__name__ for c, _ in CLASSES])
def test_numpy_probes_are_refused_as_any_private_name(cls, kind):
    handle = fresh(cls, kind)
    for name in PROBES + ["_nosuch"]:
        with pytest.raises(AttributeError) as refused:
            getattr(handle, name)
        assert str(refused.value) == f"'vordalpy.{cls.__name__}' object has no attribute '{name}'"
        assert not hasattr(handle, name)


def compact_class():
    """A handle class of the tests' own, to be changed without touching the
    module's classes."""
    class Handle:
        @property
        def _typename(self):
            return "Handle"

        def __getattr__(self, name):
            if name[0] == "_":
                raise AttributeError("'vordalpy.%s' object has no attribute '%s'" % (self._typename, name))
            return "library " + name
    return bridge.compacthandleclass(Handle, "_colno")


def test_what_the_class_and_the_instance_hold_answers_a_probe():
    cls = compact_class()
    handle = fresh(cls, 1)
    assert handle.Name == "library Name" and not hasattr(handle, "__array__")
    cls.__array_priority__ = 7
    assert handle.__array_priority__ == 7
    vars(handle)["__array__"] = "own"
    assert handle.__array__ == "own"


def test_a_changed_type_name_and_a_subclass_hook_are_honoured():
    cls = compact_class()
    handle = fresh(cls, 1)
    with pytest.raises(AttributeError, match="^'vordalpy.Handle' object has no attribute '__array__'$"):
        handle.__array__
    cls._typename = property(lambda self: "Renamed")
    with pytest.raises(AttributeError, match="^'vordalpy.Renamed' object has no attribute '__array__'$"):
        handle.__array__
    asked = []

    class Sub(cls):
        def __getattr__(self, name):
            asked.append(name)
            return 1
    assert fresh(Sub, 1).__array_struct__ == 1 and asked == ["__array_struct__"]

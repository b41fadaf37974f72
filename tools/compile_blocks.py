"""Compile the module body's source blocks to marshalled code objects.

Run at build time with the interpreter the module is built for.  Writes a C++
file holding one byte array per block, in the fixed order the execute step
runs them.

Module-level names that start with two underscores (``__ptr``-style helpers)
are referred to from inside class bodies too; the compiler would mangle those
references to ``_Class__name``.  They are unmangled here so every block can
call the module's private helpers by their plain names.

A class nested in a class under a private name is stored under the mangled
name, and its qualified name (and those of its methods) carries that stored
name too: ``Model._Model__listify`` rather than the compiler's
``Model.__listify``.

Docstrings keep their source text, indentation included, on every version
(the compiler strips it from 3.13 on).

Code objects and their marshal format belong to one CPython version: the
build runs this with the interpreter the module is built for, and the output
is only good for that version.
"""
import ast
import dis
import marshal
import os
import sys
import types

BLOCK_ORDER = [
    "extern", "env", "var", "constr", "sos", "qconstr", "genconstr",
    "tempconstr", "linexpr", "quadexpr", "mvar", "mlinexpr", "mquadexpr",
    "mconstr", "mqconstr", "util", "sparse", "column", "model", "batch", "genexpr",
    "multidict", "attrconst", "attrutil", "param", "paramconst", "exception",
    "callback", "errorconst", "statusconst", "tupledict", "tuplelist", "vdl",
    "vordal",
]


def is_private(name):
    return name.startswith("__") and not name.endswith("__")


def module_private_names(tree):
    names = set()
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.AsyncFunctionDef, ast.ClassDef)):
            names.add(node.name)
        elif isinstance(node, (ast.Assign, ast.AnnAssign, ast.AugAssign)):
            targets = node.targets if isinstance(node, ast.Assign) else [node.target]
            for target in targets:
                names.update(n.id for n in ast.walk(target) if isinstance(n, ast.Name))
        elif isinstance(node, (ast.Import, ast.ImportFrom)):
            names.update((a.asname or a.name).split(".")[0] for a in node.names)
    return {n for n in names if is_private(n)}


def class_names(tree):
    return {n.name for n in ast.walk(tree) if isinstance(n, ast.ClassDef)}


def nested_private_classes(tree):
    """Maps the compiler's qualified name of each privately named nested
    class to the one that carries its stored (mangled) name."""
    renames = {}

    def visit(node, qualname, stored):
        for child in node.body:
            if isinstance(child, ast.ClassDef):
                name = child.name
                if qualname and is_private(name):
                    name = "_" + node.name.lstrip("_") + name
                    renames[qualname + "." + child.name] = stored + "." + name
                visit(child, qualname + "." + child.name if qualname else child.name,
                      stored + "." + name if stored else name)

    visit(tree, "", "")
    return renames


def stored_qualname(qualname, renames):
    """The compiler's qualified name as stored: the innermost renamed class
    on its path decides."""
    for old in sorted(renames, key=len, reverse=True):
        if qualname == old or qualname.startswith(old + "."):
            return renames[old] + qualname[len(old):]
    return qualname


def stored_docstring(text):
    """The docstring this compiler stores for a docstring written as text."""
    source = "def f():\n    " + repr(text) + "\n"
    function = next(c for c in compile(source, "<doc>", "exec").co_consts if isinstance(c, types.CodeType))
    return function.co_consts[0]


def source_docstrings(tree):
    """Maps each docstring as stored to its text in the source, where the two
    differ: from 3.13 on the compiler strips a docstring's indentation, and
    the module's help texts are shown as written on every version."""
    found = {}
    for node in ast.walk(tree):
        if isinstance(node, (ast.Module, ast.ClassDef, ast.FunctionDef, ast.AsyncFunctionDef)):
            text = ast.get_docstring(node, clean=False)
            stored = text and stored_docstring(text)
            if stored != text:
                found[stored] = text
    return found


def restore_strings(code, renames, docstrings):
    """Gives the qualified names of privately named nested classes and of
    their members the stored names, and docstrings their source text.

    A class body stores its qualified name from a string constant.  A
    function takes its own from its code object (co_qualname, 3.11 on) or,
    up to 3.10, from a string constant of the code that makes it.  Qualified
    names of renamed classes hold a private, unmangled segment that no other
    string constant is likely to hold."""
    def restored(c):
        if isinstance(c, types.CodeType):
            return restore_strings(c, renames, docstrings)
        if isinstance(c, str):
            return docstrings.get(c) or stored_qualname(c, renames)
        return c

    consts = tuple(restored(c) for c in code.co_consts)
    if hasattr(code, "co_qualname"):
        return code.replace(co_consts=consts, co_qualname=stored_qualname(code.co_qualname, renames))
    return code.replace(co_consts=consts)


GLOBAL_OPS = {"LOAD_GLOBAL", "STORE_GLOBAL", "DELETE_GLOBAL", "LOAD_NAME", "STORE_NAME", "DELETE_NAME"}


def unmangle(code, mapping):
    # co_names serves global and attribute lookups alike; a mangled name that
    # is also used as an attribute would be renamed in both, so refuse it.
    for ins in dis.get_instructions(code):
        if ins.argval in mapping and ins.opname not in GLOBAL_OPS and ins.opname != "LOAD_CONST":
            raise SystemExit(
                f"{code.co_filename} ({code.co_name}): private attribute {ins.argval!r} clashes "
                f"with the module-level name {mapping[ins.argval]!r}; rename one of them")
    consts = tuple(unmangle(c, mapping) if isinstance(c, types.CodeType) else c
                   for c in code.co_consts)
    names = tuple(mapping.get(n, n) for n in code.co_names)
    return code.replace(co_consts=consts, co_names=names)


def private_mapping(trees):
    """Maps each mangled form of a module-level private name back to it."""
    privates = set().union(*(module_private_names(t) for t in trees))
    classes = set().union(*(class_names(t) for t in trees))
    return {"_" + c.lstrip("_") + p: p for c in classes for p in privates}


def compile_block(source, tree, filename, mapping):
    code = compile(source, filename, "exec", dont_inherit=True, optimize=0)
    return restore_strings(unmangle(code, mapping), nested_private_classes(tree), source_docstrings(tree))


def check_block_files(block_dir):
    """Every block file is in BLOCK_ORDER and every entry has its file: a
    block left out of the order would silently be missing from the module."""
    present = {name[:-3] for name in os.listdir(block_dir) if name.endswith(".py")}
    unlisted = sorted(present - set(BLOCK_ORDER))
    missing = [stem for stem in BLOCK_ORDER if stem not in present]
    problems = [f"{stem}.py is not in BLOCK_ORDER" for stem in unlisted]
    problems += [f"BLOCK_ORDER names {stem!r}, but {stem}.py does not exist" for stem in missing]
    if problems:
        raise SystemExit(f"{block_dir}: " + "; ".join(problems))


def main(block_dir, out_path):
    check_block_files(block_dir)
    trees = {}
    for stem in BLOCK_ORDER:
        with open(os.path.join(block_dir, stem + ".py"), encoding="utf-8") as f:
            source = f.read()
        trees[stem] = (source, ast.parse(source, stem + ".py"))
    mapping = private_mapping([t for _, t in trees.values()])

    out = ["// Generated by tools/compile_blocks.py; do not edit.",
           "#include \"blocks.h\"", ""]
    for i, stem in enumerate(BLOCK_ORDER):
        source, tree = trees[stem]
        data = marshal.dumps(compile_block(source, tree, "vordalpy/" + stem + ".py", mapping))
        body = ",".join(str(b) for b in data)
        out.append(f"static const unsigned char block_{i}[] = {{{body}}};")
    out.append("const VdlBlock kVdlBlocks[] = {")
    for i, stem in enumerate(BLOCK_ORDER):
        out.append(f'    {{"{stem}", block_{i}, sizeof(block_{i})}},')
    out.append("};")
    out.append(f"const size_t kVdlBlockCount = {len(BLOCK_ORDER)};")
    tmp = out_path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    os.replace(tmp, out_path)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

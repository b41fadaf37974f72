"""The build step that unmangles module-level private names in class bodies."""
import importlib.util
import pathlib

import pytest

TOOL = pathlib.Path(__file__).resolve().parent.parent / "tools" / "compile_blocks.py"
spec = importlib.util.spec_from_file_location("compile_blocks", TOOL)
compile_blocks = importlib.util.module_from_spec(spec)
spec.loader.exec_module(compile_blocks)


def compiled(source):
    import ast

    tree = ast.parse(source)
    privates = compile_blocks.module_private_names(tree)
    classes = compile_blocks.class_names(tree)
    mapping = {"_" + c.lstrip("_") + p: p for c in classes for p in privates}
    return compile_blocks.unmangle(compile(source, "block.py", "exec"), mapping)


def test_module_private_reached_from_method():
    ns = {}
    exec(compiled("def __helper():\n    return 7\n\nclass C:\n    def f(self):\n        return __helper()\n"), ns)
    assert ns["C"]().f() == 7


def test_private_attribute_with_module_private_name_is_refused():
    source = "def __helper():\n    pass\n\nclass C:\n    def f(self):\n        self.__helper = 1\n"
    with pytest.raises(SystemExit, match="clashes with the module-level name '__helper'"):
        compiled(source)

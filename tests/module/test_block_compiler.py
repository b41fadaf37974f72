"""The build step that unmangles module-level private names in class bodies
and gives privately named nested classes their stored names as qualified names."""
import ast
import importlib.util
import pathlib

import pytest

TOOL = pathlib.Path(__file__).resolve().parents[2] / "tools" / "compile_blocks.py"
spec = importlib.util.spec_from_file_location("compile_blocks", TOOL)
compile_blocks = importlib.util.module_from_spec(spec)
spec.loader.exec_module(compile_blocks)


def compiled(source):
    tree = ast.parse(source)
    return compile_blocks.compile_block(source, tree, "block.py", compile_blocks.private_mapping([tree]))


def test_module_private_reached_from_method():
    ns = {}
    exec(compiled("def __helper():\n    return 7\n\nclass C:\n    def f(self):\n        return __helper()\n"), ns)
    assert ns["C"]().f() == 7


def test_private_attribute_with_module_private_name_is_refused():
    source = "def __helper():\n    pass\n\nclass C:\n    def f(self):\n        self.__helper = 1\n"
    with pytest.raises(SystemExit, match="clashes with the module-level name '__helper'"):
        compiled(source)


def test_nested_private_class_is_qualified_by_its_stored_name():
    source = ("class Outer:\n"
              "    class __inner:\n"
              "        def f(self):\n"
              "            pass\n"
              "        class __deeper:\n"
              "            def g(self):\n"
              "                pass\n"
              "    def __hidden(self):\n"
              "        pass\n"
              "    class Public:\n"
              "        pass\n")
    ns = {}
    exec(compiled(source), ns)
    outer = ns["Outer"]
    inner = vars(outer)["_Outer__inner"]
    assert inner.__qualname__ == "Outer._Outer__inner" and inner.__name__ == "__inner"
    assert inner.f.__qualname__ == "Outer._Outer__inner.f"
    deeper = vars(inner)["_inner__deeper"]
    assert deeper.__qualname__ == "Outer._Outer__inner._inner__deeper"
    assert deeper.g.__qualname__ == "Outer._Outer__inner._inner__deeper.g"
    # Private methods and public nested classes keep the compiler's names.
    assert vars(outer)["_Outer__hidden"].__qualname__ == "Outer.__hidden"
    assert outer.Public.__qualname__ == "Outer.Public"


def test_docstrings_keep_their_source_text():
    source = ('"""Module.\n\n    indented\n    """\n'
              "class C:\n"
              '    """Class.\n\n      body\n    """\n'
              "    def f(self):\n"
              '        """\n    ROUTINE:\n      f()\n    """\n')
    ns = {}
    exec(compiled(source), ns)
    assert ns["__doc__"] == "Module.\n\n    indented\n    "
    assert ns["C"].__doc__ == "Class.\n\n      body\n    "
    assert ns["C"].f.__doc__ == "\n    ROUTINE:\n      f()\n    "


@pytest.fixture
def block_dir(tmp_path):
    for stem in compile_blocks.BLOCK_ORDER:
        (tmp_path / f"{stem}.py").write_text("")
    return tmp_path


def test_block_files_match_the_order(block_dir):
    compile_blocks.check_block_files(str(block_dir))


def test_block_file_outside_the_order_is_refused(block_dir):
    (block_dir / "stray.py").write_text("x = 1\n")
    with pytest.raises(SystemExit, match="stray.py is not in BLOCK_ORDER"):
        compile_blocks.main(str(block_dir), str(block_dir / "out.cpp"))
    assert not (block_dir / "out.cpp").exists()


def test_order_entry_without_file_is_refused(block_dir):
    (block_dir / "util.py").unlink()
    with pytest.raises(SystemExit, match="BLOCK_ORDER names 'util', but util.py does not exist"):
        compile_blocks.check_block_files(str(block_dir))

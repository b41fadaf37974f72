"""Attribute and parameter files read into and written from a model, the
file-kind questions, and model copies."""
import json

import pytest

from files_support import ERROR_DATA_NOT_AVAILABLE, count, models, read_into, read_model, snapshot, write  # noqa: F401
from store_support import UNDEFINED, LibraryError, attr_list, bridge, call

SMALL_LP = """Minimize
 obj: x + y + z
Subject To
 c0: x + y <= 4
 c1: y + z >= 1
 c2: x - z = 0
End
"""


@pytest.fixture
def small(env, models, tmp_path):
    (tmp_path / "small.lp").write_text(SMALL_LP)
    return models(read_model(env, tmp_path / "small.lp"))


def values(model, fn, attr, n=3):
    call(model, "VDLupdatemodel", model)
    return attr_list(model, fn, attr, n)


@pytest.mark.parametrize("name", ["start.mst", "start.sol", "start.mst.gz", "start.sol.bz2"])
def test_solution_and_start_files_set_start(small, tmp_path, name):
    import bz2
    import gzip
    text = "# a start\nx 1.5\n\nz -2\nunknown 7\n#1 3\n"
    opener = gzip.open if name.endswith(".gz") else bz2.open if name.endswith(".bz2") else open
    with opener(tmp_path / name, "wt") as f:
        f.write(text)
    read_into(small, tmp_path / name)
    assert values(small, "VDLgetdblattrlist", "Start") == [1.5, 3.0, -2.0]


def test_hints_and_priorities_round_trip(small, env, models, tmp_path):
    call(small, "VDLsetdblattrlist", small, b"VarHintVal", 2, [0, 2], [1.25, -4.0])
    call(small, "VDLsetintattrlist", small, b"VarHintPri", 2, [0, 2], [3, 0])
    call(small, "VDLsetintattrlist", small, b"BranchPriority", 2, [1, 2], [5, -1])
    call(small, "VDLupdatemodel", small)
    write(small, tmp_path / "h.hnt")
    write(small, tmp_path / "p.ord")
    assert (tmp_path / "h.hnt").read_text().splitlines()[1:] == ["x 1.25 3", "z -4 0"]
    assert (tmp_path / "p.ord").read_text().splitlines()[1:] == ["y 5", "z -1"]
    other = models(read_model(env, tmp_path / "small.lp"))
    read_into(other, tmp_path / "h.hnt")
    read_into(other, tmp_path / "p.ord")
    assert values(other, "VDLgetdblattrlist", "VarHintVal") == [1.25, UNDEFINED, -4.0]
    assert values(other, "VDLgetintattrlist", "VarHintPri") == [3, 0, 0]
    assert values(other, "VDLgetintattrlist", "BranchPriority") == [0, 5, -1]


def test_general_attribute_file_round_trip(small, env, models, tmp_path):
    call(small, "VDLsetdblattrlist", small, b"Start", 1, [1], [2.5])
    call(small, "VDLsetintattrlist", small, b"Lazy", 1, [2], [2])
    call(small, "VDLsetstrattrlist", small, b"VTag", 1, [0], [b"tag with blanks"])
    call(small, "VDLsetstrattrlist", small, b"CTag", 1, [1], [b"c\\tag"])
    call(small, "VDLsetintattr", small, b"NumStart", 2)
    call(small, "VDLupdatemodel", small)
    write(small, tmp_path / "a.attr")
    lines = (tmp_path / "a.attr").read_text().splitlines()
    assert {"NumStart 2", "Start y 2.5", "VTag x tag with blanks", "Lazy c2 2", "CTag c1 c\\\\tag"} <= set(lines)
    other = models(read_model(env, tmp_path / "small.lp"))
    read_into(other, tmp_path / "a.attr")
    assert values(other, "VDLgetdblattrlist", "Start") == [UNDEFINED, 2.5, UNDEFINED]
    assert values(other, "VDLgetintattrlist", "Lazy") == [0, 0, 2]
    assert values(other, "VDLgetstrattrlist", "VTag") == [b"tag with blanks", b"", b""]
    assert values(other, "VDLgetstrattrlist", "CTag") == [b"", b"c\\tag", b""]
    assert call(other, "VDLgetintattr", other, b"NumStart") == 2


def test_basis_file_sets_the_basis(small, tmp_path):
    (tmp_path / "b.bas").write_text("NAME small\n XU x c0\n XL y c2\n UL z\nENDATA\n")
    read_into(small, tmp_path / "b.bas")
    call(small, "VDLupdatemodel", small)
    write(small, tmp_path / "check.attr")
    lines = set((tmp_path / "check.attr").read_text().splitlines())
    assert {"VBasis z -2", "CBasis c0 -1", "CBasis c2 -1"} <= lines
    assert not any(line.startswith(("VBasis x", "VBasis y", "CBasis c1")) for line in lines)


@pytest.mark.parametrize("name", ["s.sol", "s.mst", "s.bas"])
def test_results_need_a_solution(small, tmp_path, name):
    with pytest.raises(LibraryError) as failure:
        write(small, tmp_path / name)
    assert failure.value.code == ERROR_DATA_NOT_AVAILABLE
    assert not (tmp_path / name).exists()


def test_json_solution_file(small, tmp_path):
    write(small, tmp_path / "s.json")
    data = json.loads((tmp_path / "s.json").read_text())
    assert data["SolutionInfo"]["Status"] == 1 and data["Vars"] == []


def test_parameter_files_use_the_model_environment(small, env, models, tmp_path):
    menv = bridge.VDLgetenv(small)
    assert bridge.VDLsetintparam(menv, b"Threads", 3) == 0
    write(small, tmp_path / "m.prm")
    assert "Threads  3" in (tmp_path / "m.prm").read_text()
    other = models(read_model(env, tmp_path / "small.lp"))
    read_into(other, tmp_path / "m.prm")
    assert bridge.VDLgetintparaminfo(bridge.VDLgetenv(other), b"Threads")[1] == 3
    assert bridge.VDLgetintparaminfo(env, b"Threads")[1] == 0
    (tmp_path / "bad.prm").write_text("Threads x\n")
    with pytest.raises(LibraryError) as failure:
        read_into(other, tmp_path / "bad.prm")
    assert "line 1" in failure.value.args[1]


@pytest.mark.parametrize("name, model_file, attr_file", [
    ("m.mps", 1, 0), ("m.lp", 1, 0), ("M.MPS.GZ", 1, 0), ("m.lp.bz2", 1, 0), ("m.rew", 1, 0), ("m.rlp", 1, 0),
    ("a.sol", 0, 1), ("a.mst", 0, 1), ("a.hnt", 0, 1), ("a.bas", 0, 1), ("a.ord", 0, 1), ("a.attr", 0, 1),
    ("a.json", 0, 1), ("p.prm", 0, 0), ("x.txt", 0, 0), ("mps", 0, 0), ("", 0, 0), (".gz", 0, 0),
    ("a.mps.zip", 0, 0), ("dir.mps/file", 0, 0),
])
def test_file_kinds(name, model_file, attr_file):
    assert bridge.VDLismodelfile(name.encode()) == model_file
    assert bridge.VDLisattrfile(name.encode()) == attr_file


def test_copy_is_independent(small, models, tmp_path):
    call(small, "VDLaddvar", small, 0, None, None, 1.0, 0.0, 2.0, b"I", b"pending")
    call(small, "VDLsetdblattrlist", small, b"UB", 1, [0], [9.0])
    copy = models(bridge.VDLcopymodel(small))
    assert copy is not None
    assert count(copy, "NumVars") == 3  # the pending changes are copied, still pending
    call(copy, "VDLupdatemodel", copy)
    call(small, "VDLupdatemodel", small)
    assert snapshot(copy) == snapshot(small)
    call(copy, "VDLsetdblattrlist", copy, b"Obj", 1, [1], [-7.0])
    call(copy, "VDLupdatemodel", copy)
    assert attr_list(small, "VDLgetdblattrlist", "Obj", 4)[1] == 1.0
    assert bridge.VDLsetintparam(bridge.VDLgetenv(copy), b"Threads", 4) == 0
    assert bridge.VDLgetintparaminfo(bridge.VDLgetenv(small), b"Threads")[1] == 0
    bridge.VDLfreemodel(small)
    assert count(copy, "NumVars") == 4


def test_copy_of_a_freed_model(env, tmp_path):
    (tmp_path / "m.lp").write_text(SMALL_LP)
    model = read_model(env, tmp_path / "m.lp")
    bridge.VDLfreemodel(model)
    assert bridge.VDLcopymodel(model) is None

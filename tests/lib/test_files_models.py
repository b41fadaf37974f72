"""Model files: MPS and LP written and read back, plain and compressed, for a
model holding every element kind, for models built through the library and
for every instance of the shared test set."""
import glob
import os

import pytest

from files_support import ERROR_FILE_WRITE, RICH_LP, count, models, read_model, snapshot, text_of, write  # noqa: F401
from store_support import INFINITY, attr_list, bridge, call, set_update_mode

DATA = sorted(glob.glob("/work/shared/data/models/*.mps"))


RICH_VALUES = {
    "NumVars": 7, "NumConstrs": 5, "NumSOS": 2, "NumQConstrs": 1, "NumGenConstrs": 4, "NumNZs": 11,
    "NumQNZs": 3, "NumQCNZs": 2, "ModelSense": -1, "ObjCon": 7.25, "ModelName": b"rich_model",
    "VarName": [b"x", b"y", b"z", b"b", b"s", b"w", b"n"],
    "VType": [ord(t) for t in "CCCBSCN"],
    "LB": [-5.0, -INFINITY, 1.5, 0.0, 2.0, -INFINITY, 1.0],
    "UB": [5.0, INFINITY, 1.5, 1.0, 9.0, 3.0, 20.0],
    "Obj": [3.0, -2.5, 0.1, 0.0, 0.0, 0.0, 0.0],
    "ConstrName": [b"c0", b"c1", b"c2", b"r0", b"r1"],
    "Sense": [ord(c) for c in "<>=<<"],
    "RHS": [10.0, -3.0, 4.0, 2.5, 8.0],
    "QCName": [b"q0"], "QCSense": [ord("<")], "QCRHS": [12.0],
    "GenConstrType": [6, 0, 7, 8], "GenConstrName": [b"i0", b"g0", b"g1", b"g2"],
}


@pytest.fixture
def rich(env, models, tmp_path):
    path = tmp_path / "rich.lp"
    path.write_text(RICH_LP)
    return models(read_model(env, path))


def test_lp_reader_builds_every_element_kind(rich):
    values = snapshot(rich)
    assert {k: values[k] for k in RICH_VALUES} == RICH_VALUES


def test_lp_writer_renders_the_model_as_read(rich, tmp_path):
    text = text_of(rich, tmp_path, "lp")
    for line in RICH_LP.splitlines():
        if line.startswith(("Generals", "Binaries", "Semi", " n", " b", " s n")):
            continue
        assert line in text.splitlines()


def test_mps_sections_of_every_element_kind(rich, tmp_path):
    text = text_of(rich, tmp_path)
    lines = [" ".join(line.split()) for line in text.splitlines()]
    for expected in ["OBJSENSE", "MAX", "RNG r0 4", "RNG r1 1e+100", "RHS OBJ -7.25", "SC BND s 9",
                     "SC BND n 20", "LO BND n 1", "BV BND b", "FR BND y", "FX BND z 1.5", "MI BND w",
                     "UP BND w 3", "x x 2", "x y -2", "z z 6", "QCMATRIX q0", "x y 1.5", "y x 1.5",
                     "IF i0 b 1", "MAX g0", "RES w", "VAR x", "PARAM 3", "OPTIONS FuncPieces=10 a|b",
                     "S2 SOS s1", "w 3.5"]:
        assert expected in lines
    assert lines.index("MARKER0 'MARKER' 'INTORG'") < lines.index("n OBJ 0") < lines.index(
        "MARKER1 'MARKER' 'INTEND'")


@pytest.mark.parametrize("suffix", ["mps", "lp", "mps.gz", "lp.gz", "mps.bz2", "lp.bz2", "MPS", "Lp.GZ"])
def test_round_trip_keeps_the_model(rich, env, models, tmp_path, suffix):
    path = tmp_path / f"copy.{suffix}"
    write(rich, path)
    back = models(read_model(env, path))
    assert snapshot(back) == snapshot(rich)
    assert text_of(back, tmp_path) == text_of(rich, tmp_path)
    assert text_of(back, tmp_path, "lp") == text_of(rich, tmp_path, "lp")


def test_compressed_files_are_compressed(rich, tmp_path):
    write(rich, tmp_path / "m.mps.gz")
    write(rich, tmp_path / "m.mps.bz2")
    assert (tmp_path / "m.mps.gz").read_bytes()[:2] == b"\x1f\x8b"
    assert (tmp_path / "m.mps.bz2").read_bytes()[:3] == b"BZh"


@pytest.mark.parametrize("suffix", ["rew", "rlp"])
def test_generic_name_files(rich, env, models, tmp_path, suffix):
    write(rich, tmp_path / f"anon.{suffix}")
    back = models(read_model(env, tmp_path / f"anon.{suffix}"))
    assert [n.decode() for n in attr_list(back, "VDLgetstrattrlist", "VarName", 7)] == [f"C{j}" for j in range(7)]
    assert [n.decode() for n in attr_list(back, "VDLgetstrattrlist", "ConstrName", 5)] == [f"R{i}" for i in range(5)]
    expected, got = snapshot(rich), snapshot(back)
    for name in ("VarName", "ConstrName", "QCName", "GenConstrName"):
        del expected[name], got[name]
    assert got == expected
    assert text_of(back, tmp_path, "rew") == text_of(rich, tmp_path, "rew")


def build(env, names, rows):
    """A model built through the library: variables (name, lb, ub, type, obj)
    and rows (name, [(var, coeff)], sense or (lo, hi), rhs); ranges stay
    two-sided rows."""
    code, model = bridge.VDLnewmodel(env, b"built", 0, None, None, None, None, None)
    assert code == 0
    set_update_mode(model, 0)
    for name, lb, ub, vtype, obj in names:
        call(model, "VDLaddvar", model, 0, None, None, obj, lb, ub, vtype.encode(),
             None if name is None else name.encode())
    call(model, "VDLupdatemodel", model)
    for name, terms, sense, rhs in rows:
        ind, val = [t[0] for t in terms], [t[1] for t in terms]
        cname = None if name is None else name.encode()
        if isinstance(sense, tuple):
            call(model, "VDLaddrangeconstr", model, len(ind), ind, val, sense[0], sense[1], cname)
        else:
            call(model, "VDLaddconstr", model, len(ind), ind, val, sense.encode(), rhs, cname)
    call(model, "VDLupdatemodel", model)
    return model


def write_refusal(model, path):
    """The message of a write that is refused, after checking it wrote no file."""
    code = bridge.VDLwrite(model, str(path).encode())
    assert code == ERROR_FILE_WRITE and not path.exists()
    return bridge.VDLgetmerrormsg(model).decode()


HINT = {"mps": " (a .rew file is written with generic names)", "lp": " (a .rlp file is written with generic names)"}


@pytest.mark.parametrize("suffix", ["mps", "lp"])
@pytest.mark.parametrize("variables, rows, message", [
    ([("a b", 0, 1, "I", 0)], [], "variable 0 is named 'a b', which {file} cannot hold"),
    ([("x", 0, 1, "C", 0), ("y", 0, 1, "C", 0), ("x", 0, 2, "C", 0)], [],
     "variable 0 and variable 2 are both named 'x', which {file} cannot tell apart"),
    ([(None, 0, 1, "C", 0), ("C0", 0, 1, "C", 0)], [],
     "variable 0 and variable 1 are both named 'C0', which {file} cannot tell apart"),
    ([("x", 0, 1, "C", 0)], [("c", [(0, 1)], "<", 1), (None, [], "=", 0), ("R1", [(0, 2)], ">", 0)],
     "linear constraint 1 and linear constraint 2 are both named 'R1', which {file} cannot tell apart"),
    ([("x", 0, 1, "C", 0)], [("c", [(0, 1)], "<", 1), ("c d", [(0, 1)], "<", 1)],
     "linear constraint 1 is named 'c d', which {file} cannot hold"),
], ids=["blank", "shared", "a generic name taken", "a generic row name taken", "row with a blank"])
def test_names_a_file_cannot_keep_are_refused(env, models, tmp_path, suffix, variables, rows, message):
    model = models(build(env, variables, rows))
    file = "an MPS file" if suffix == "mps" else "an LP file"
    expected = f"Unable to write file '{tmp_path / ('m.' + suffix)}': " + message.format(file=file) + HINT[suffix]
    assert write_refusal(model, tmp_path / f"m.{suffix}") == expected
    # The generic-name variant writes the same model.
    generic = "rew" if suffix == "mps" else "rlp"
    write(model, tmp_path / f"m.{generic}")
    back = models(read_model(env, tmp_path / f"m.{generic}"))
    expected_values, got = snapshot(model), snapshot(back)
    for name in ("VarName", "ConstrName"):
        del expected_values[name], got[name]
    assert got == expected_values


@pytest.mark.parametrize("suffix", ["mps", "lp"])
def test_unnamed_elements_and_format_words_read_back_as_named(env, models, tmp_path, suffix):
    model = models(build(env, [(None, 0, 1, "C", 1), ("OBJ", -INFINITY, 0, "C", 2), ("BND", 0, 1, "B", 0),
                               ("x", 0, 1, "B", 0), ("RHS", 0, 1, "I", 3)],
                         [("OBJ", [(0, 1), (1, 2)], "<", 3), (None, [(1, 1)], ">", -1), ("", [], "=", 0),
                          ("RHS", [(2, 1), (3, 1)], "<", 1)]))
    write(model, tmp_path / f"m.{suffix}")
    back = models(read_model(env, tmp_path / f"m.{suffix}"))
    assert [n.decode() for n in attr_list(back, "VDLgetstrattrlist", "VarName", 5)] == \
        ["C0", "OBJ", "BND", "x", "RHS"]
    assert [n.decode() for n in attr_list(back, "VDLgetstrattrlist", "ConstrName", 4)] == ["OBJ", "R1", "R2", "RHS"]
    assert snapshot(back) == snapshot(model)


@pytest.mark.parametrize("suffix, name, what", [("mps", "my model", "a blank"), ("lp", "two\nlines", "a line break")])
def test_a_model_name_the_file_would_cut_is_refused(env, models, tmp_path, suffix, name, what):
    model = models(build(env, [("x", 0, 1, "C", 0)], []))
    call(model, "VDLsetstrattr", model, b"ModelName", name.encode())
    call(model, "VDLupdatemodel", model)
    file = "an MPS file" if suffix == "mps" else "an LP file"
    assert write_refusal(model, tmp_path / f"m.{suffix}") == (
        f"Unable to write file '{tmp_path / ('m.' + suffix)}': the model name '{name.replace(chr(10), ' ')}' holds "
        f"{what}, where {file} would end it; rename the model to write it")


def test_lp_keeps_column_order_and_isolated_columns(env, models, tmp_path):
    model = models(build(env, [("a", 0, 1, "C", 0), ("b", 0, 1, "C", 0), ("lonely", 0, INFINITY, "C", 0)],
                         [("c0", [(1, 1), (0, 1)], "<", 1)]))
    write(model, tmp_path / "m.lp")
    back = models(read_model(env, tmp_path / "m.lp"))
    assert snapshot(back) == snapshot(model)


def test_ranges_with_awkward_bounds_survive(env, models, tmp_path):
    # hi - (hi - lo) differs from lo here: the writer picks the form that reads back exactly.
    lo, hi = 0.1, 1e16
    assert hi - (hi - lo) != lo
    rows = [("r0", [(0, 1)], (lo, hi), 0), ("r1", [(0, 1)], (-7.3, 0.1), 0), ("r2", [(0, 2)], (-INFINITY, INFINITY), 0)]
    model = models(build(env, [("x", 0, 1, "C", 0)], rows))
    for suffix in ("mps", "lp"):
        write(model, tmp_path / f"m.{suffix}")
        back = models(read_model(env, tmp_path / f"m.{suffix}"))
        assert text_of(back, tmp_path, "lp") == text_of(model, tmp_path, "lp")
    assert " r0: 0.1 <= x <= 1e+16" in text_of(model, tmp_path, "lp").splitlines()


def test_write_uses_the_updated_model_only(env, models, tmp_path):
    model = models(build(env, [("x", 0, 1, "C", 0)], []))
    call(model, "VDLaddvar", model, 0, None, None, 0.0, 0.0, 1.0, b"C", b"pending")
    write(model, tmp_path / "m.mps")
    back = models(read_model(env, tmp_path / "m.mps"))
    assert count(back, "NumVars") == 1


@pytest.mark.parametrize("path", DATA, ids=os.path.basename)
def test_shared_instances_read_write_and_read_back(env, models, tmp_path, path):
    original = models(read_model(env, path))
    assert count(original, "NumVars") > 0
    reference = snapshot(original)
    for suffix in ("mps", "lp"):
        write(original, tmp_path / f"m.{suffix}")
        back = models(read_model(env, tmp_path / f"m.{suffix}"))
        assert snapshot(back) == reference
        assert text_of(back, tmp_path) == text_of(original, tmp_path)


def test_shared_instance_contents(env, models):
    afiro = models(read_model(env, "/work/shared/data/models/afiro.mps"))
    assert (count(afiro, "NumVars"), count(afiro, "NumConstrs"), count(afiro, "NumNZs")) == (32, 27, 83)
    qjh = models(read_model(env, "/work/shared/data/models/qjh.mps"))
    # QSECTION lists the upper triangle of Q in 0.5 x'Qx: x1^2 - x1 x3 + 0.1 x2^2 + x3^2.
    assert count(qjh, "NumQNZs") == 4
    assert call(qjh, "VDLgetdblattr", qjh, b"MaxQObjCoeff") == 1.0
    assert call(qjh, "VDLgetdblattr", qjh, b"MinQObjCoeff") == 0.1
    lseu = models(read_model(env, "/work/shared/data/models/lseu.mps"))
    assert count(lseu, "NumIntVars") == 89


def fixed(*fields):
    """A fixed-format MPS data line from fields 1 to 6."""
    widths = [(1, 2), (4, 8), (14, 8), (24, 12), (39, 8), (49, 12)]
    line = ""
    for (start, width), value in zip(widths, fields):
        line = line.ljust(start) + value.ljust(width)
    return line.rstrip() + "\n"


def test_fixed_format_names_with_blanks(env, models, tmp_path):
    text = ("NAME          FIXED MODEL\nROWS\n" + fixed("N", "COST") + fixed("L", "LIM 1") + "COLUMNS\n"
            + fixed("", "X ONE", "COST", "1.", "LIM 1", "2.") + "RHS\n" + fixed("", "RHS", "LIM 1", "4.")
            + "BOUNDS\n" + fixed("UP", "BND", "X ONE", "3.") + "ENDATA\n")
    (tmp_path / "f.mps").write_text(text)
    model = models(read_model(env, tmp_path / "f.mps"))
    values = snapshot(model)
    assert values["VarName"] == [b"X ONE"] and values["ConstrName"] == [b"LIM 1"]
    assert values["UB"] == [3.0] and values["RHS"] == [4.0] and values["ModelName"] == b"FIXED"

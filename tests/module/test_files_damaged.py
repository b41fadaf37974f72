"""Damaged or unusual file contents that were once accepted with partial or
unreadable data: each is refused with ERROR_FILE_READ and changes nothing,
and what the library writes always reads back."""
import gzip

import pytest

import vordalpy
from vordalpy import VDL


@pytest.fixture
def wide():
    """A model of 2000 variables x0..x1999 without start values."""
    with vordalpy.Model() as model:
        model.addVars(2000, name=[f"x{j}" for j in range(2000)])
        model.update()
        yield model


def file_error(action):
    with pytest.raises(vordalpy.VordalError) as failure:
        action()
    assert failure.value.errno == VDL.ERROR_FILE_READ
    return str(failure.value)


@pytest.mark.parametrize("damage", [
    lambda data: data[: len(data) // 2],        # cut short
    lambda data: data[:-4],                     # trailer missing
    lambda data: data[:-8] + b"\0" * 8,         # wrong checksum and length
], ids=["half", "no-length", "bad-trailer"])
def test_damaged_gzip_start_file_sets_nothing(wide, tmp_path, damage):
    text = "".join(f"x{j} {j + 0.5}\n" for j in range(2000))
    path = tmp_path / "start.mst.gz"
    path.write_bytes(damage(gzip.compress(text.encode())))
    assert "damaged compressed data" in file_error(lambda: wide.read(str(path)))
    assert all(v == VDL.UNDEFINED for v in wide.getAttr("Start", wide.getVars()))


def test_plain_text_named_gz_is_refused(wide, tmp_path):
    path = tmp_path / "start.mst.gz"
    path.write_text("x0 1\n")
    assert "not gzip-compressed data" in file_error(lambda: wide.read(str(path)))
    assert wide.getVars()[0].Start == VDL.UNDEFINED


@pytest.mark.parametrize("suffix", ["mps", "lp"])
def test_names_like_format_words_read_back(tmp_path, suffix):
    with vordalpy.Model() as model:
        x = model.addVar(name="'MARKER'", vtype="I", ub=4)
        y = model.addVar(name="y")
        marker = model.addConstr(x + y <= 3, name="'MARKER'")
        model.addConstr(x - y >= -1, name="'INTORG'")
        model.setObjective(x + y, VDL.MAXIMIZE)
        model.update()
        if suffix == "mps":
            # A row of that name would turn its entries into a marker line.
            with pytest.raises(vordalpy.VordalError, match="linear constraint 0 is named ''MARKER'', which an MPS"):
                model.write(str(tmp_path / f"m.{suffix}"))
            marker.ConstrName = "MARKER"
        model.write(str(tmp_path / f"m.{suffix}"))
    with vordalpy.read(str(tmp_path / f"m.{suffix}")) as back:
        assert (back.NumVars, back.NumConstrs, back.NumIntVars) == (2, 2, 1)
        assert back.getVars()[0].VarName == "'MARKER'"
        back.Params.OutputFlag = 0
        back.optimize()
        assert back.ObjVal == pytest.approx(3.0)


def test_comments_in_another_encoding_still_read(tmp_path):
    path = tmp_path / "comment.lp"
    path.write_bytes("\\ r\xe9sum\xe9\nMinimize\n obj: x \\ co\xfbt\nEnd\n".encode("latin-1"))
    with vordalpy.read(str(path)) as model:
        assert model.getVars()[0].VarName == "x"


@pytest.mark.parametrize("text, message", [
    ("VarName x0 caf\xe9\n", "at line 1: names must be valid UTF-8 text"),
    ("Obj x0 1\nObj x1 inf\n", "Invalid value 1e+100 of attribute 'Obj' of variable 1"),
], ids=["latin1-name", "infinite-objective"])
def test_attribute_files_with_bad_values_change_nothing(wide, tmp_path, text, message):
    path = tmp_path / "values.attr"
    path.write_bytes(text.encode("latin-1"))
    with pytest.raises(vordalpy.VordalError) as failure:
        wide.read(str(path))
    assert message in str(failure.value)
    wide.update()
    x0, x1 = wide.getVars()[:2]
    assert (x0.VarName, x0.Obj, x1.Obj) == ("x0", 0.0, 0.0)

"""Files that cannot be read or written: the error code, a message naming
the file and the line, and nothing changed."""
import gzip

import pytest

from files_support import (ERROR_FILE_READ, ERROR_FILE_WRITE, ERROR_NULL_ARGUMENT, GOOD_LP, GOOD_MPS, count,  # noqa: F401
                           models, read_into, read_model, snapshot, write)
from store_support import UNDEFINED, LibraryError, attr_list, bridge, call


def lines_replaced(text, old, new):
    assert old in text
    return text.replace(old, new, 1)


UNREADABLE = [
    ("truncated.mps", GOOD_MPS[: GOOD_MPS.index("RHS")], 7),
    ("badnumber.mps", lines_replaced(GOOD_MPS, "c1  3", "c1  3x"), 7),
    ("unknownsection.mps", lines_replaced(GOOD_MPS, "BOUNDS", "LIMITS"), 10),
    ("unknownrow.mps", lines_replaced(GOOD_MPS, "RHS  c1", "RHS  c9"), 9),
    ("badbound.mps", lines_replaced(GOOD_MPS, " UP BND", " XX BND"), 11),
    ("truncated.lp", GOOD_LP[: GOOD_LP.index("Bounds")], 5),
    ("badnumber.lp", lines_replaced(GOOD_LP, "<= 4", "<= 4.5.6"), 4),
    ("nosense.lp", lines_replaced(GOOD_LP, "<= 4", "4"), 4),
    ("badbracket.lp", lines_replaced(GOOD_LP, "x + y", "x + [ y ^ 3 ]"), 2),
]


@pytest.mark.parametrize("name, text, line", UNREADABLE, ids=[u[0] for u in UNREADABLE])
def test_unreadable_model_files(env, tmp_path, name, text, line):
    path = tmp_path / name
    path.write_text(text)
    code, model = bridge.VDLreadmodel(env, str(path).encode())
    assert code == ERROR_FILE_READ and model is None
    message = bridge.VDLgeterrormsg(env).decode()
    assert str(path) in message and f"line {line}:" in message


def test_good_files_of_the_table_read(env, models, tmp_path):
    for name, text in (("good.mps", GOOD_MPS), ("good.lp", GOOD_LP)):
        (tmp_path / name).write_text(text)
        model = models(read_model(env, tmp_path / name))
        assert snapshot(model)["UB"] == [5.0, 1e100]


@pytest.mark.parametrize("name, content", [
    ("missing.mps", None),
    ("damaged.mps.gz", b"\x1f\x8b\x08\x00garbage"),
    ("model.txt", b"x"),
    ("model", b"x"),
    ("", None),
    ("start.mst", b"x 1\n"),
    ("settings.prm", b"Threads 2\n"),
])
def test_files_that_are_no_model_files(env, tmp_path, name, content):
    path = tmp_path / name if name else ""
    if content is not None:
        path.write_bytes(content)
    code, model = bridge.VDLreadmodel(env, str(path).encode())
    assert code == ERROR_FILE_READ and model is None
    assert str(path) in bridge.VDLgeterrormsg(env).decode()


def test_null_handles(env):
    code, model = bridge.VDLreadmodel(None, b"x.mps")
    assert (code, model) == (ERROR_NULL_ARGUMENT, None)
    assert bridge.VDLread(None, b"x.mst") == ERROR_NULL_ARGUMENT
    assert bridge.VDLwrite(None, b"x.lp") == ERROR_NULL_ARGUMENT
    assert bridge.VDLcopymodel(None) is None


@pytest.fixture
def small(env, models, tmp_path):
    (tmp_path / "small.mps").write_text(GOOD_MPS)
    return models(read_model(env, tmp_path / "small.mps"))


@pytest.mark.parametrize("name, text, line", [
    ("bad.mst", "x 1\ny one\n", 2),
    ("bad.hnt", "x 1 2 3\n", 1),
    ("bad.ord", "x 1.5\n", 1),
    ("bad.bas", "NAME small\n XU x c1\n", 2),
    ("bad.attr", "Start x 1\nNoSuchAttr x 2\n", 2),
    ("readonly.attr", "Start x 1\nX x 2\n", 2),
])
def test_unreadable_attribute_files_change_nothing(small, tmp_path, name, text, line):
    path = tmp_path / name
    path.write_text(text)
    with pytest.raises(LibraryError) as failure:
        read_into(small, path)
    assert failure.value.code == ERROR_FILE_READ
    assert str(path) in failure.value.args[1] and f"line {line}:" in failure.value.args[1]
    call(small, "VDLupdatemodel", small)
    assert attr_list(small, "VDLgetdblattrlist", "Start", 2) == [UNDEFINED, UNDEFINED]


def test_refused_value_queues_nothing(small, tmp_path):
    # The first line is fine, the second holds a value the attribute refuses.
    (tmp_path / "bad.attr").write_text("Start x 1\nVType y Q\n")
    with pytest.raises(LibraryError):
        read_into(small, tmp_path / "bad.attr")
    call(small, "VDLupdatemodel", small)
    assert attr_list(small, "VDLgetdblattrlist", "Start", 2) == [UNDEFINED, UNDEFINED]


@pytest.mark.parametrize("name, code", [
    ("model.lp", ERROR_FILE_READ),
    ("model.mps.gz", ERROR_FILE_READ),
    ("solution.json", ERROR_FILE_READ),
    ("model.xyz", ERROR_FILE_READ),
])
def test_refused_reads_into_a_model(small, tmp_path, name, code):
    (tmp_path / name).write_text(GOOD_LP)
    with pytest.raises(LibraryError) as failure:
        read_into(small, tmp_path / name)
    assert failure.value.code == code and name in failure.value.args[1]


@pytest.mark.parametrize("name", ["model.xyz", "noext", "missing-dir/model.lp", "missing-dir/model.mps.gz"])
def test_unwritable_files(small, tmp_path, name):
    with pytest.raises(LibraryError) as failure:
        write(small, tmp_path / name)
    assert failure.value.code == ERROR_FILE_WRITE and name in failure.value.args[1]


def test_gzip_with_a_damaged_tail(env, tmp_path):
    data = gzip.compress(GOOD_MPS.encode())
    (tmp_path / "cut.mps.gz").write_bytes(data[: len(data) // 2])
    code, model = bridge.VDLreadmodel(env, str(tmp_path / "cut.mps.gz").encode())
    assert code == ERROR_FILE_READ and model is None


def half_character_at_the_end(text):
    # The file stops after the first byte of a two-byte character.
    return text.encode()[: text.index("\u00e9") + 1]


@pytest.mark.parametrize("name, damaged", [
    ("latin1.lp", lines_replaced(GOOD_LP, "<= 4", "<= \xb0").encode("latin-1")),
    ("cut.lp", half_character_at_the_end(lines_replaced(GOOD_LP, "<= 4", "<= \u00e9"))),
    ("latin1.mps", lines_replaced(GOOD_MPS, "BOUNDS", "B\xd6UNDS").encode("latin-1")),
], ids=["latin1.lp", "cut.lp", "latin1.mps"])
def test_stray_bytes_in_a_file_still_give_the_read_error(tmp_path, capsys, name, damaged):
    # The message quotes the offending text; it has to stay readable text so
    # that the caller sees the read error, not a decoding error.
    import vordalpy
    path = tmp_path / name
    path.write_bytes(damaged)
    with pytest.raises(vordalpy.VordalError):
        vordalpy.read(str(path))
    assert f"Unable to read file '{path}' at line" in capsys.readouterr().out

"""Names that are not valid UTF-8 in a model file are refused at the line
that holds them, so that no name read later fails to decode."""
import pytest

from store_support import bridge
from vordalpy import VDL


LATIN1_NAMES = [
    ("row.mps", "NAME n\nROWS\n N obj\n L r\xe9\nCOLUMNS\n    x obj 1 r\xe9 1\nENDATA\n", 4),
    ("model.mps", "NAME mod\xe9le\nROWS\n N obj\nENDATA\n", 1),
    ("column.lp", "Minimize\n obj: x\nSubject To\n c: x + y\xe9 <= 1\nEnd\n", 4),
    ("model.lp", "\\ Model: mod\xe9le\nMinimize\n obj: x\nEnd\n", 1),
    ("genconstr.lp", "Minimize\n obj: x\nSubject To\n c: x + y <= 1\nGeneral Constraints\n g\xe9: MAX | x | y | | 0 | |"
                     " \nEnd\n", 6),
]


@pytest.mark.parametrize("name, text, line", LATIN1_NAMES, ids=[n[0] for n in LATIN1_NAMES])
def test_names_that_are_not_utf8_are_refused(env, tmp_path, name, text, line):
    path = tmp_path / name
    path.write_bytes(text.encode("latin-1"))
    code, model = bridge.VDLreadmodel(env, str(path).encode())
    assert code == VDL.ERROR_FILE_READ and model is None
    message = bridge.VDLgeterrormsg(env).decode()
    assert f"'{path}' at line {line}: names must be valid UTF-8 text" in message

"""Model files with an infinite coefficient or SOS weight (1e400, inf) are
refused at the line that holds it, naming the element, as every other input
refuses one."""
import pytest

from store_support import bridge
from vordalpy import VDL


INFINITE_IN_FILES = [
    ("columns.mps", "NAME n\nROWS\n N obj\n L c\nCOLUMNS\n    x obj 1 c 1e400\nRHS\n    RHS c 1\nENDATA\n", 6,
     "infinite coefficient of column 'x' in row 'c'"),
    ("objective.mps", "NAME n\nROWS\n N obj\nCOLUMNS\n    x obj -inf\nENDATA\n", 5,
     "infinite coefficient of column 'x' in row 'obj'"),
    ("quadratic.mps", "NAME n\nROWS\n N obj\nCOLUMNS\n    x obj 1\nQUADOBJ\n    x x 1e400\nENDATA\n", 7,
     "infinite coefficient of columns 'x' and 'x'"),
    ("row.lp", "Minimize\n obj: x\nSubject To\n c: 1e400 x + y <= 1\nEnd\n", 4, "infinite coefficient of variable 'x'"),
    ("objective.lp", "Minimize\n obj: - inf x\nEnd\n", 2, "expected a term"),
    ("quadratic.lp", "Minimize\n obj: [ 1e400 x ^ 2 ] / 2\nEnd\n", 2, "infinite coefficient of variable 'x'"),
    ("sos.mps", "NAME n\nROWS\n N obj\nCOLUMNS\n    x obj 1\n    y obj 1\nSOS\n S1 SOS s0\n    x -1\n"
     "    y 1e100\nENDATA\n", 10, "infinite SOS weight of column 'y'"),
    ("sos.lp", "Minimize\n obj: x + y\nSOS\n s0: S1 :: x : -1 y : - inf\nEnd\n", 4,
     "infinite SOS weight of variable 'y'"),
]


@pytest.mark.parametrize("name, text, line, why", INFINITE_IN_FILES, ids=[f[0] for f in INFINITE_IN_FILES])
def test_files_with_infinite_coefficients_are_refused(env, tmp_path, name, text, line, why):
    path = tmp_path / name
    path.write_text(text)
    code, read = bridge.VDLreadmodel(env, str(path).encode())
    assert code == VDL.ERROR_FILE_READ and read is None
    assert f"'{path}' at line {line}: {why}" in bridge.VDLgeterrormsg(env).decode()

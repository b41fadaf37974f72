"""Damaged general-constraint records in model files: each is refused at read
with ERROR_FILE_READ naming the file, the line that starts the record and the
record, so that no query or solve ever meets a malformed record."""
import pytest

import vordalpy
from files_support import ERROR_FILE_READ
from store_support import bridge
from vordalpy import VDL

MPS_HEAD = """NAME damaged
ROWS
 N  obj
 L  r
COLUMNS
    x0  obj  1  r  1
    x1  r  1
    x2  r  1
    b  r  0
RHS
    RHS  r  10
BOUNDS
 LO BND x0 -5
 UP BND x0 5
 LO BND x1 -5
 UP BND x1 5
 LO BND x2 -5
 UP BND x2 5
 BV BND b
"""

# (id, GENCONS body, what the message names)
GENCONS = [
    ("abs-two-operands", " ABS g\n    RES x0\n    VAR x1\n    VAR x2\n", "(ABS) takes exactly 1 operand, not 2"),
    ("abs-no-operand", " ABS g\n    RES x0\n", "(ABS) takes exactly 1 operand, not 0"),
    ("max-no-constant", " MAX g\n    RES x0\n    VAR x1\n", "(MAX) needs 1 parameter, not 0"),
    ("min-two-constants", " MIN g\n    RES x0\n    VAR x1\n    PARAM 1\n    PARAM 2\n", "(MIN) needs 1 parameter, not 2"),
    ("norm-no-which", " NORM g\n    RES x0\n    VAR x1\n", "(NORM) needs 1 parameter, not 0"),
    ("norm-bad-which", " NORM g\n    RES x0\n    VAR x1\n    PARAM 3\n", "(NORM) needs the norm"),
    ("max-no-result", " MAX g\n    VAR x1\n    PARAM 0\n", "has no valid resultant variable"),
    ("and-with-sense", " AND g\n    RES b\n    VAR b\n    SENSE <\n", "(AND) takes no sense"),
    ("and-with-coef", " AND g\n    RES b\n    VAR b\n    COEF 1\n", "(AND) needs 0 coefficients, not 1"),
    ("indicator-more-coefs", " INDICATOR g\n    RES b\n    VAR x1\n    COEF 1\n    COEF 2\n    PARAM 1\n"
     "    PARAM 1\n    SENSE <\n", "(INDICATOR) needs 1 coefficient, not 2"),
    ("indicator-more-vars", " INDICATOR g\n    RES b\n    VAR x1\n    VAR x2\n    COEF 1\n    PARAM 1\n"
     "    PARAM 1\n    SENSE <\n", "(INDICATOR) needs 2 coefficients, not 1"),
    ("indicator-one-param", " INDICATOR g\n    RES b\n    VAR x1\n    COEF 1\n    PARAM 1\n    SENSE <\n",
     "(INDICATOR) needs 2 parameters, not 1"),
    ("indicator-bad-sense", " INDICATOR g\n    RES b\n    VAR x1\n    COEF 1\n    PARAM 1\n    PARAM 1\n"
     "    SENSE !\n", "(INDICATOR) needs a sense"),
    ("indicator-bad-value", " INDICATOR g\n    RES b\n    VAR x1\n    COEF 1\n    PARAM 1\n    PARAM 2\n"
     "    SENSE <\n", "value 0 or 1"),
]

LP_HEAD = """Minimize
 obj: x0
Subject To
 r: x0 + x1 + x2 <= 10
Bounds
 -5 <= x0 <= 5
 -5 <= x1 <= 5
 -5 <= x2 <= 5
Binaries
 b
General Constraints
"""

# (id, general-constraint line, what the message names)
LP_RECORDS = [
    ("abs-two-operands", " g: ABS | x0 | x1 x2 | | | | \n", "(ABS) takes exactly 1 operand, not 2"),
    ("max-no-constant", " g: MAX | x0 | x1 x2 | | | | \n", "(MAX) needs 1 parameter, not 0"),
    ("norm-extra-param", " g: NORM | x0 | x1 | | 2 2 | | \n", "(NORM) needs 1 parameter, not 2"),
    ("indicator-more-coefs", " g: INDICATOR | b | x1 | 1 2 | 3 1 | < | \n", "(INDICATOR) needs 1 coefficient, not 2"),
    ("indicator-more-vars", " g: INDICATOR | b | x1 x2 | 1 | 3 1 | < | \n", "(INDICATOR) needs 2 coefficients, not 1"),
    ("indicator-one-param", " g: INDICATOR | b | x1 | 1 | 3 | < | \n", "(INDICATOR) needs 2 parameters, not 1"),
    ("indicator-bad-sense", " g: INDICATOR | b | x1 | 1 | 3 1 | ! | \n", "(INDICATOR) needs a sense"),
]


def refused(env, path, text, line, fragment):
    path.write_text(text)
    code, model = bridge.VDLreadmodel(env, str(path).encode())
    assert code == ERROR_FILE_READ and model is None
    message = bridge.VDLgeterrormsg(env).decode()
    assert str(path) in message and f"at line {line}:" in message and fragment in message
    return message


@pytest.mark.parametrize("body, fragment", [c[1:] for c in GENCONS], ids=[c[0] for c in GENCONS])
def test_damaged_gencons_records_are_refused(env, tmp_path, body, fragment):
    text = MPS_HEAD + "GENCONS\n" + body + "ENDATA\n"
    line = text.count("\n", 0, text.index(body)) + 1
    message = refused(env, tmp_path / "damaged.mps", text, line, fragment)
    assert "general constraint 'g' (" in message


@pytest.mark.parametrize("record, fragment", [c[1:] for c in LP_RECORDS], ids=[c[0] for c in LP_RECORDS])
def test_damaged_lp_records_are_refused(env, tmp_path, record, fragment):
    text = LP_HEAD + record + "End\n"
    line = text.count("\n", 0, text.index(record)) + 1
    message = refused(env, tmp_path / "damaged.lp", text, line, fragment)
    assert "general constraint 'g' (" in message


QUAD_ROW = "QCMATRIX r\n    x1 x1 1\n"
INDICATOR_ROW = "INDICATORS\n IF r b 1\n"


@pytest.mark.parametrize("sections", [QUAD_ROW + INDICATOR_ROW, INDICATOR_ROW + QUAD_ROW],
                         ids=["quadratic-first", "indicator-first"])
def test_indicator_on_a_quadratic_row_is_refused(env, tmp_path, sections):
    text = MPS_HEAD + sections + "ENDATA\n"
    second = QUAD_ROW if sections.startswith(INDICATOR_ROW) else INDICATOR_ROW
    line = text.count("\n", 0, text.index(second)) + (1 if second is QUAD_ROW else 2)
    refused(env, tmp_path / "both.mps", text, line, "row 'r'")


@pytest.mark.parametrize("stray, sections", [
    # A VAR line after another section must not extend the last record.
    ("    VAR x2", "GENCONS\n ABS g\n    RES x0\n    VAR x1\nINDICATORS\n IF r b 1\n    VAR x2\n"),
    ("    RES x1", "GENCONS\n ABS g\n    RES x0\n    RES x1\n    VAR x2\n"),
], ids=["after-another-section", "second-result"])
def test_stray_record_lines_are_refused(env, tmp_path, stray, sections):
    text = MPS_HEAD + sections + "ENDATA\n"
    refused(env, tmp_path / "stray.mps", text, text.count("\n", 0, text.index(stray)) + 1, "")


def test_range_on_an_indicator_row_is_refused(env, tmp_path):
    text = MPS_HEAD + "RANGES\n    RNG  r  4\nINDICATORS\n IF r b 1\nENDATA\n"
    refused(env, tmp_path / "ranged.mps", text, text.count("\n"), "range on indicator row 'r'")


def test_well_formed_records_read_and_solve(tmp_path):
    # min x0 with x0 = |x1|, x1 >= 2 when b = 1, and b = 1 forced: x0 = 2.
    body = (" ABS a\n    RES x0\n    VAR x1\n INDICATOR i\n    RES b\n    VAR x1\n    COEF 1\n    PARAM 2\n"
            "    PARAM 1\n    SENSE >\n")
    path = tmp_path / "good.mps"
    path.write_text(MPS_HEAD.replace(" BV BND b\n", " BV BND b\n LO BND b 1\n") + "GENCONS\n" + body + "ENDATA\n")
    model = vordalpy.read(str(path))
    model.Params.OutputFlag = 0
    model.optimize()
    assert model.Status == VDL.OPTIMAL and model.ObjVal == pytest.approx(2.0)
    resvar, argvar = model.getGenConstrAbs(model.getGenConstrs()[0])
    assert (resvar.VarName, argvar.VarName) == ("x0", "x1")
    model.dispose()

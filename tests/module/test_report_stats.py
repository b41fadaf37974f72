"""Model.printStats: sizes, variable types, special elements and ranges."""
import pytest

from vordalpy import VordalError
from report_support import bridge, lines, lp, log_env, printed  # noqa: F401  (fixtures)


def test_example(lp, capsys):
    model = lp("""\
        Minimize
         obj: a + 2 b + c + d
        Subject To
         r0: a + b + c >= 2
         r1: a + 2 b + 3 d <= 4
         r2: b + c + d = 3
        Bounds
         a <= 10
        Generals
         c
        Binaries
         d
        End
        """)
    model.ModelName = "m"
    model.update()
    assert printed(capsys, model.printStats) == [
        "",
        "Statistics for model m:",
        "  Linear constraint matrix    : 3 Constrs, 4 Vars, 9 NZs",
        "  Variable types              : 2 Continuous,",
        "2 Integer (1 Binary)",
        "  Matrix coefficient range    : [ 1, 3 ]",
        "  Objective coefficient range : [ 1, 2 ]",
        "  Variable bound range        : [ 1, 10 ]",
        "  RHS coefficient range       : [ 2, 4 ]",
    ]


def test_special_elements_and_number_forms(lp, capsys):
    model = lp("""\
        Maximize
         obj: 1e-6 x + y + 2 z
        Subject To
         c0: 0.5 x + 1234567 y >= 1
         q0: [ x ^ 2 + y ^ 2 ] <= 4
         q1: [ x ^ 2 + x * z + z ^ 2 ] <= 9
        SOS
         s0: S1 :: x : 1 y : 2
        General Constraints
         g0: MAX | z | x y | | -inf | |
        Bounds
         -inf <= x <= 0.5
        Generals
         z
        End
        """)
    assert bridge.VDLsetpwlobj(model._cmodel, 1, 2, [0.0, 1.0], [0.0, 3.0]) == 0
    model.update()
    assert printed(capsys, model.printStats) == [
        "",
        "Statistics for model Unnamed:",
        "  Linear constraint matrix    : 1 Constrs, 3 Vars, 2 NZs",
        "  Variable types              : 2 Continuous,",
        "1 Integer",
        "  PWL Objective variables     : 1",
        "  SOS constraints             : 1",
        "  Quadratic constraints       : 2 Constrs, 5 NZs",
        "  General constraints         : 1 Constrs",
        "  Matrix coefficient range    : [ 0.5, 1.23457e+06 ]",
        "  Objective coefficient range : [ 1e-06, 2 ]",
        "  Variable bound range        : [ 0.5, 0.5 ]",
        "  RHS coefficient range       : [ 1, 1 ]",
    ]


def test_empty_continuous_model(lp, capsys):
    model = lp("Minimize\n obj:\nSubject To\nEnd\n")
    assert printed(capsys, model.printStats) == [
        "",
        "Statistics for model Unnamed:",
        "  Linear constraint matrix    : 0 Constrs, 0 Vars, 0 NZs",
        "  Matrix coefficient range    : [ 0, 0 ]",
        "  Objective coefficient range : [ 0, 0 ]",
        "  Variable bound range        : [ 0, 0 ]",
        "  RHS coefficient range       : [ 0, 0 ]",
    ]


def test_failed_read_prints_nothing(lp, capsys):
    model = lp("Minimize\n obj: x\nSubject To\nEnd\n")
    model.dispose()
    capsys.readouterr()
    with pytest.raises(VordalError, match="Model has already been freed"):
        model.printStats()
    assert lines(capsys) == []

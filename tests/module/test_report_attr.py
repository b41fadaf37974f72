"""Model.printAttr (attribute tables) and Model._getConstrName."""
import pytest

from vordalpy import VordalError
from report_support import lines, lp, log_env, printed, solve  # noqa: F401  (fixtures)

# x, z, y (in this order) solve to 1, 3.5e-07 and 0, with objective
# coefficients 2, -1.5 and 0.
FIXED = """\
    Minimize
     obj: 2 x - 1.5 z
    Subject To
    Bounds
     x = 1
     y = 0
     z = 3.5e-07
    End
    """


@pytest.fixture
def fixed(lp):
    model = lp(FIXED)
    model.ModelName = "m"
    model.update()
    solve(model)
    return model


def test_element_table(fixed, capsys):
    assert printed(capsys, fixed.printAttr, ["X", "Obj"]) == [
        "",
        "    Variable            X          Obj ",
        "--------------------------------------",
        "           x            1            2 ",
        "           z      3.5e-07         -1.5 ",
    ]


@pytest.mark.parametrize("attrs, pattern, rows", [
    ("X", "*", ["           x            1 "]),
    # The header is printed even when no row matches.
    (["X", "Obj"], "y*", []),
    # A text attribute keeps every row; the header shows names as written.
    (["varname", "X"], "*", ["           x            x            1 ",
                             "           z            z      3.5e-07 ",
                             "           y            y            0 "]),
    (("VType", "X"), "[xy]", ["           x            C            1 ",
                              "           y            C            0 "]),
])
def test_rows_by_pattern_and_size(fixed, capsys, attrs, pattern, rows):
    assert printed(capsys, fixed.printAttr, attrs, filter=pattern)[3:] == rows


def test_model_attributes(fixed, capsys):
    assert printed(capsys, fixed.printAttr, "ObjVal", "nothing*") == [
        "", "      ObjVal ", "------------", "           2 "]
    assert printed(capsys, fixed.printAttr, ["ModelName", "SolCount", "ObjVal"]) == [
        "",
        "   ModelName     SolCount       ObjVal ",
        "--------------------------------------",
        "           m            1            2 ",
    ]
    assert printed(capsys, fixed.printAttr, []) == ["", "", "", ""]


def test_limits_infinities_and_long_values(lp, capsys):
    model = lp("""\
        Minimize
         obj: p
        Subject To
        Bounds
         p >= 1e-6
         q >= -1e-6
         -inf <= r <= 1
         t >= 2e-6
         a_name_longer_than_a_cell >= 123456789
        End
        """)
    assert printed(capsys, model.printAttr, "LB")[3:] == [
        "           r         -inf ",
        "           t        2e-06 ",
        "a_name_longer_than_a_cell  1.23457e+08 ",
    ]


SPECIAL = """\
    Minimize
     obj: x + y + z
    Subject To
     c0: x + y >= 1
     x - y <= 2
     c2: x + z <= 4
     q0: [ x ^ 2 + y ^ 2 ] <= 4
     [ x ^ 2 + z ^ 2 ] <= 9
    SOS
     s0: S1 :: x : 1 y : 2
     s1: S2 :: x : 1 y : 2 z : 3
    General Constraints
     g0: MAX | z | x y | | -inf | |
     : MIN | z | x y | | inf | |
    End
    """


def test_sos_rows_are_named_by_position(lp, capsys):
    model = lp(SPECIAL)
    # IISSOSForce is -1 for every set: every row is printed.
    assert printed(capsys, model.printAttr, "IISSOSForce", "SOS1") == [
        "", "         SOS  IISSOSForce ", "-------------------------", "        SOS1           -1 "]


def test_combined_constraint_names(lp):
    model = lp(SPECIAL)
    assert [model._getConstrName(i) for i in range(8)] == ["c0", "R1", "c2", "q0", "QC1", "SOS0", "SOS1", "g0"]
    assert model._getConstrName(8) == "GC1"
    with pytest.raises(IndexError):
        model._getConstrName(9)


@pytest.mark.parametrize("attrs, error", [
    (["X", "ObjVal"], (VordalError, "Attribute types are not compatible")),
    (["LB", "ConstrName"], (VordalError, "Attribute types are not compatible")),
    (5, (VordalError, "Invalid argument")),
    (["X", "NoSuchAttr"], (AttributeError, "'vordalpy.Model' object has no attribute 'NoSuchAttr'")),
])
def test_argument_errors_come_before_any_output(fixed, capsys, attrs, error):
    capsys.readouterr()
    with pytest.raises(error[0]) as info:
        fixed.printAttr(attrs)
    assert str(info.value) == error[1]
    if error[0] is VordalError:
        assert info.value.errno == 0
    assert lines(capsys) == []

"""Model.printQuality: the solution quality report of continuous and integer
models, on solved models and with hand-given figures."""
import pytest

from vordalpy import Model, VordalError
from report_support import lines, lp, log_env, printed, solve  # noqa: F401  (fixtures)

TITLE = ["", "Solution quality statistics for model m :"]

CONTINUOUS = """\
    Minimize
     obj: x + y
    Subject To
     c1: x + y >= 1
     c2: x - y <= 2
    End
    """
INTEGER = CONTINUOUS.replace("End", "Generals\n     x\n    End")


def named(model):
    model.ModelName = "m"
    model.update()
    return model


def unavailable(self):
    raise AttributeError("Unable to retrieve attribute")


def figures(**values):
    """A Model whose quality attributes read as the given values (None: the
    read fails, as for an attribute the solution does not have)."""
    return type("Figures", (Model,), {name: property(unavailable) if value is None else value
                                      for name, value in values.items()})


EXAMPLE = dict(BoundVio=0.0, BoundSVio=0.0, BoundVioIndex=-1, ConstrVio=1.5e-09, ConstrSVio=2.5e-09,
               ConstrVioIndex=0, DualVio=0.0, DualSVio=0.0, DualVioIndex=-1, ComplVio=3e-12, ComplVioIndex=0)


def test_continuous_example(lp, capsys):
    model = named(lp(CONTINUOUS, figures(**EXAMPLE)))
    assert printed(capsys, model.printQuality) == TITLE + [
        "  Maximum violation (unscaled/scaled):",
        "    Bound           : 0.00000000e+00 / 0.00000000e+00",
        "    Constraint      : 1.50000000e-09 / 2.50000000e-09 (c1)",
        "    Dual            : 0.00000000e+00 / 0.00000000e+00",
        "    Complementarity : 3.00000000e-12                  (x)",
    ]


@pytest.mark.parametrize("changes, expected", [
    # No duals: no dual line.  Complementarity not above 1e-12, or missing: no line.
    ({"DualVio": None, "ComplVio": 1e-12}, ["Bound", "Constraint (c1)"]),
    ({"DualSVio": None, "ComplVio": None}, ["Bound", "Constraint (c1)"]),
    # Suffixes name the element at the index; an index past the list drops it.
    ({"BoundVio": 2.0, "BoundVioIndex": 1, "DualVio": 1e-7, "DualVioIndex": 1, "ComplVioIndex": 2},
     ["Bound (y)", "Constraint (c1)", "Dual (c2)", "Complementarity"]),
    ({"BoundVioIndex": 7, "BoundVio": 1.0, "ConstrVioIndex": 99, "DualVio": 1e-7, "DualVioIndex": 2},
     ["Bound", "Constraint", "Dual", "Complementarity (x)"]),
    ({"ConstrVioIndex": None}, ["Bound", "Constraint", "Dual", "Complementarity (x)"]),
])
def test_continuous_lines_and_suffixes(lp, capsys, changes, expected):
    model = named(lp(CONTINUOUS, figures(**{**EXAMPLE, **changes})))
    shown = printed(capsys, model.printQuality)[3:]
    assert [line.split(" :")[0].strip() + (" " + line[line.index("("):] if "(" in line else "")
            for line in shown] == expected


def test_integer_layout(lp, capsys):
    model = named(lp(INTEGER, figures(SolCount=1, BoundVio=2e-7, BoundVioIndex=1, ConstrVio=0.0, ConstrVioIndex=0,
                                      IntVio=1e-9, IntVioIndex=0)))
    assert printed(capsys, model.printQuality) == TITLE + [
        "  Maximum violation:",
        "    Bound       : 2.00000000e-07 (y)",
        "    Constraint  : 0.00000000e+00",
        "    Integrality : 1.00000000e-09 (x)",
    ]


@pytest.mark.parametrize("text, report", [
    (CONTINUOUS, ["  Maximum violation (unscaled/scaled):",
                  "    Bound           : 0.00000000e+00 / 0.00000000e+00",
                  "    Constraint      : 0.00000000e+00 / 0.00000000e+00",
                  "    Dual            : 0.00000000e+00 / 0.00000000e+00"]),
    (INTEGER, ["  Maximum violation:",
               "    Bound       : 0.00000000e+00",
               "    Constraint  : 0.00000000e+00",
               "    Integrality : 0.00000000e+00"]),
])
def test_solved_models(lp, capsys, text, report):
    model = named(lp(text))
    solve(model)
    assert printed(capsys, model.printQuality) == TITLE + report


@pytest.mark.parametrize("text", [CONTINUOUS, INTEGER])
def test_no_solution_after_the_title(lp, capsys, text):
    model = lp(text)
    capsys.readouterr()
    with pytest.raises(VordalError) as info:
        model.printQuality()
    assert (info.value.errno, str(info.value)) == (0, "No solution information available")
    # The continuous layout raises while handling the failed read.
    assert isinstance(info.value.__context__, AttributeError) is (text is CONTINUOUS)
    assert lines(capsys) == ["", "Solution quality statistics for model Unnamed :"]

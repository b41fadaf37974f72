"""Model.display: the algebraic listing of a model or of one constraint."""
import pytest

from vordalpy import Model
from model_support import add_var
from report_support import lines, lp, log_env, printed  # noqa: F401  (fixtures)


class Displayed(Model):
    """Expressions given as text by the test, in place of the model queries
    that read them from the library; display embeds their text unchanged."""

    def getObjective(self):
        return self._texts["obj"]

    def getRow(self, constr):
        return self._texts[constr.ConstrName]

    def getQCRow(self, qconstr):
        return self._texts[qconstr.QCName]


EVERY_KIND = """\
    Maximize
     obj: x + 2 u - l
    Subject To
     c0: x + u >= 1
     c1: x - l <= 2
     c2: u + f = 3
     q0: [ x ^ 2 ] = 1
     q1: [ u ^ 2 ] >= 0.5
    SOS
     s0: S1 :: x : 1 u : 2
    General Constraints
     g0: MAX | l | x u | | -inf | |
    Bounds
     u <= 5
     l >= 2
     f free
     -inf <= n <= 5
     k = 3
     b1 = 1
     g <= 2e9
     h <= 5
     1 <= s <= 4
    Binaries
     b1 b
    Generals
     g h
    Semi-Continuous
     s
    End
    """

TEXTS = {"obj": "x + 2 u - l", "c0": "x + u", "c1": "x - l", "c2": "u + f", "q0": "[ x ^ 2 ]", "q1": "[ u ^ 2 ]"}


@pytest.fixture
def shown(lp):
    model = lp(EVERY_KIND, Displayed)
    model._texts = TEXTS
    return model


def test_whole_model_covers_every_section_and_bound_line(shown, capsys):
    # x [0, inf), g integer up to 2e9 and b binary [0, 1] get no bound line.
    assert printed(capsys, shown.display) == [
        "Maximize",
        "  x + 2 u - l",
        "Subject To",
        "  c0: x + u >= 1",
        "  c1: x - l <= 2",
        "  c2: u + f = 3",
        "  q0: [ x ^ 2 ] = 1",
        "  q1: [ u ^ 2 ] >= 0.5",
        "Bounds",
        "  0 <= u <= 5",
        "  2 <= l <= inf",
        "  f free",
        "  -inf <= n <= 5",
        "  k = 3",
        "  b1 = 1",
        "  0 <= h <= 5",
        "  1 <= s <= 4",
        "Binaries",
        "  ['b1', 'b']",
        "General Integers",
        "  ['g', 'h']",
    ]


def test_one_constraint_or_nothing(shown, capsys):
    assert printed(capsys, shown.display, shown.getConstrs()[1]) == ["  c1: x - l <= 2"]
    assert printed(capsys, shown.display, obj=shown.getQConstrs()[1]) == ["  q1: [ u ^ 2 ] >= 0.5"]
    for other in (shown.getVars()[0], shown.getSOSs()[0], shown.getGenConstrs()[0], 5, "c0"):
        assert printed(capsys, shown.display, other) == []


def test_plain_model_and_long_objective(lp, capsys):
    model = lp("Minimize\n obj: x\nSubject To\nEnd\n", Displayed)
    terms = ["x%02d" % k for k in range(40)]
    model._texts = {"obj": " + ".join(terms)}
    # Cut before the last sign inside each 90-character window; the first
    # piece loses its indentation, later pieces start with the sign.
    assert printed(capsys, model.display) == [
        "Minimize",
        " + ".join(terms[:14]),
        "+ " + " + ".join(terms[14:28]),
        "+ " + " + ".join(terms[28:]),
        "Subject To",
    ]


def test_shows_the_model_as_of_the_last_update(lp, capsys):
    model = lp("Minimize\n obj: x\nSubject To\nEnd\n", Displayed)
    model._texts = {"obj": "x"}
    add_var(model, "w", ub=5.0)
    assert printed(capsys, model.display)[-1] == "Subject To"
    model.update()
    assert printed(capsys, model.display)[-2:] == ["Bounds", "  0 <= w <= 5"]


def test_failure_keeps_the_lines_already_written(lp, capsys):
    model = lp("Minimize\n obj: x\nSubject To\n c0: x >= 1\nEnd\n", Displayed)
    model._texts = {"obj": "x"}  # no text for c0: its row read fails
    capsys.readouterr()
    with pytest.raises(KeyError):
        model.display()
    assert lines(capsys) == ["Minimize", "  x", "Subject To"]

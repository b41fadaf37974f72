"""Sensitivity ranging and the condition number of the final basis of an LP,
against ranges worked out by hand on a small non-degenerate LP:

    max 3x + 2y   s.t.  c0: x + y <= 4,  c1: x + 3y <= 6,  0 <= x <= 3.5,  y >= 0

Optimum x = 3.5 (at its bound), y = 0.5 (basic), c0 active, c1 slack (5 < 6).
The basis keeps optimal for x's cost in [2, inf) and y's in [0, 3]; x's upper
bound can move in [3, 4] (y = 4 - u >= 0, u + 3y <= 6); c0's right-hand side
in [3.5, 13/3]; c1's anywhere above its activity 5.  The basis matrix over
(y, slack of c1) is [[1, 0], [3, 1]]: its 1-norm condition number is 4 * 4.
The same LP as a minimisation with >= rows mirrors every range."""
import math

import pytest

from vordalpy import VDL

INF = math.inf


@pytest.fixture(params=["max with <= rows", "min with >= rows"])
def solved(request, model):
    sign = 1 if request.param.startswith("max") else -1
    x, y = model.addVar(ub=3.5, name="x"), model.addVar(name="y")
    if sign == 1:
        rows = [model.addConstr(x + y <= 4), model.addConstr(x + 3 * y <= 6)]
        model.setObjective(3 * x + 2 * y, VDL.MAXIMIZE)
    else:
        rows = [model.addConstr(-x - y >= -4), model.addConstr(-x - 3 * y >= -6)]
        model.setObjective(-3 * x - 2 * y, VDL.MINIMIZE)
    model.optimize()
    assert model.Status == VDL.OPTIMAL and model.ObjVal == pytest.approx(11.5 * sign)
    return model, sign, [x, y], rows


def mirrored(sign, low, up):
    """The range [low, up] of the max form in the min form's terms."""
    return (low, up) if sign == 1 else (-up, -low)


def test_ranges_match_the_hand_values(solved):
    model, sign, xs, rows = solved
    got = lambda attr, elems: pytest.approx(model.getAttr(attr, elems))  # noqa: E731
    cost = [mirrored(sign, 2.0, INF), mirrored(sign, 0.0, 3.0)]
    assert model.getAttr("SAObjLow", xs) == pytest.approx([c[0] for c in cost])
    assert model.getAttr("SAObjUp", xs) == pytest.approx([c[1] for c in cost])
    assert got("SALBLow", xs) == [-INF, -INF] and got("SALBUp", xs) == [3.5, 0.5]
    assert got("SAUBLow", xs) == [3.0, 0.5] and got("SAUBUp", xs) == [4.0, INF]
    rhs = [mirrored(sign, 3.5, 13.0 / 3.0), mirrored(sign, 5.0, INF)]
    assert model.getAttr("SARHSLow", rows) == pytest.approx([r[0] for r in rhs])
    assert model.getAttr("SARHSUp", rows) == pytest.approx([r[1] for r in rhs])
    assert (model.Kappa, model.KappaExact) == pytest.approx((16.0, 16.0))


def test_ranges_follow_the_model(solved):
    model, sign, (x, y), rows = solved
    x.UB = 3.0
    model.update()
    with pytest.raises(AttributeError, match="Unable to retrieve attribute 'SAUBUp'"):
        x.SAUBUp
    model.optimize()
    # x = 3, y = 1: c0 and c1 both active, the bound of x is no longer needed.
    assert (x.X, y.X) == pytest.approx((3.0, 1.0))
    assert model.getAttr("SARHSLow", rows) != pytest.approx([3.5 * sign, 5.0 * sign])


def test_no_ranges_for_a_mip(model):
    x = model.addVar(vtype=VDL.INTEGER, ub=3.0)
    model.setObjective(x, VDL.MAXIMIZE)
    model.optimize()
    assert x.X == pytest.approx(3.0)
    for read in (lambda: x.SAObjLow, lambda: model.Kappa):
        with pytest.raises(AttributeError, match="Unable to retrieve attribute"):
            read()


def test_basic_equality_row_cannot_move(model):
    """x in [0, 10], c0: x = 1, c1: 2x = 2, min x: one of the two rows is
    basic, and moving its right-hand side either way leaves no feasible x, so
    its range is its right-hand side alone; the other one's range holds it."""
    x = model.addVar(ub=10.0)
    rows = [model.addConstr(x == 1), model.addConstr(2 * x == 2)]
    model.setObjective(x)
    model.optimize()
    basic = [r for r in rows if r.CBasis == 0]
    assert len(basic) == 1
    assert (basic[0].SARHSLow, basic[0].SARHSUp) == (basic[0].RHS, basic[0].RHS)
    for r in rows:
        assert r.SARHSLow <= r.RHS <= r.SARHSUp

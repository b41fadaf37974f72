"""SOS constraints solved through big-M rows from the members' bounds, and by
SCIP's own SOS constraints where a member has no finite bound."""
import pytest

from reform_support import INFINITY, add_sos, model, optimum

MAX = -1


@pytest.mark.parametrize("sostype, weights, obj, lb, best", [
    (1, [1, 2, 3], [1, 2, 1], [0, 0, 0], 20),      # one member at its bound
    (1, [1, 2, 3], [1, 1, 1], [-5, -5, 0], 10),    # negative lower bounds: one member nonzero
    (2, [1, 2, 3], [3, 1, 3], [0, 0, 0], 40),      # x0 and x2 are not neighbours
    (2, [3, 1, 2], [3, 1, 3], [0, 0, 0], 60),      # by weight the order is x1, x2, x0
    (2, [1, 2, 3], [-1, -1, -1], [-5, -5, -5], 10),
])
def test_hand_known_optimum(env, sostype, weights, obj, lb, best):
    m = model(env, obj, lb, [10, 10, 10], sense=MAX)
    add_sos(m, sostype, [0, 1, 2], weights)
    objective, x = optimum(m)
    assert objective == pytest.approx(best)
    nonzero = [j for j in range(3) if abs(x[j]) > 1e-7]
    order = sorted(range(3), key=lambda j: weights[j])
    positions = sorted(order.index(j) for j in nonzero)
    assert len(nonzero) <= sostype and (len(positions) < 2 or positions[1] - positions[0] == 1)


def test_member_that_must_be_nonzero_excludes_the_others(env):
    m = model(env, [1, 1, 1], [1, 0, 0], [2, 10, 10], sense=MAX)
    add_sos(m, 1, [0, 1, 2], [1, 2, 3])
    assert optimum(m) == (pytest.approx(2), [pytest.approx(2), 0, 0])


def test_unbounded_member_solved_by_scip(env):
    # max a + b, a + 2b <= 8, a <= 10, b unbounded above, at most one nonzero:
    # no big-M form, so SCIP's own SOS constraint: a = 8
    m = model(env, [1, 1], [0, 0], [10, INFINITY], rows=[({0: 1, 1: 2}, "<", 8)], sense=MAX, names=["a", "b"])
    add_sos(m, 1, [0, 1], [1, 2])
    assert optimum(m) == (pytest.approx(8), [pytest.approx(8), pytest.approx(0)])

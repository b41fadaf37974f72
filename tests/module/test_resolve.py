"""Re-solves start from the last basis: iteration counts on a shared LP, every
kind of change on a small LP checked against scipy's linprog, LPWarmStart 0,
and a basis written by the user (VBasis, CBasis, a .bas file)."""
import numpy as np
import pytest
from scipy.optimize import linprog

import vordalpy
from vordalpy import VDL

LP = "/work/shared/data/models/25fv47.mps"


@pytest.fixture
def shared_lp(env):
    with vordalpy.read(LP, env) as model:
        yield model


def cold_solve(model):
    model.optimize()
    assert model.Status == VDL.OPTIMAL
    return model.IterCount, model.ObjVal


def tighten_the_largest_value(model):
    """Moves the upper bound of the variable with the largest value to 90% of
    that value; returns the variable's name and the new bound."""
    var = max(model.getVars(), key=lambda v: abs(v.X))
    var.UB = 0.9 * var.X
    return var.VarName, 0.9 * var.X


def test_a_bound_change_resolves_from_the_last_basis(shared_lp, env):
    cold_iterations, _ = cold_solve(shared_lp)
    name, bound = tighten_the_largest_value(shared_lp)
    shared_lp.optimize()
    assert shared_lp.Status == VDL.OPTIMAL
    assert shared_lp.IterCount < 0.05 * cold_iterations
    with vordalpy.read(LP, env) as fresh:
        fresh.getVarByName(name).UB = bound
        fresh.optimize()
        assert shared_lp.ObjVal == pytest.approx(fresh.ObjVal, rel=1e-9)


@pytest.mark.parametrize("cold", [
    lambda m: setattr(m.Params, "LPWarmStart", 0),
    lambda m: m.reset(),
], ids=["LPWarmStart 0", "reset"])
def test_a_cold_resolve(shared_lp, cold):
    cold_iterations, _ = cold_solve(shared_lp)
    tighten_the_largest_value(shared_lp)
    cold(shared_lp)
    shared_lp.optimize()
    assert shared_lp.Status == VDL.OPTIMAL and shared_lp.IterCount > 0.5 * cold_iterations


@pytest.mark.parametrize("source", ["attributes", "bas file"])
def test_a_basis_written_by_the_user_starts_the_next_solve(shared_lp, env, tmp_path, source):
    cold_iterations, objective = cold_solve(shared_lp)
    with vordalpy.read(LP, env) as fresh:
        if source == "attributes":
            fresh.setAttr("VBasis", fresh.getVars(), shared_lp.getAttr("VBasis", shared_lp.getVars()))
            fresh.setAttr("CBasis", fresh.getConstrs(), shared_lp.getAttr("CBasis", shared_lp.getConstrs()))
        else:
            shared_lp.write(str(tmp_path / "optimal.bas"))
            fresh.read(str(tmp_path / "optimal.bas"))
        fresh.optimize()
        assert fresh.IterCount == 0 and fresh.ObjVal == pytest.approx(objective, rel=1e-9)
        # Taken once: the next cold solve does not start from it again.
        fresh.Params.LPWarmStart = 0
        fresh.reset()
        fresh.optimize()
        assert fresh.IterCount > 0.5 * cold_iterations


# An unbounded LP whose first row's coefficient of c1 then changes.  At
# -2e-9 the model is bounded: a ray d needs d1 <= 0 <= d2 and, by that row,
# d2 <= 2e-9 d1, so d1 = d2 = 0, and the two rows on the sum then give
# d = 0.  Its optimum -24000000060 is at c = (0, -8e9, -5, 8000000040, 5),
# proved by the duals -1.5e9 on the first row and -1 on the sum's upper
# side (reduced costs 4, 1.5e9 + 2 and -2 on c0, c2 and c4 at their
# bounds).  From the last basis HiGHS called it unbounded with a ray that
# moves c2 below its bound by 2e-9 of the ray's length.  At 0 the ray
# (0, -1, 0, 1, 0) improves the objective by 3: unbounded.
@pytest.mark.parametrize("coefficient, status, objective", [
    (-2e-9, VDL.OPTIMAL, -24000000060.0),
    (0.0, VDL.UNBOUNDED, None),
])
def test_a_changed_coefficient_resolves_to_the_right_claim(model, coefficient, status, objective):
    model.Params.InfUnbdInfo = 1
    c = [model.addVar(lb, ub) for lb, ub in [(0, VDL.INFINITY), (-VDL.INFINITY, 10), (-5, VDL.INFINITY),
                                             (-5, VDL.INFINITY), (0, 5)]]
    model.setObjective(3 * c[0] + 2 * c[1] + c[2] - c[3] - 3 * c[4])
    first = model.addConstr(c[1] + c[2] <= 11)
    model.addConstr(2 * c[2] - 4 * c[3] <= 7)
    model.addConstr(2 * c[0] + 3 * c[1] + 2 * c[2] <= -5)
    model.addConstr(3 * c[1] + c[3] - 2 * c[4] <= 12)
    model.addConstr(-4 * c[0] - 4 * c[3] - 3 * c[4] <= 13)
    model.addConstr(vordalpy.quicksum(c) <= 40)
    model.addConstr(vordalpy.quicksum(c) >= -40)
    model.optimize()
    assert model.Status == VDL.UNBOUNDED
    model.chgCoeff(first, c[1], coefficient)
    model.optimize()
    assert model.Status == status
    if objective is not None:
        assert model.ObjVal == pytest.approx(objective, rel=1e-12)
    else:
        ray = model.getAttr("UnbdRay", c)
        assert ray[2] == 0.0 and ray[1] < 0.0 < ray[3] and ray[1] == pytest.approx(-ray[3])


def test_an_inconsistent_user_basis_is_dropped(model):
    x, y = model.addVar(ub=3.5), model.addVar()
    model.addConstr(x + y <= 4)
    model.addConstr(x + 3 * y <= 6)
    model.setObjective(3 * x + 2 * y, VDL.MAXIMIZE)
    model.update()
    model.setAttr("VBasis", [x, y], [0, 0])
    model.setAttr("CBasis", model.getConstrs(), [0, 0])  # four basic variables for two rows
    model.optimize()
    assert model.Status == VDL.OPTIMAL and model.ObjVal == pytest.approx(11.5)


class Mirror:
    """The small LP as plain arrays, changed alongside the model and solved
    by linprog."""

    def __init__(self):
        self.c = [3.0, 2.0, 4.0]
        self.ub = [4.0, 5.0, 3.0]
        self.rows = [[1.0, 1.0, 2.0], [2.0, 1.0, 1.0], [1.0, -1.0, 0.0]]
        self.senses = ["<", "<", ">"]
        self.rhs = [8.0, 10.0, -2.0]
        self.maximize = True

    def optimum(self):
        a_ub, b_ub, a_eq, b_eq = [], [], [], []
        for row, sense, rhs in zip(self.rows, self.senses, self.rhs):
            if sense == "=":
                a_eq.append(row)
                b_eq.append(rhs)
            else:
                a_ub.append(row if sense == "<" else [-v for v in row])
                b_ub.append(rhs if sense == "<" else -rhs)
        sign = -1.0 if self.maximize else 1.0
        res = linprog(sign * np.array(self.c), A_ub=a_ub or None, b_ub=b_ub or None, A_eq=a_eq or None,
                      b_eq=b_eq or None, bounds=[(0.0, u) for u in self.ub], method="highs")
        assert res.status == 0
        return sign * res.fun


def add_column(model, mirror, obj, ub, coeffs):
    column = vordalpy.Column(list(coeffs.values()), [model.getConstrs()[i] for i in coeffs])
    var = model.addVar(ub=ub, obj=obj, column=column)
    mirror.c.append(obj)
    mirror.ub.append(ub)
    for i, row in enumerate(mirror.rows):
        row.append(coeffs.get(i, 0.0))
    return var


def add_row(model, mirror, coeffs, sense, rhs):
    model.addLConstr(vordalpy.LinExpr(list(coeffs.values()), [model.getVars()[j] for j in coeffs]), sense, rhs)
    mirror.rows.append([coeffs.get(j, 0.0) for j in range(len(mirror.c))])
    mirror.senses.append(sense)
    mirror.rhs.append(rhs)


def remove_row(model, mirror, i):
    model.remove(model.getConstrs()[i])
    for values in (mirror.rows, mirror.senses, mirror.rhs):
        del values[i]


def set_coefficient(model, mirror, i, j, value):
    model.chgCoeff(model.getConstrs()[i], model.getVars()[j], value)
    mirror.rows[i][j] = value


def set_attr(model, mirror, kind, attr, index, value, field):
    elements = model.getVars() if kind == "var" else model.getConstrs()
    elements[index].setAttr(attr, value)
    getattr(mirror, field)[index] = value


CHANGES = [
    ("upper bound", lambda m, r: set_attr(m, r, "var", "UB", 0, 2.0, "ub")),
    ("right-hand side", lambda m, r: set_attr(m, r, "constr", "RHS", 0, 6.0, "rhs")),
    ("objective", lambda m, r: set_attr(m, r, "var", "Obj", 1, 5.0, "c")),
    ("coefficient", lambda m, r: set_coefficient(m, r, 1, 2, 3.0)),
    ("new coefficient", lambda m, r: set_coefficient(m, r, 2, 2, 1.0)),
    ("dropped coefficient", lambda m, r: set_coefficient(m, r, 0, 1, 0.0)),
    # HiGHS appends the restored entry after the column's others: the next
    # change in that column must still be found.
    ("restored coefficient", lambda m, r: set_coefficient(m, r, 0, 1, 2.0)),
    ("coefficient beside a restored one", lambda m, r: set_coefficient(m, r, 2, 1, -2.0)),
    ("sense of a row", lambda m, r: set_attr(m, r, "constr", "Sense", 2, "<", "senses")),
    ("model sense", lambda m, r: (setattr(m, "ModelSense", VDL.MINIMIZE), setattr(r, "maximize", False))),
    ("model sense back", lambda m, r: (setattr(m, "ModelSense", VDL.MAXIMIZE), setattr(r, "maximize", True))),
    ("added column", lambda m, r: add_column(m, r, 6.0, 2.0, {0: 1.0, 1: 2.0})),
    ("added row", lambda m, r: add_row(m, r, {0: 1.0, 3: 1.0}, "<", 3.0)),
    ("removed row", lambda m, r: remove_row(m, r, 1)),
]


def test_every_kind_of_change_resolves_to_the_optimum(model):
    mirror = Mirror()
    xs = model.addVars(3, ub=mirror.ub, obj=mirror.c)
    for row, sense, rhs in zip(mirror.rows, mirror.senses, mirror.rhs):
        model.addLConstr(vordalpy.LinExpr(row, [xs[j] for j in range(3)]), sense, rhs)
    model.ModelSense = VDL.MAXIMIZE
    model.optimize()
    assert model.ObjVal == pytest.approx(mirror.optimum())
    for label, change in CHANGES:
        change(model, mirror)
        model.optimize()
        assert model.Status == VDL.OPTIMAL, label
        assert model.ObjVal == pytest.approx(mirror.optimum()), label


def test_a_silent_resolve_prints_nothing(model, capfd):
    x = model.addVar(ub=2.0)
    model.setObjective(x, VDL.MAXIMIZE)
    model.optimize()
    capfd.readouterr()
    x.UB = 1e30  # HiGHS would say it takes it as infinite
    model.optimize()
    assert capfd.readouterr() == ("", "")
    # Infinite on every road (from 1e20 on): the model is unbounded.
    assert model.Status == VDL.UNBOUNDED

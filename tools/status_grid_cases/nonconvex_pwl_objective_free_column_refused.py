"""A non-convex piecewise-linear objective term on a column without a finite
bound makes optimize() raise, even where rows hold the column.

Model: minimise f(x), f through (-1, 0), (0, 2), (1, 0) (concave), x an
integer with bounds (-inf, +inf) held to [-1, 1] by two rows.

Right answer: OPTIMAL 0 at x = -1 or x = 1 (enumeration of x in {-1, 0, 1}).

vordalpy: VordalError "The piecewise-linear objective of variable 'x' cannot
be reformulated exactly: variable 'x' has no finite lower bound".  The grid
met this on every road wherever such a term (or a convex term maximised)
sits on a free column, and also on unbounded models (the term's last piece
falling along x), where the answer is UNBOUNDED.
"""
import vordalpy as vp
from vordalpy import VDL

with vp.Env(params={"OutputFlag": 0}) as env, vp.Model(env=env) as m:
    x = m.addVar(lb=-VDL.INFINITY, ub=VDL.INFINITY, vtype=VDL.INTEGER, name="x")
    m.addConstr(x <= 1)
    m.addConstr(x >= -1)
    m.setPWLObj(x, [-1.0, 0.0, 1.0], [0.0, 2.0, 0.0])
    try:
        m.optimize()
        got = (m.Status, m.ObjVal if m.SolCount else None)
    except vp.VordalError as e:
        got = f"VordalError: {e}"
    print("right: OPTIMAL 0; vordalpy:", got)

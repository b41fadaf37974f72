"""A small production-planning model: build it, solve it, read the answer.

Three products share two machines; profit per unit and machine hours are
given.  One product needs a setup (a binary) before any of it is made.
"""
import vordalpy as vp
from vordalpy import VDL, quicksum

products, profit = vp.multidict({"chairs": 45, "tables": 80, "desks": 110})
hours = {
    ("chairs", "saw"): 1, ("tables", "saw"): 2, ("desks", "saw"): 3,
    ("chairs", "drill"): 2, ("tables", "drill"): 1, ("desks", "drill"): 3,
}
capacity = {"saw": 100, "drill": 90}

with vp.Env(params={"OutputFlag": 0}) as env, vp.Model("production", env=env) as m:
    make = m.addVars(products, name="make")
    desk_setup = m.addVar(vtype=VDL.BINARY, name="desk_setup")
    m.addConstrs((quicksum(hours[p, k] * make[p] for p in products) <= capacity[k]
                  for k in capacity), name="hours")
    m.addConstr(make["desks"] <= 30 * desk_setup, name="setup")
    m.setObjective(make.prod(profit) - 200 * desk_setup, VDL.MAXIMIZE)
    m.optimize()

    print("optimal" if m.Status == VDL.OPTIMAL else "status %d" % m.Status)
    print("profit: %g" % m.ObjVal)
    for p in products:
        print("  %-7s %g" % (p, make[p].X))
    print("desk setup:", round(desk_setup.X))

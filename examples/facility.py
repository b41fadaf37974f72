"""Capacitated facility location with tuple-indexed containers.

Which warehouses to open, and which warehouse serves how much of each
store's demand, so that the fixed costs of the open warehouses plus the
shipping costs are least.  Variables live in tupledicts keyed by names and
(warehouse, store) pairs; addConstrs writes one constraint per key.
"""
import vordalpy as vp
from vordalpy import VDL

# multidict splits a dict of lists into the keys and one dict per column.
warehouses, fixed_cost, capacity = vp.multidict({
    "Leeds": [900, 60],
    "Bristol": [700, 45],
    "Norwich": [500, 30],
})
stores, demand = vp.multidict({"York": 20, "Bath": 15, "Ely": 10, "Derby": 25})
# Cost of shipping one unit from a warehouse to a store.
ship = {
    ("Leeds", "York"): 2, ("Leeds", "Bath"): 9, ("Leeds", "Ely"): 6, ("Leeds", "Derby"): 3,
    ("Bristol", "York"): 9, ("Bristol", "Bath"): 1, ("Bristol", "Ely"): 7, ("Bristol", "Derby"): 5,
    ("Norwich", "York"): 7, ("Norwich", "Bath"): 8, ("Norwich", "Ely"): 1, ("Norwich", "Derby"): 5,
}
arcs = vp.tuplelist(ship)

with vp.Env(params={"OutputFlag": 0}) as env, vp.Model("facility", env=env) as m:
    # addVars over a list of keys returns a tupledict: open_["Leeds"] is a
    # binary variable, flow["Leeds", "York"] a continuous one.
    open_ = m.addVars(warehouses, vtype=VDL.BINARY, name="open")
    flow = m.addVars(arcs, name="flow")

    # Every store gets its demand.  flow.sum("*", s) adds the flows of all
    # keys whose second entry is s ("*" matches anything).
    m.addConstrs((flow.sum("*", s) == demand[s] for s in stores), name="demand")

    # A warehouse ships at most its capacity, and nothing while closed.
    m.addConstrs((flow.sum(w, "*") <= capacity[w] * open_[w] for w in warehouses), name="capacity")

    # prod multiplies each variable by the value of the same key.
    m.setObjective(open_.prod(fixed_cost) + flow.prod(ship), VDL.MINIMIZE)
    m.optimize()

    print("optimal" if m.Status == VDL.OPTIMAL else "status %d" % m.Status)
    print("total cost: %g" % m.ObjVal)
    for w in warehouses:
        if open_[w].X > 0.5:
            served = ", ".join("%s %g" % (s, flow[w, s].X) for _, s in arcs.select(w, "*") if flow[w, s].X > 1e-6)
            print("  %-8s serves %s" % (w, served))

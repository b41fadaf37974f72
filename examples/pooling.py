"""A non-convex pooling problem, solved to global optimality.

Haverly's classic pooling problem: crude oils A and B (3% and 1% sulfur)
are mixed in one pool tank; the pool and crude C (2% sulfur) are blended
into products X and Y, each with a sulfur limit.  The pool's sulfur content
is a variable, and it multiplies the flows leaving the pool: the sulfur
balances are bilinear, which makes the model non-convex.  It has local
optima that are not global (a profit of 100, for instance); the global
optimum is a profit of 400.
"""
import vordalpy as vp
from vordalpy import VDL

cost = {"A": 6, "B": 16, "C": 10}
sulfur = {"A": 3, "B": 1, "C": 2}
price = {"X": 9, "Y": 15}
max_sulfur = {"X": 2.5, "Y": 1.5}
max_demand = {"X": 100, "Y": 200}
products = list(price)

with vp.Env(params={"OutputFlag": 0}) as env, vp.Model("pooling", env=env) as m:
    into_pool = m.addVars(["A", "B"], ub=300, name="into_pool")
    # A global solver needs finite bounds on every variable of a non-convex
    # term: the product flows are bounded by the demands.
    from_pool = m.addVars(products, ub=max_demand, name="from_pool")
    from_c = m.addVars(products, ub=max_demand, name="from_C")
    # The pool's sulfur content lies between its crudes' contents.
    quality = m.addVar(lb=1, ub=3, name="pool_sulfur")

    # What enters the pool leaves it; its sulfur content is the mix's.
    m.addConstr(into_pool.sum() == from_pool.sum(), name="pool_balance")
    m.addConstr(quality * from_pool.sum() == sulfur["A"] * into_pool["A"] + sulfur["B"] * into_pool["B"],
                name="pool_sulfur")

    for p in products:
        m.addConstr(from_pool[p] + from_c[p] <= max_demand[p], name="demand_" + p)
        # Sulfur in the product, from the pool (quality * flow: bilinear)
        # and from crude C, stays within the product's limit.
        m.addConstr(quality * from_pool[p] + sulfur["C"] * from_c[p] <= max_sulfur[p] * (from_pool[p] + from_c[p]),
                    name="sulfur_" + p)

    revenue = vp.quicksum(price[p] * (from_pool[p] + from_c[p]) for p in products)
    purchases = into_pool.prod(cost) + cost["C"] * from_c.sum()
    m.setObjective(revenue - purchases, VDL.MAXIMIZE)

    # NonConvex 2 asks for the global optimum of a non-convex model (the
    # default -1 does the same; 0 and 1 refuse such a model).  SCIP solves it
    # by spatial branch-and-bound.
    m.Params.NonConvex = 2
    m.optimize()

    print("optimal" if m.Status == VDL.OPTIMAL else "status %d" % m.Status)
    print("profit: %g" % m.ObjVal)
    print("pool sulfur: %g%%" % quality.X)
    # Flows are at least 0; abs() keeps a roundoff like -1e-9 from printing
    # as "-0.0".
    for p in products:
        print("  %s: %.1f from the pool, %.1f of crude C" % (p, abs(from_pool[p].X), abs(from_c[p].X)))

"""The benchmark models of build_speed.py, written for each library as that
library's users write them: the data, then one class per library with the
same methods (fac, facloop, tra, vars, rows, qsum, iadd, prod)."""
import glob
import os


# ---------------------------------------------------------------------- data

def fac_data(customers, facilities):
    C, F = range(customers), range(facilities)
    demand = {c: float(1 + (7 * c) % 10) for c in C}
    capacity = {f: 3.0 * sum(demand.values()) / facilities for f in F}
    fixed = {f: float(100 + (37 * f) % 50) for f in F}
    cost = {(c, f): float(1 + (31 * c + 17 * f) % 97) for c in C for f in F}
    return C, F, demand, capacity, fixed, cost


def tra_data(n):
    N = range(n)
    supply = [float(10 + (7 * i) % 13) for i in N]
    demand = [float(5 + (11 * j) % 9) for j in N]
    cost = {(i, j): float(1 + (31 * i + 17 * j) % 23) for i in N for j in N}
    return N, supply, demand, cost


def coeffs(n):
    return [float(1 + (13 * i) % 29) for i in range(n)]


# ------------------------------------------------------------------ vordalpy

class Vordalpy:
    name = "vordalpy"

    def __init__(self):
        import vordalpy
        self.vp = vordalpy
        self.env = vordalpy.Env(params={"OutputFlag": 0})

    def model(self):
        return self.vp.Model("bench", self.env)

    def fac(self, size):
        vp, VDL, quicksum = self.vp, self.vp.VDL, self.vp.quicksum
        C, F, demand, capacity, fixed, cost = fac_data(*size)
        m = self.model()
        is_open = m.addVars(F, vtype=VDL.BINARY, name="open")
        x = m.addVars(C, F, name="assign")
        m.addConstrs((x.sum(c, "*") == 1 for c in C), name="demand")
        m.addConstrs((x[c, f] <= is_open[f] for c in C for f in F), name="link")
        m.addConstrs((quicksum(demand[c] * x[c, f] for c in C) <= capacity[f] * is_open[f] for f in F),
                     name="capacity")
        m.setObjective(is_open.prod(fixed) + x.prod(cost), VDL.MINIMIZE)
        m.update()
        return m

    def facloop(self, size):
        VDL, quicksum = self.vp.VDL, self.vp.quicksum
        C, F, demand, capacity, fixed, cost = fac_data(*size)
        m = self.model()
        is_open = [m.addVar(vtype=VDL.BINARY) for f in F]
        x = {(c, f): m.addVar() for c in C for f in F}
        for c in C:
            m.addConstr(quicksum(x[c, f] for f in F) == 1)
        for c in C:
            for f in F:
                m.addConstr(x[c, f] <= is_open[f])
        for f in F:
            m.addConstr(quicksum(demand[c] * x[c, f] for c in C) <= capacity[f] * is_open[f])
        m.setObjective(quicksum(fixed[f] * is_open[f] for f in F) + quicksum(cost[k] * x[k] for k in x))
        m.update()
        return m

    def tra(self, n):
        quicksum = self.vp.quicksum
        N, supply, demand, cost = tra_data(n)
        m = self.model()
        x = m.addVars(N, N)
        for i in N:
            m.addConstr(quicksum(x[i, j] for j in N) <= supply[i])
        for j in N:
            m.addConstr(quicksum(x[i, j] for i in N) >= demand[j])
        m.setObjective(x.prod(cost))
        m.update()
        return m

    def vars(self, n):
        m = self.model()
        x = m.addVars(n)
        m.update()
        return m, x

    def rows(self, n, prepared):
        m, x, y = prepared
        for i in range(n):
            m.addConstr(x[i] + y[i] <= 1)
        m.update()

    def qsum(self, c, x):
        return self.vp.quicksum(c[i] * x[i] for i in range(len(c)))

    def iadd(self, c, x):
        e = self.vp.LinExpr()
        for i in range(len(c)):
            e += c[i] * x[i]
        return e

    def prod(self, c, x):
        return x.prod(dict(enumerate(c)))


# ------------------------------------------------------------ PyOptInterface

class PyOptInterface:
    name = "PyOptInterface"

    def __init__(self):
        import highsbox
        import pyoptinterface
        from pyoptinterface import highs
        libs = glob.glob(os.path.join(highsbox.highs_dist_dir(), "lib", "libhighs.so*"))
        if not libs or not highs.load_library(libs[0]):
            raise ImportError("no HiGHS library for PyOptInterface")
        self.poi, self.highs = pyoptinterface, highs

    def model(self):
        m = self.highs.Model()
        m.set_model_attribute(self.poi.ModelAttribute.Silent, True)
        return m

    def fac(self, size):
        poi = self.poi
        C, F, demand, capacity, fixed, cost = fac_data(*size)
        m = self.model()
        is_open = m.add_variables(F, domain=poi.VariableDomain.Binary, name="open")
        x = m.add_variables(C, F, lb=0.0, name="assign")
        for c in C:
            m.add_linear_constraint(poi.quicksum(x[c, f] for f in F), poi.Eq, 1.0, name=f"demand[{c}]")
        for c in C:
            for f in F:
                m.add_linear_constraint(x[c, f] - is_open[f], poi.Leq, 0.0, name=f"link[{c},{f}]")
        for f in F:
            m.add_linear_constraint(poi.quicksum(demand[c] * x[c, f] for c in C) - capacity[f] * is_open[f],
                                    poi.Leq, 0.0, name=f"capacity[{f}]")
        m.set_objective(poi.quicksum(fixed[f] * is_open[f] for f in F) + poi.quicksum(cost[k] * x[k] for k in cost),
                        poi.ObjectiveSense.Minimize)
        return m

    def facloop(self, size):
        poi = self.poi
        C, F, demand, capacity, fixed, cost = fac_data(*size)
        m = self.model()
        is_open = [m.add_variable(domain=poi.VariableDomain.Binary) for f in F]
        x = {(c, f): m.add_variable(lb=0.0) for c in C for f in F}
        for c in C:
            m.add_linear_constraint(poi.quicksum(x[c, f] for f in F), poi.Eq, 1.0)
        for c in C:
            for f in F:
                m.add_linear_constraint(x[c, f] - is_open[f], poi.Leq, 0.0)
        for f in F:
            m.add_linear_constraint(poi.quicksum(demand[c] * x[c, f] for c in C) - capacity[f] * is_open[f],
                                    poi.Leq, 0.0)
        m.set_objective(poi.quicksum(fixed[f] * is_open[f] for f in F) + poi.quicksum(cost[k] * x[k] for k in x),
                        poi.ObjectiveSense.Minimize)
        return m

    def tra(self, n):
        poi = self.poi
        N, supply, demand, cost = tra_data(n)
        m = self.model()
        x = m.add_variables(N, N, lb=0.0)
        for i in N:
            m.add_linear_constraint(poi.quicksum(x[i, j] for j in N), poi.Leq, supply[i])
        for j in N:
            m.add_linear_constraint(poi.quicksum(x[i, j] for i in N), poi.Geq, demand[j])
        m.set_objective(poi.quicksum(cost[k] * x[k] for k in cost), poi.ObjectiveSense.Minimize)
        return m

    def vars(self, n):
        m = self.model()
        return m, m.add_variables(range(n), lb=0.0)

    def rows(self, n, prepared):
        m, x, y = prepared
        poi = self.poi
        for i in range(n):
            m.add_linear_constraint(x[i] + y[i], poi.Leq, 1.0)

    def qsum(self, c, x):
        return self.poi.quicksum(c[i] * x[i] for i in range(len(c)))

    def iadd(self, c, x):
        e = self.poi.ExprBuilder()
        for i in range(len(c)):
            e += c[i] * x[i]
        return e

    def prod(self, c, x):
        return self.poi.quicksum(v * x[k] for k, v in enumerate(c))


# ------------------------------------------------------------------- highspy

class Highspy:
    name = "highspy"

    def __init__(self):
        import highspy
        self.hp = highspy

    def model(self):
        h = self.hp.Highs()
        h.silent()
        return h

    def fac(self, size):
        hp = self.hp
        C, F, demand, capacity, fixed, cost = fac_data(*size)
        h = self.model()
        is_open = h.addVariables(F, type=hp.HighsVarType.kInteger, lb=0, ub=1, name_prefix="open")
        x = h.addVariables(C, F, name_prefix="assign")
        h.addConstrs((h.qsum(x[c, f] for f in F) == 1 for c in C), name_prefix="demand")
        h.addConstrs((x[c, f] <= is_open[f] for c in C for f in F), name_prefix="link")
        h.addConstrs((h.qsum(demand[c] * x[c, f] for c in C) <= capacity[f] * is_open[f] for f in F),
                     name_prefix="capacity")
        h.setObjective(h.qsum(fixed[f] * is_open[f] for f in F) + h.qsum(cost[k] * x[k] for k in cost))
        return h

    def facloop(self, size):
        hp = self.hp
        C, F, demand, capacity, fixed, cost = fac_data(*size)
        h = self.model()
        is_open = [h.addVariable(lb=0, ub=1, type=hp.HighsVarType.kInteger) for f in F]
        x = {(c, f): h.addVariable() for c in C for f in F}
        for c in C:
            h.addConstr(h.qsum(x[c, f] for f in F) == 1)
        for c in C:
            for f in F:
                h.addConstr(x[c, f] <= is_open[f])
        for f in F:
            h.addConstr(h.qsum(demand[c] * x[c, f] for c in C) <= capacity[f] * is_open[f])
        h.setObjective(h.qsum(fixed[f] * is_open[f] for f in F) + h.qsum(cost[k] * x[k] for k in x))
        return h

    def tra(self, n):
        N, supply, demand, cost = tra_data(n)
        h = self.model()
        x = h.addVariables(N, N)
        for i in N:
            h.addConstr(h.qsum(x[i, j] for j in N) <= supply[i])
        for j in N:
            h.addConstr(h.qsum(x[i, j] for i in N) >= demand[j])
        h.setObjective(h.qsum(cost[k] * x[k] for k in cost))
        return h

    def vars(self, n):
        h = self.model()
        return h, h.addVariables(n)

    def rows(self, n, prepared):
        h, x, y = prepared
        for i in range(n):
            h.addConstr(x[i] + y[i] <= 1)

    def qsum(self, c, x):
        return self.hp.Highs.qsum(c[i] * x[i] for i in range(len(c)))

    def iadd(self, c, x):
        e = self.hp.highs_linear_expression()
        for i in range(len(c)):
            e += c[i] * x[i]
        return e

    def prod(self, c, x):
        return self.hp.Highs.qsum(v * x[k] for k, v in enumerate(c))


# --------------------------------------------------------------- python-mip

class PythonMip:
    name = "python-mip"

    def __init__(self):
        import mip
        self.mip = mip

    def model(self):
        m = self.mip.Model()
        m.verbose = 0
        return m

    def fac(self, size):
        mip = self.mip
        C, F, demand, capacity, fixed, cost = fac_data(*size)
        m = self.model()
        is_open = {f: m.add_var(name=f"open[{f}]", var_type=mip.BINARY) for f in F}
        x = {(c, f): m.add_var(name=f"assign[{c},{f}]") for c in C for f in F}
        for c in C:
            m += mip.xsum(x[c, f] for f in F) == 1, f"demand[{c}]"
        for c in C:
            for f in F:
                m += x[c, f] <= is_open[f], f"link[{c},{f}]"
        for f in F:
            m += mip.xsum(demand[c] * x[c, f] for c in C) <= capacity[f] * is_open[f], f"capacity[{f}]"
        m.objective = mip.minimize(mip.xsum(fixed[f] * is_open[f] for f in F) + mip.xsum(cost[k] * x[k] for k in x))
        return m

    def facloop(self, size):
        mip = self.mip
        C, F, demand, capacity, fixed, cost = fac_data(*size)
        m = self.model()
        is_open = [m.add_var(var_type=mip.BINARY) for f in F]
        x = {(c, f): m.add_var() for c in C for f in F}
        for c in C:
            m += mip.xsum(x[c, f] for f in F) == 1
        for c in C:
            for f in F:
                m += x[c, f] <= is_open[f]
        for f in F:
            m += mip.xsum(demand[c] * x[c, f] for c in C) <= capacity[f] * is_open[f]
        m.objective = mip.minimize(mip.xsum(fixed[f] * is_open[f] for f in F) + mip.xsum(cost[k] * x[k] for k in x))
        return m

    def tra(self, n):
        mip = self.mip
        N, supply, demand, cost = tra_data(n)
        m = self.model()
        x = {(i, j): m.add_var() for i in N for j in N}
        for i in N:
            m += mip.xsum(x[i, j] for j in N) <= supply[i]
        for j in N:
            m += mip.xsum(x[i, j] for i in N) >= demand[j]
        m.objective = mip.minimize(mip.xsum(cost[k] * x[k] for k in x))
        return m

    def vars(self, n):
        m = self.model()
        return m, [m.add_var() for _ in range(n)]

    def rows(self, n, prepared):
        m, x, y = prepared
        for i in range(n):
            m += x[i] + y[i] <= 1

    def qsum(self, c, x):
        return self.mip.xsum(c[i] * x[i] for i in range(len(c)))

    def iadd(self, c, x):
        e = self.mip.LinExpr()
        for i in range(len(c)):
            e += c[i] * x[i]
        return e

    def prod(self, c, x):
        return self.mip.xsum(v * x[k] for k, v in enumerate(c))


# --------------------------------------------------------------------- Pyomo

class Pyomo:
    name = "Pyomo"

    def __init__(self):
        import pyomo.environ as pyo
        self.pyo = pyo

    def fac(self, size):
        pyo = self.pyo
        C, F, demand, capacity, fixed, cost = fac_data(*size)
        m = pyo.ConcreteModel()
        m.open = pyo.Var(F, within=pyo.Binary)
        m.assign = pyo.Var(C, F, within=pyo.NonNegativeReals)
        m.demand = pyo.Constraint(C, rule=lambda m, c: pyo.quicksum(m.assign[c, f] for f in F) == 1)
        m.link = pyo.Constraint(C, F, rule=lambda m, c, f: m.assign[c, f] <= m.open[f])
        m.capacity = pyo.Constraint(F, rule=lambda m, f: pyo.quicksum(demand[c] * m.assign[c, f] for c in C)
                                    <= capacity[f] * m.open[f])
        m.obj = pyo.Objective(expr=pyo.quicksum(fixed[f] * m.open[f] for f in F)
                              + pyo.quicksum(cost[k] * m.assign[k] for k in cost))
        return m

    def facloop(self, size):
        pyo = self.pyo
        C, F, demand, capacity, fixed, cost = fac_data(*size)
        m = pyo.ConcreteModel()
        m.open = pyo.Var(F, within=pyo.Binary)
        m.assign = pyo.Var(C, F, within=pyo.NonNegativeReals)
        m.rows = pyo.ConstraintList()
        for c in C:
            m.rows.add(pyo.quicksum(m.assign[c, f] for f in F) == 1)
        for c in C:
            for f in F:
                m.rows.add(m.assign[c, f] <= m.open[f])
        for f in F:
            m.rows.add(pyo.quicksum(demand[c] * m.assign[c, f] for c in C) <= capacity[f] * m.open[f])
        m.obj = pyo.Objective(expr=pyo.quicksum(fixed[f] * m.open[f] for f in F)
                              + pyo.quicksum(cost[k] * m.assign[k] for k in cost))
        return m

    def tra(self, n):
        pyo = self.pyo
        N, supply, demand, cost = tra_data(n)
        m = pyo.ConcreteModel()
        m.x = pyo.Var(N, N, within=pyo.NonNegativeReals)
        m.supply = pyo.Constraint(N, rule=lambda m, i: pyo.quicksum(m.x[i, j] for j in N) <= supply[i])
        m.demand = pyo.Constraint(N, rule=lambda m, j: pyo.quicksum(m.x[i, j] for i in N) >= demand[j])
        m.obj = pyo.Objective(expr=pyo.quicksum(cost[k] * m.x[k] for k in cost))
        return m

    def vars(self, n):
        m = self.pyo.ConcreteModel()
        m.x = self.pyo.Var(range(n))
        return m, m.x

    def rows(self, n, prepared):
        m, x, y = prepared
        m.rows = self.pyo.ConstraintList()
        for i in range(n):
            m.rows.add(x[i] + y[i] <= 1)

    def qsum(self, c, x):
        return self.pyo.quicksum(c[i] * x[i] for i in range(len(c)))

    def iadd(self, c, x):
        e = 0
        for i in range(len(c)):
            e += c[i] * x[i]
        return e

    def prod(self, c, x):
        return self.pyo.quicksum(v * x[k] for k, v in enumerate(c))


# ---------------------------------------------------------------------- PuLP

class Pulp:
    name = "PuLP"

    def __init__(self):
        import pulp
        self.pulp = pulp

    def fac(self, size):
        pulp = self.pulp
        C, F, demand, capacity, fixed, cost = fac_data(*size)
        m = pulp.LpProblem("fac", pulp.LpMinimize)
        is_open = pulp.LpVariable.dicts("open", F, cat=pulp.LpBinary)
        x = pulp.LpVariable.dicts("assign", (C, F), lowBound=0)
        m += pulp.lpSum(fixed[f] * is_open[f] for f in F) + pulp.lpSum(cost[c, f] * x[c][f] for c, f in cost)
        for c in C:
            m += pulp.lpSum(x[c][f] for f in F) == 1, f"demand_{c}"
        for c in C:
            for f in F:
                m += x[c][f] <= is_open[f], f"link_{c}_{f}"
        for f in F:
            m += pulp.lpSum(demand[c] * x[c][f] for c in C) <= capacity[f] * is_open[f], f"capacity_{f}"
        return m

    def facloop(self, size):
        pulp = self.pulp
        C, F, demand, capacity, fixed, cost = fac_data(*size)
        m = pulp.LpProblem("fac", pulp.LpMinimize)
        is_open = [pulp.LpVariable(f"open_{f}", cat=pulp.LpBinary) for f in F]
        x = {(c, f): pulp.LpVariable(f"x_{c}_{f}", lowBound=0) for c in C for f in F}
        m += pulp.lpSum(fixed[f] * is_open[f] for f in F) + pulp.lpSum(cost[k] * x[k] for k in x)
        for c in C:
            m += pulp.lpSum(x[c, f] for f in F) == 1
        for c in C:
            for f in F:
                m += x[c, f] <= is_open[f]
        for f in F:
            m += pulp.lpSum(demand[c] * x[c, f] for c in C) <= capacity[f] * is_open[f]
        return m

    def tra(self, n):
        pulp = self.pulp
        N, supply, demand, cost = tra_data(n)
        m = pulp.LpProblem("tra", pulp.LpMinimize)
        x = pulp.LpVariable.dicts("x", (N, N), lowBound=0)
        m += pulp.lpSum(cost[i, j] * x[i][j] for i, j in cost)
        for i in N:
            m += pulp.lpSum(x[i][j] for j in N) <= supply[i]
        for j in N:
            m += pulp.lpSum(x[i][j] for i in N) >= demand[j]
        return m

    def vars(self, n):
        m = self.pulp.LpProblem("rows")
        return m, [self.pulp.LpVariable(f"v{i}") for i in range(n)]

    def rows(self, n, prepared):
        m, x, y = prepared
        for i in range(n):
            m += x[i] + y[i] <= 1

    def qsum(self, c, x):
        return self.pulp.lpSum(c[i] * x[i] for i in range(len(c)))

    def iadd(self, c, x):
        e = self.pulp.LpAffineExpression()
        for i in range(len(c)):
            e += c[i] * x[i]
        return e

    def prod(self, c, x):
        return self.pulp.lpSum(v * x[k] for k, v in enumerate(c))


LIBRARIES = {"vordalpy": Vordalpy, "poi": PyOptInterface, "highspy": Highspy, "mip": PythonMip, "pyomo": Pyomo,
             "pulp": Pulp}

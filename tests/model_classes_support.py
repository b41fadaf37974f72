"""Small models of every class, each with two objectives to minimise: the
first (possibly quadratic) and a linear second one that pulls against it.
Each builder adds its variables and constraints to an empty model and
returns (first, second).  The tables of services (several objectives,
presolve) run over them against references built from plain solves."""
import vordalpy
from vordalpy import VDL


def lp(m):
    x, y = m.addVar(ub=10), m.addVar(ub=10)
    m.addConstr(x + y >= 4)
    m.addConstr(x - y <= 2)
    return x + 2 * y, y - x


def milp(m):
    x, y = m.addVar(ub=10, vtype=VDL.INTEGER), m.addVar(ub=10, vtype=VDL.INTEGER)
    m.addConstr(3 * x + 2 * y >= 7)
    return x + y, y - 2 * x


def qp(m):
    x, y = m.addVar(lb=-5, ub=5), m.addVar(lb=-5, ub=5)
    m.addConstr(x + y <= 2)
    return (x - 1) * (x - 1) + (y - 2) * (y - 2), x


def qcp(m):
    x, y = m.addVar(ub=4), m.addVar(ub=4)
    m.addConstr(x * x + y * y <= 9)
    return -x - y, y - x


def socp(m):
    x, y, t = m.addVar(lb=-5, ub=5), m.addVar(lb=-5, ub=5), m.addVar(ub=3)
    m.addConstr(x * x + y * y <= t * t)
    return -x - 2 * y, t - x


def miqp(m):
    x, y = m.addVar(lb=-3, ub=3, vtype=VDL.INTEGER), m.addVar(lb=-3, ub=3, vtype=VDL.INTEGER)
    m.addConstr(x + y >= -1)
    return (x - 0.4) * (x - 0.4) + (y - 1.6) * (y - 1.6), x + y


def miqcp(m):
    x, y = m.addVar(ub=5, vtype=VDL.INTEGER), m.addVar(ub=5, vtype=VDL.INTEGER)
    m.addConstr(x * x + y * y <= 13)
    return -x - y, x


def nonconvex(m):
    x, y = m.addVar(lb=-2, ub=2), m.addVar(lb=-2, ub=2)
    m.addConstr(x * y >= 1)
    m.addConstr(x + y >= -3)
    return x + y, y - x


def nonconvex_objective(m):
    x, y = m.addVar(lb=-2, ub=2), m.addVar(lb=-1, ub=3)
    m.addConstr(x + y >= 0.5)
    return x * y, x + 0.5 * y


def general(m):
    x, y, z = m.addVar(ub=5), m.addVar(ub=5), m.addVar(ub=5)
    m.addGenConstrMax(z, [x, y])
    m.addConstr(x + y >= 3)
    return z, x - 2 * y


def general_unbounded(m):
    # abs of a free variable: no big-M form, SCIP's own kind
    x, y, z = m.addVar(lb=-vordalpy.VDL.INFINITY), m.addVar(ub=4), m.addVar()
    m.addGenConstrAbs(z, x)
    m.addConstr(x + y >= 2)
    return z + 0.5 * y, -x


def sos(m):
    x, y, z = m.addVar(ub=4), m.addVar(ub=4), m.addVar(ub=4)
    m.addSOS(VDL.SOS_TYPE1, [x, y, z])
    m.addConstr(x + y + z >= 3)
    return x + 2 * y + 3 * z, -y - z


def semicontinuous(m):
    x, y = m.addVar(lb=2, ub=5, vtype=VDL.SEMICONT), m.addVar(ub=10)
    m.addConstr(x + y >= 3)
    return y + 0.5 * x, -x


CLASSES = [lp, milp, qp, qcp, socp, miqp, miqcp, nonconvex, nonconvex_objective, general, general_unbounded, sos,
           semicontinuous]

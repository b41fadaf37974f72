"""A case of the grid: (row, column, seed) -> model, planted answer, road."""
import random

from . import enumerate as enum
from .cont_blocks import CONT_BLOCKS, ContBlock, solve
from .enum_blocks import ENUM_BLOCKS, Block
from .merge import join
from .ray_blocks import RAY_BLOCKS, RayBlock
from .spec import INF, INTEGRAL, Planted, Spec

ROWS = ["linear", "range", "qobj_convex", "qobj_nonconvex", "qrow_convex", "qrow_nonconvex", "soc", "rsoc",
        "sos1", "sos2", "semicont", "semiint", "indicator", "max", "min", "abs", "and", "or",
        "norm1", "norm2", "norminf", "norm0", "pwl", "pwlobj_convex", "pwlobj_nonconvex", "func",
        "multiobj", "lazy"]
COLUMNS = ["optimal", "infeasible", "unbounded", "noray", "infeas_ray"]
OBJECTIVE_KINDS = ("qobj_convex", "qobj_nonconvex", "pwlobj_convex", "pwlobj_nonconvex", "multiobj")
NOT_PARTNERS = ("multiobj",)


class Unplanted(Exception):
    """The draw gave no model of the wanted kind; the case is skipped."""


def enum_block(rng, kind):
    for _ in range(30):
        B = Block(rng)
        ENUM_BLOCKS[kind](B)
        if enum.size(B.ranges) > enum.LIMIT:
            continue
        value, _ = enum.optimum(B.spec, B.ranges)
        if value is not None:
            return B, value
    raise Unplanted(f"no feasible {kind} block")


def optimal_block(rng, kind):
    """(spec, value, tol, how) of a bounded feasible block with its optimum."""
    if kind in CONT_BLOCKS and rng.random() < 0.5:
        C = ContBlock(rng)
        CONT_BLOCKS[kind](C)
        value = solve(C)
        if value is None:
            raise Unplanted("Clarabel did not settle the block")
        return C.spec, value, 1e-6 * max(1.0, abs(value)), "Clarabel"
    B, value = enum_block(rng, kind)
    return B.spec, value, B.tol, "enumeration"


def infeasible_block(rng, kind):
    if kind in CONT_BLOCKS and rng.random() < 0.5:
        C = ContBlock(rng)
        CONT_BLOCKS[kind](C)
        cols = list(range(len(C.spec.cols)))
        goal = {j: float(rng.choice([-2, -1, 1, 2])) for j in rng.sample(cols, min(len(cols), 2))}
        low = solve(C, goal=goal)
        if low is None:
            raise Unplanted("Clarabel did not settle the block")
        C.spec.add("lin", coefs=goal, sense="<", rhs=round(low - 0.1 - 0.01 * abs(low), 3))
        return C.spec, "two rows that contradict (Clarabel's minimum of one)"
    B, _ = enum_block(rng, kind)
    S = B.spec
    plain = [j for j in B.ranges if S.cols[j].vtype == "I" and len(B.ranges[j]) > 1]
    if len(plain) >= 2 and rng.random() < 0.25:
        i, j = rng.sample(plain, 2)
        S.add("lin", coefs={i: 2.0, j: -4.0}, sense="=", rhs=float(2 * rng.randint(-3, 3) + 1))
        how = "parity: 2x - 4y is even"
    else:
        f = rng.choice(B.focus)
        values = [x[f] for x in enum.feasible(S, B.ranges)]
        gap = 0.5
        if rng.random() < 0.5:
            S.add("lin", coefs={f: 1.0}, sense=">", rhs=float(max(values) + gap))
        else:
            S.add("lin", coefs={f: -1.0}, sense=">", rhs=float(-(min(values) - gap)))
        how = "the element keeps the column off the row's side (enumeration)"
    if enum.optimum(S, B.ranges)[0] is not None:
        raise Unplanted("contradiction did not hold")
    return S, how


def ray_block(rng, kind, cost=True):
    R = RayBlock(rng)
    R.cost = cost
    RAY_BLOCKS[kind](R)
    R.ensure_up()
    return R


def gadget(rng, model, up, multi):
    """max w with w^2 <= yy z, yy <= up, 0 <= z <= 1: unbounded as up grows,
    without a ray (a ray would need dz > 0)."""
    w = model.col(-INF, INF)
    yy = model.col(0, INF)
    z = model.col(0, 1) if rng.random() < 0.5 else model.col(0, INF)
    if model.cols[z].ub >= INF:
        model.add("lin", coefs={z: 1.0}, sense="<", rhs=1.0)
    model.add("lin", coefs={yy: 1.0, up: -1.0}, sense="<", rhs=0.0)
    model.add("quad", coefs={}, quad=[(w, w, 1.0), (yy, z, -1.0)], sense="<", rhs=0.0)
    if multi:
        from .merge import top_objective
        i = top_objective(model.multi)
        model.multi[i]["lin"][w] = -1.0 / model.multi[i]["weight"]
    else:
        model.add_obj({w: -1.0})


def main_block(rng, row, column, model):
    """Joins the block under test; returns the planted answer."""
    if column == "optimal":
        spec, value, tol, how = optimal_block(rng, row)
        join(model, spec)
        if spec.multi:
            return Planted("optimal", levels=list(value), tol=tol, how=how)
        return Planted("optimal", value=value, tol=tol, how=how)
    if column == "infeasible":
        spec, how = infeasible_block(rng, row)
        join(model, spec)
        return Planted("infeasible", how=how)
    if column == "unbounded":
        R = ray_block(rng, row)
        join(model, R.spec)
        return Planted("unbounded", how="a ray by construction")
    if column == "noray":
        if row in OBJECTIVE_KINDS:
            spec, _, _, _ = optimal_block(rng, row)
            join(model, spec)
            R = ray_block(rng, "linear", cost=False)
        else:
            R = ray_block(rng, row, cost=False)
        k = join(model, R.spec)
        gadget(rng, model, R.up + k, bool(model.multi))
        return Planted("noray", how="w^2 <= y z with z <= 1 and y unbounded: no ray")
    spec, how = infeasible_block(rng, row)
    R = ray_block(rng, row)
    join(model, R.spec)
    join(model, spec)
    return Planted("infeas_ray", how=how + "; beside a ray")


def road(rng, model):
    choices = ["default", "presolve0", "infunbd", "callback"]
    continuous = not model.is_mip()
    if continuous and not any(k == "quad" for k, _ in model.elems):
        choices.append("method")
    if model.nonconvex:
        choices.append("nonconvex2")
    pick = rng.choice(choices)
    params = {"presolve0": {"Presolve": 0}, "infunbd": {"InfUnbdInfo": 1},
              "method": {"Method": rng.choice([0, 1, 2])}, "nonconvex2": {"NonConvex": 2}}.get(pick, {})
    if model.lazy:
        params = dict(params, LazyConstraints=1)
    return {"name": pick if pick != "method" else f"method{params['Method']}",
            "params": params, "callback": pick == "callback"}


def make_case(row, column, seed):
    """(spec, planted, road, shape) of one case; raises Unplanted."""
    rng = random.Random(f"{row}/{column}/{seed}")
    model = Spec()
    planted = main_block(rng, row, column, model)
    alone = rng.random() < 0.4
    partners = [] if alone else rng.sample([r for r in ROWS if r not in NOT_PARTNERS and r != row],
                                           rng.randint(1, 3))
    if model.multi:
        partners = [p for p in partners if p not in OBJECTIVE_KINDS and p != "lazy"]
    for p in partners:
        spec, value, tol, _ = optimal_block(rng, p)
        join(model, spec)
        if planted.status == "optimal":
            if planted.levels is not None:
                planted.levels[0] += value
            else:
                planted.value += value
            planted.tol += tol
    model.sense = model.fixed_sense or rng.choice([1, -1])
    return model, planted, road(rng, model), partners

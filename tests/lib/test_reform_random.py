"""Random small models with one general constraint, SOS constraint or
piecewise-linear objective term over integer variables agree with brute
force enumeration of those variables."""
import itertools
import random

import pytest

from reform_support import OPTIMAL, add, add_sos, call, dbl, model, solve
from pwl_support import pwl_values
from solve_support import INFEASIBLE, INF_OR_UNBD

pytestmark = pytest.mark.answers

SEEDS = range(12)
N = 3  # integer variables x0..x2; column 3 is the resultant where there is one


def norm1(xs):
    return sum(abs(v) for v in xs)


def norminf(xs):
    return max(abs(v) for v in xs)


# kind -> (adder, arguments after the name, the resultant's value as a function of x, whether binary)
FUNCTIONS = {
    "max": ("VDLaddgenconstrMax", (N, N, list(range(N)), -1.5), lambda xs: max(*xs, -1.5), False),
    "min": ("VDLaddgenconstrMin", (N, N, list(range(N)), 1e100), lambda xs: min(xs), False),
    "abs": ("VDLaddgenconstrAbs", (N, 1), lambda xs: abs(xs[1]), False),
    "norm1": ("VDLaddgenconstrNorm", (N, N, list(range(N)), 1.0), norm1, False),
    "norminf": ("VDLaddgenconstrNorm", (N, N, list(range(N)), 1e100), norminf, False),
    "and": ("VDLaddgenconstrAnd", (N, N, list(range(N))), lambda xs: float(all(xs)), True),
    "or": ("VDLaddgenconstrOr", (N, N, list(range(N))), lambda xs: float(any(xs)), True),
}


def random_box(rng, binary):
    if binary:
        return [0] * N, [1] * N
    lb = [rng.randint(-3, 1) for _ in range(N)]
    return lb, [lo + rng.randint(0, 4) for lo in lb]


def coefficients(rng, count):
    return [rng.randint(-4, 4) for _ in range(count)]


def expect(m, best):
    """The solve's outcome against the enumerated optimum (None: infeasible)."""
    status = solve(m)
    if best is None:
        assert status in (INFEASIBLE, INF_OR_UNBD)
    else:
        assert status == OPTIMAL and dbl(m, "ObjVal") == pytest.approx(best, abs=1e-5)


@pytest.mark.parametrize("seed", SEEDS)
@pytest.mark.parametrize("kind", sorted(FUNCTIONS))
def test_function_constraints(env, kind, seed):
    rng = random.Random(f"{kind}-{seed}")
    fn, args, value, binary = FUNCTIONS[kind]
    lb, ub = random_box(rng, binary)
    r_lb, r_ub = (0, 1) if binary else (rng.choice([-20, -1]), rng.choice([20, 2]))
    obj = coefficients(rng, N + 1)
    row = coefficients(rng, N + 1)
    rhs = rng.randint(-3, 6)
    sense = rng.choice([1, -1])
    m = model(env, obj, lb + [r_lb], ub + [r_ub], b"B" * (N + 1) if binary else b"I" * N + b"C",
              [(dict(enumerate(row)), "<", rhs)], sense)
    add(m, fn, *args)
    best = None
    for xs in itertools.product(*(range(lo, hi + 1) for lo, hi in zip(lb, ub))):
        r = value(xs)
        point = list(xs) + [r]
        if not r_lb <= r <= r_ub or sum(a * v for a, v in zip(row, point)) > rhs:
            continue
        cost = sum(c * v for c, v in zip(obj, point))
        best = cost if best is None else (min if sense == 1 else max)(best, cost)
    expect(m, best)


@pytest.mark.parametrize("seed", SEEDS)
def test_indicator(env, seed):
    rng = random.Random(f"indicator-{seed}")
    lb, ub = random_box(rng, False)
    obj = coefficients(rng, N + 1)
    row, rhs = coefficients(rng, N + 1), rng.randint(-3, 3)  # the row may hold z itself
    con_sense, binval, sense = rng.choice("<>="), rng.randint(0, 1), rng.choice([1, -1])
    m = model(env, obj, lb + [0], ub + [1], b"IIIB", [], sense)
    add(m, "VDLaddgenconstrIndicator", N, binval, N + 1, list(range(N + 1)), [float(a) for a in row],
        con_sense.encode(), float(rhs))
    holds = {"<": lambda a: a <= rhs, ">": lambda a: a >= rhs, "=": lambda a: a == rhs}[con_sense]
    best = None
    for point in itertools.product(*(range(lo, hi + 1) for lo, hi in zip(lb + [0], ub + [1]))):
        if point[N] == binval and not holds(sum(a * v for a, v in zip(row, point))):
            continue
        cost = sum(c * v for c, v in zip(obj, point))
        best = cost if best is None else (min if sense == 1 else max)(best, cost)
    expect(m, best)


@pytest.mark.parametrize("seed", SEEDS)
@pytest.mark.parametrize("sostype", [1, 2])
def test_sos(env, sostype, seed):
    rng = random.Random(f"sos{sostype}-{seed}")
    n = 4
    lb = [rng.randint(-2, 0) for _ in range(n)]
    ub = [rng.randint(0, 3) for _ in range(n)]
    weights = rng.sample(range(1, 10), n)
    obj = coefficients(rng, n)
    m = model(env, obj, lb, ub, b"I" * n, [], rng.choice([1, -1]))
    add_sos(m, sostype, range(n), weights)
    sense = call(m, "VDLgetintattr", m, b"ModelSense")
    order = sorted(range(n), key=lambda j: weights[j])
    best = None
    for xs in itertools.product(*(range(lo, hi + 1) for lo, hi in zip(lb, ub))):
        nonzero = sorted(order.index(j) for j in range(n) if xs[j] != 0)
        if len(nonzero) > sostype or (len(nonzero) == 2 and nonzero[1] - nonzero[0] != 1):
            continue
        cost = sum(c * v for c, v in zip(obj, xs))
        best = cost if best is None else (min if sense == 1 else max)(best, cost)
    expect(m, best)


@pytest.mark.parametrize("seed", range(24))
@pytest.mark.parametrize("vtype", ["I", "C"])
def test_piecewise_linear_objective(env, vtype, seed):
    rng = random.Random(f"pwl-{vtype}-{seed}")
    xs = sorted(rng.choice([-4, -2, -1, 0, 0.5, 1, 1, 2, 3]) for _ in range(rng.randint(2, 5)))
    ys = [float(rng.randint(-4, 4)) for _ in xs]
    lo = rng.randint(-6, 0)
    hi = lo + rng.randint(0, 8)
    c, sense = rng.randint(-2, 2), rng.choice([1, -1])
    m = model(env, [float(c)], [lo], [hi], vtype.encode(), [], sense)
    call(m, "VDLsetpwlobj", m, 0, len(xs), [float(v) for v in xs], ys)
    call(m, "VDLupdatemodel", m)
    # a continuous optimum lies at a bound or a breakpoint
    candidates = range(lo, hi + 1) if vtype == "I" else [lo, hi] + [x for x in xs if lo <= x <= hi]
    pick = min if sense == 1 else max
    # the term replaces the coefficient c
    best = pick(pick(pwl_values(xs, ys, x)) for x in candidates)
    expect(m, best)

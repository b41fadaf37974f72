"""What a re-solve after one change costs through vordalpy, against HiGHS's
own Python package doing the same on an instance it keeps.

For each model: solve it cold, make one change (an LP: the upper bound of the
variable with the largest value moved to 90% of that value; a MIP: the cost
of that variable raised by 10%), solve again.  vordalpy runs
`Model.optimize()` twice on one model; highspy runs `Highs.run()` twice on one
instance with the change passed by `changeColBounds` / `changeColCost`.  Both
are silent with default settings and read the same file.  The re-solve is
timed and its simplex iterations counted; the cold solve is shown for
reference.  A change that leaves no feasible point (shell) times the re-solve
that proves it.

highspy is for benchmarks only (`pip install highspy==1.15.1`, the `bench`
extra).  It ships a
HiGHS compiled separately, whose speed differs from the library vordalpy
uses by several percent on some models.

Runs alternate between the two sides; each time is the least of the
repeats (the machine's load only ever adds to it, and the re-solves take a
millisecond or so), each count the median.  The target is a ratio of at most
1.1 for iterations and for time on every model.

    python bench/resolve.py [repeats]
"""
import pathlib
import statistics
import sys
import time

import highspy

import vordalpy

MODELS = pathlib.Path("/work/shared/data/models")
LPS = ["afiro", "adlittle", "25fv47", "israel", "scrs8", "shell", "stair"]
MIPS = ["p0548"]
REPEATS = int(sys.argv[1]) if len(sys.argv) > 1 else 5
TARGET = 1.1


def change_of(model):
    """(column, 'ub' or 'cost', new value) from vordalpy's cold solution."""
    var = max(model.getVars(), key=lambda v: abs(v.X))
    if model.IsMIP:
        return var.index, "cost", 1.1 * var.Obj if var.Obj else 1.0
    return var.index, "ub", 0.9 * var.X


def ours(path, env):
    with vordalpy.read(str(path), env) as model:
        start = time.perf_counter()
        model.optimize()
        cold = time.perf_counter() - start
        column, kind, value = change_of(model)
        var = model.getVars()[column]
        if kind == "ub":
            var.UB = value
        else:
            var.Obj = value
        start = time.perf_counter()
        model.optimize()
        warm = time.perf_counter() - start
        objective = model.ObjVal if model.SolCount else None  # the change may leave no feasible point
        return cold, warm, model.IterCount, objective, (column, kind, value, var.VarName)


def theirs(path, change):
    column, kind, value, name = change
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    h.readModel(str(path))
    assert h.getLp().col_names_[column] == name, "both sides must read the columns in one order"
    start = time.perf_counter()
    h.run()
    cold = time.perf_counter() - start
    if kind == "ub":
        h.changeColBounds(column, h.getLp().col_lower_[column], value)
    else:
        h.changeColCost(column, value)
    start = time.perf_counter()
    h.run()
    warm = time.perf_counter() - start
    info = h.getInfo()
    optimal = h.getModelStatus() == highspy.HighsModelStatus.kOptimal
    return cold, warm, max(0, info.simplex_iteration_count), info.objective_function_value if optimal else None


def main():
    env = vordalpy.Env(params={"OutputFlag": 0})
    print(f"{'model (ms)':10} {'cold ours':>10} {'cold HiGHS':>10} {'re ours':>9} {'re HiGHS':>9} "
          f"{'it ours':>8} {'it HiGHS':>8} {'time':>6} {'iter':>6}")
    worst = 0.0
    for name in LPS + MIPS:
        path = MODELS / f"{name}.mps"
        mine, other = [], []
        for _ in range(REPEATS):
            mine.append(ours(path, env))
            other.append(theirs(path, mine[-1][4]))
        med = lambda runs, k: (statistics.median if k == 2 else min)(r[k] for r in runs)  # noqa: E731
        a, b = mine[0][3], other[0][3]
        assert (a is None) == (b is None), "both sides agree on feasibility"
        assert a is None or abs(a - b) <= 1e-6 * max(1.0, abs(b)), "both sides reach one optimum"
        time_ratio = med(mine, 1) / med(other, 1)
        iter_ratio = med(mine, 2) / max(med(other, 2), 1)
        worst = max(worst, time_ratio, iter_ratio)
        ms = lambda runs, k: 1000 * med(runs, k)  # noqa: E731
        print(f"{name:10} {ms(mine, 0):10.3f} {ms(other, 0):10.3f} {ms(mine, 1):9.3f} {ms(other, 1):9.3f} "
              f"{med(mine, 2):8.0f} {med(other, 2):8.0f} {time_ratio:6.2f} {iter_ratio:6.2f}")
    env.dispose()
    print(f"worst ratio {worst:.2f} (target <= {TARGET})")


if __name__ == "__main__":
    main()

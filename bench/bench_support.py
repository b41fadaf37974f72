"""Helpers of the benchmarks: handles of the module's Var outside any model
(the operators and the expressions never read the model), and the time of
one optimize()."""
import vordalpy


def make_vars(n):
    return [vordalpy.Var(None, i) for i in range(n)]


def timed_optimize(m):
    """Seconds that m.optimize() takes (the model updated first, so that its
    building is not timed) and the status it ends with; disposes of m."""
    import time
    m.update()
    start = time.perf_counter()
    m.optimize()
    spent = time.perf_counter() - start
    status = m.Status
    m.dispose()
    return spent, status

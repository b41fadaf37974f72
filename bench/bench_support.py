"""Variables for the benchmarks: handles of the module's Var outside any
model; the operators and the expressions never read the model."""
import vordalpy


def make_vars(n):
    return [vordalpy.Var(None, i) for i in range(n)]

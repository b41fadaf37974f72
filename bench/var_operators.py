"""The operators of Var, which run as Python methods, against the native
calls their bodies make and against the same operator on a native LinExpr.
The difference is the cost of the Python method frame.

The last rows sum 1 000 000 products c*x with quicksum, built by the Var
operator and by the LinExpr constructor directly."""
import statistics
import timeit

from vordalpy import LinExpr, TempConstr, quicksum

from bench_support import make_vars

CALLS = 200_000
TERMS = 1_000_000
RUNS = 5


def per_call(statement, namespace):
    times = timeit.repeat(statement, globals=namespace, number=CALLS, repeat=RUNS)
    return statistics.median(times) / CALLS


def main():
    x, y = make_vars(2)
    namespace = {"x": x, "y": y, "e": LinExpr(x), "LinExpr": LinExpr, "TempConstr": TempConstr}
    pairs = [
        # (Var operator, its body's native call, the operator on a LinExpr)
        ("2 * x", "LinExpr(2.0, x)", "2 * e"),
        ("x * 2", "LinExpr(2.0, x)", "e * 2"),
        ("x + y", "LinExpr(x).__iadd__(y)", "e + y"),
        ("x - y", "LinExpr(x).__isub__(y)", "e - y"),
        ("3 - x", "3 - LinExpr(x)", "3 - e"),
        ("-x", "LinExpr(x).__imul__(-1)", "-e"),
        ("x * y", "LinExpr(x).__imul__(y)", "e * y"),
        ("x / 2", "LinExpr(x).__imul__(0.5)", "e / 2"),
        ("x <= 4", "TempConstr(LinExpr(x), '<', 4)", "e <= 4"),
        ("2 * x + 3 * y", "LinExpr([2.0, 3.0], [x, y])", "2 * e + 3 * y"),
    ]
    print(f"ns per call, median of {RUNS} runs of {CALLS}")
    print(f"  {'Var operator':<16} {'ns':>6}   {'native body':<32} {'ns':>6}   {'on a LinExpr':<14} {'ns':>6}")
    for operator_form, body, on_expr in pairs:
        a, b, c = (per_call(s, namespace) * 1e9 for s in (operator_form, body, on_expr))
        print(f"  {operator_form:<16} {a:6.0f}   {body:<32} {b:6.0f}   {on_expr:<14} {c:6.0f}")

    vs = make_vars(TERMS)
    forms = [
        ("quicksum(2.0 * v for v)", lambda: quicksum(2.0 * v for v in vs)),
        ("quicksum(LinExpr(2.0, v) for v)", lambda: quicksum(LinExpr(2.0, v) for v in vs)),
    ]
    print(f"{TERMS} products summed, median of 3 runs")
    for name, build in forms:
        seconds = statistics.median(timeit.repeat(lambda: build().size(), number=1, repeat=3))
        print(f"  {name:<32} {seconds * 1000:8.1f} ms ({seconds / TERMS * 1e9:5.0f} ns/term)")


if __name__ == "__main__":
    main()

"""User callbacks during a solve: progress queries, incumbents in every
shape of request, heuristic solutions handed in, the where tests of the
callback methods, the actions the engine refuses, and failures of the
user's function."""
import sys

import pytest

import vordalpy
from optimize_support import KNAPSACK, LP, MODELS, VDL, make  # noqa: F401

CB = VDL.Callback


def solve(model, on_event):
    """Solves with on_event(model, where) as the callback; returns the
    results it appended to."""
    results = []
    model.optimize(lambda m, where: on_event(m, where, results))
    return results


def test_incumbents_recorded_in_every_shape(make):
    m = make.read(MODELS / "lseu.mps")
    x = m.getVars()
    obj = m.getAttr("Obj", x)
    by_key = {("v", j): v for j, v in enumerate(x)}

    def on_event(model, where, found):
        if where != CB.MIPSOL:
            return
        values = model.cbGetSolution(x)
        assert model.cbGetSolution(tuple(x)) == values
        assert model.cbGetSolution(x[3]) == values[3]
        keyed = model.cbGetSolution(by_key)
        assert isinstance(keyed, vordalpy.tupledict) and list(keyed) == list(by_key)
        assert list(keyed.values()) == values
        assert model.cbGetSolution([]) == [] and model.cbGetSolution({}) == vordalpy.tupledict()
        found.append((model.cbGet(CB.MIPSOL_OBJ), values, model.cbGet(CB.MIPSOL_SOLCNT)))

    # SCIP, which solves a MIP with a callback, shows every new solution,
    # improving or not; the pool keeps the best of them.
    solutions = solve(m, on_event)
    assert solutions and m.SolCount <= len(solutions)
    for objective, values, _ in solutions:
        assert objective == pytest.approx(sum(c * v for c, v in zip(obj, values)), abs=1e-6)
    counts = [count for _, _, count in solutions]
    assert counts[0] == 1 and all(0 <= b - a <= 1 for a, b in zip(counts, counts[1:]))
    assert min(objective for objective, _, _ in solutions) == pytest.approx(m.ObjVal, abs=1e-6)


def attempt(call):
    """A call's result, or (exception type, errno, text) when it raised:
    exceptions inside a callback never reach the test."""
    try:
        return call()
    except Exception as e:  # noqa: BLE001  (every kind is recorded)
        return (type(e).__name__, getattr(e, "errno", None), str(e))


def test_progress_queries(make):
    m = make.lp(KNAPSACK)
    m.Params.Presolve = 0
    m.Params.OutputFlag = 1
    m.Params.LogToConsole = 0

    def on_event(model, where, seen):
        if where == CB.MESSAGE:
            seen.append(("message", model.cbGet(CB.MSG_STRING)))
        elif where == CB.MIP:
            seen.append(("runtime", model.cbGet(CB.RUNTIME)))
            seen.append(("vector", attempt(lambda: model.cbGet(CB.MIPSOL_SOL))))
            seen.append(("other event", attempt(lambda: model.cbGet(CB.MIPSOL_OBJ))))
            seen.append(("not a code", attempt(lambda: model.cbGet("MIP_NODCNT"))))

    seen = dict(solve(m, on_event))
    assert type(seen["message"]) is str and type(seen["runtime"]) is float
    assert seen["vector"] == ("VordalError", 0, "Array data requested from cbGet()")
    assert seen["other event"][:2] == ("VordalError", VDL.ERROR_INVALID_ARGUMENT)
    assert seen["other event"][2] == "Callback error"
    assert seen["not a code"] == ("TypeError", None, "an integer is required")


def test_where_tests_of_the_callback_methods(make):
    m = make.lp(KNAPSACK)
    m.Params.OutputFlag = 1
    m.Params.LogToConsole = 0
    x = m.getVars()
    row = vordalpy.LinExpr([1.0, 1.0], x[:2]) <= 1
    mip = "where != VDL.Callback.MIP, VDL.Callback.MIPNODE, or VDL.Callback.MIPSOL"
    calls = {
        "cbGetSolution": (lambda model: model.cbGetSolution(x), "where != VDL.Callback.MIPSOL"),
        "cbGetNodeRel": (lambda model: model.cbGetNodeRel(x), "where != VDL.Callback.MIPNODE"),
        "cbSetSolution": (lambda model: model.cbSetSolution(x[0], 1.0), mip),
        "cbUseSolution": (lambda model: model.cbUseSolution(), mip),
        "cbCut": (lambda model: model.cbCut(row), "where != VDL.Callback.MIPNODE"),
        "cbLazy": (lambda model: model.cbLazy(row), "where != VDL.Callback.MIPNODE or VDL.Callback.MIPSOL"),
    }

    def on_event(model, where, outcome):
        if where == CB.MESSAGE and "cbCut" not in outcome:
            outcome.update((name, attempt(lambda: call(model))) for name, (call, _) in calls.items())
        if where == CB.MIPSOL:
            outcome["cbCut in MIPSOL"] = attempt(lambda: model.cbCut(row))

    outcome = {}
    m.optimize(lambda model, where: on_event(model, where, outcome))
    expected = {name: ("VordalError", VDL.ERROR_CALLBACK, text) for name, (_, text) in calls.items()}
    expected["cbCut in MIPSOL"] = expected["cbCut"]
    assert outcome == expected


def test_actions_the_engine_refuses(make):
    """SCIP, which solves a MIP with a callback, moves past presolve only,
    and no multi-objective pass runs: the where tests pass, the library
    refuses, the methods raise its code and the solve goes on."""
    m = make.lp(KNAPSACK)
    calls = (lambda model: model.cbProceed(), lambda model: model.cbStopOneMultiObj(0))

    def on_event(model, where, codes):
        if where == CB.MIPSOL and not codes:
            codes.extend(attempt(lambda: call(model)) for call in calls)

    codes = solve(m, on_event)
    assert codes == [("VordalError", VDL.ERROR_NOT_SUPPORTED,
                      "Requests to proceed to the next phase (outside presolve) from a callback are not supported by this solve"),
                     ("VordalError", VDL.ERROR_INVALID_ARGUMENT, "No multi-objective optimization is running")]
    assert m.Status == VDL.OPTIMAL


def test_cut_and_lazy_rows_are_checked_first(make):
    m = make.lp(KNAPSACK)
    other = make.lp(KNAPSACK)
    a = m.getVars()[0]
    foreign = other.getVars()[0]
    calls = (lambda model: model.cbLazy(vordalpy.LinExpr([1.0, 1.0], [a, foreign]) <= 1),
             lambda model: model.cbLazy(vordalpy.QuadExpr(), "<", 1),
             lambda model: model.cbLazy(vordalpy.LinExpr([1.0], [a]), None, 1))

    def on_event(model, where, outcome):
        if where == CB.MIPSOL and not outcome:
            outcome.extend(attempt(lambda: call(model)) for call in calls)

    outcome = solve(m, on_event)
    assert outcome[0] == ("VordalError", 0, "Variable not in model")
    assert outcome[1] == ("TypeError", None, "Cannot convert QuadExpr to LinExpr")
    assert outcome[2][0] == "TypeError"  # no sense


def test_heuristic_solutions_handed_in(make):
    m = make.lp(KNAPSACK)
    m.Params.Presolve = 0
    x = m.getVars()
    keys = {"a": x[0], "b": x[1], "c": x[2]}

    def on_event(model, where, results):
        if where != CB.MIP or results:
            return
        model.cbSetSolution(x, [1.0, 1.0, 1.0])  # infeasible
        results.append(model.cbUseSolution())
        model.cbSetSolution(keys, {"a": 0.0, "b": 0.0, "c": 0.0})
        model.cbSetSolution(x[0], 5.0)
        model.cbSetSolution(x[0], 1.0)  # the later value counts
        model.cbSetSolution(x[1], 1.0)
        assert model._callback._setsol == [1.0, 1.0, 0.0]
        results.append(model.cbUseSolution())
        results.append(model.cbUseSolution())  # nothing pending

    results = solve(m, on_event)
    assert results == [VDL.INFINITY, pytest.approx(9.0), None]
    assert m.ObjVal == pytest.approx(9.0)


U = VDL.UNDEFINED


@pytest.mark.parametrize("values, keyed, error, pending", [
    ([1.0, 0.0], False, "IndexError", [1.0, 0.0, U]),  # a value short: those before it stay set
    ({"a": 1.0, "c": 0.0}, True, "KeyError", [1.0, U, U]),
    ([1.0, 1.0, 0.0, 7.0], False, None, [1.0, 1.0, 0.0]),  # values past the variables are not read
], ids=["list short", "dict without a key", "list long"])
def test_heuristic_values_set_one_by_one(make, values, keyed, error, pending):
    m = make.lp(KNAPSACK)
    m.Params.Presolve = 0
    x = m.getVars()
    variables = dict(zip("abc", x)) if keyed else x

    def on_event(model, where, results):
        if where == CB.MIP and not results:
            outcome = attempt(lambda: model.cbSetSolution(variables, values))
            results.append((outcome and outcome[0], list(model._callback._setsol)))

    assert solve(m, on_event) == [(error, pending)]
    assert m.ObjVal == pytest.approx(9.0)


def test_pending_solution_submitted_when_the_callback_returns(make):
    m = make.lp(KNAPSACK)
    m.Params.Presolve = 0
    x = m.getVars()

    def on_event(model, where, results):
        if where == CB.MIP and not results:
            model.cbSetSolution(x, [1.0, 1.0, 0.0])
            results.append(model._callback)

    state = solve(m, on_event)[0]
    real = vordalpy.CallbackClass._solnow
    assert state._setsol is None and m.ObjVal == pytest.approx(9.0)
    # A pending entry that is no number: TypeError, nothing submitted.
    state._setsol = [1.0, "one", 0.0]
    with pytest.raises(TypeError):
        real(state)
    assert state._setsol == [1.0, "one", 0.0]


@pytest.fixture
def unraisable(monkeypatch):
    """Collects what the callback entry point reports instead of raising."""
    reports = []
    monkeypatch.setattr(sys, "unraisablehook", lambda info: reports.append(info))
    monkeypatch.setattr(sys, "excepthook", lambda *exc: None)
    for name in ("last_type", "last_value", "last_traceback", "last_exc"):
        monkeypatch.delattr(sys, name, raising=False)  # set by the report
    return reports


def test_failing_callback_is_reported_and_the_solve_goes_on(make, unraisable):
    m = make.lp(KNAPSACK)
    m.Params.Presolve = 0
    x = m.getVars()
    events = []

    def callback(model, where):
        events.append(where)
        if where == CB.MIP:
            model.cbSetSolution(x, [1.0, 1.0, 0.0])
            raise ValueError("from the callback")

    m.optimize(callback)
    assert m.Status == VDL.OPTIMAL and len(events) > 1
    assert unraisable and all(isinstance(r.exc_value, ValueError) for r in unraisable)
    assert unraisable[0].object == "vordalpy.callbackstub"
    assert sys.last_value is unraisable[-1].exc_value  # printed as an uncaught exception first
    assert m._callback._model is None


def test_callback_data_of_a_finished_solve_is_refused(make):
    m = make.lp(LP)
    m.Params.OutputFlag = 1
    m.Params.LogToConsole = 0
    m.optimize(lambda model, where: None)
    with pytest.raises(vordalpy.VordalError):
        m.cbGet(CB.RUNTIME)
    m.optimize()
    with pytest.raises(vordalpy.VordalError):
        m.cbGet(CB.RUNTIME)  # no callback state at all: the library gets no callback data


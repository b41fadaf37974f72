"""Callbacks on both roads: a MIP with a callback goes to SCIP, whose search
shows candidates (MIPSOL) and node relaxations (MIPNODE) and takes lazy rows
and cuts; when SCIP cannot be loaded HiGHS adds the lazy rows by solving
again.  Also the events and queries of each road, multi-objective levels
and callback data refused once its solve is over."""
import random

import pytest

import vordalpy
from callback_support import CB, held_karp, on_highs_road, solve_pair, solve_tsp
from optimize_support import LP, VDL, make  # noqa: F401


@pytest.fixture(scope="module")
def tour_length():
    return held_karp(12, seed=2)


def test_tsp_with_lazy_subtour_rows_on_scip(tour_length):
    objective, status, rows, tour, _, pool = solve_tsp(12, seed=2)
    assert (status, objective, len(tour)) == (VDL.OPTIMAL, tour_length, 12)
    assert pool and set(pool) == {12}  # every pooled solution is a tour
    assert rows > 0


def test_tsp_with_lazy_subtour_rows_on_highs_when_scip_is_missing(tour_length):
    (objective, status, rows, tour, _, pool), log = on_highs_road("solve_tsp(12, seed=2, output=1)")
    assert (status, objective, len(tour)) == (VDL.OPTIMAL, tour_length, 12)
    # Every pooled solution is a tour: HiGHS's last round also found
    # incumbents that its rows cut off.
    assert pool and set(pool) == {12}
    assert "Engine: HiGHS (MIP with a callback or lazy constraints; SCIP cannot be loaded" in log
    rounds = int(log.split("Lazy constraints: ")[1].split()[0])
    assert rows > 0 and rounds > 1


def test_highs_logs_its_first_lazy_round_whole_and_each_later_round_in_one_line():
    (objective, status, _, _, _, _), log = on_highs_road("solve_tsp(12, seed=3, output=1)")
    assert (status, objective) == (VDL.OPTIMAL, held_karp(12, seed=3))
    rounds = int(log.split("Lazy constraints: ")[1].split()[0])
    assert rounds >= 5
    assert log.count("Solving MIP model with:") == 1
    lines = [line for line in log.splitlines() if line.startswith("Lazy rows round ")]
    assert [line.split(" (")[0] for line in lines] == [f"Lazy rows round {k}" for k in range(2, rounds + 1)]
    assert lines[-1].endswith(f"Optimal, objective {objective:g}")


@pytest.mark.parametrize("road", ["scip", "highs"])
def test_a_stopped_solve_reports_no_solution_its_lazy_rows_cut_off(road):
    # On HiGHS the interrupted round holds incumbents the rows handed in cut
    # off; the best one they accept (here none) is reported instead.
    call = "solve_tsp(20, stop_after=3)"
    objective, status, rows, tour, _, pool = eval(call) if road == "scip" else on_highs_road(call)[0]
    assert status == VDL.INTERRUPTED and rows >= 3
    assert (objective, tour) == (None, []) or len(tour) == 20
    assert set(pool) <= {20}


@pytest.mark.parametrize("road", ["scip", "highs"])
def test_lazy_row_for_a_solution_found_by_presolve(road):
    # The only candidate is found before any search: its lazy row still
    # cuts it off.
    objective, status, shown = solve_pair() if road == "scip" else on_highs_road("solve_pair()")[0]
    assert (status, objective) == (VDL.OPTIMAL, 1.0) and shown >= 1


def knapsack(make, n=30, seed=3):
    """Two knapsack rows over n binaries, maximised: fractional node
    relaxations for cover cuts.  Returns the model, its variables and its
    rows as (weights, capacity)."""
    rnd = random.Random(seed)
    weights = [[rnd.randint(10, 60) for _ in range(n)] for _ in range(2)]
    profit = [w + rnd.randint(-5, 15) for w in weights[0]]
    rows = [(w, sum(w) // 3) for w in weights]
    m = vordalpy.Model("knapsack", make.env)
    make.made.append(m)
    x = m.addVars(n, vtype="B", obj=profit)
    m.ModelSense = VDL.MAXIMIZE
    for w, cap in rows:
        m.addConstr(vordalpy.quicksum(w[i] * x[i] for i in range(n)) <= cap)
    return m, [x[i] for i in range(n)], rows, profit


def cover_cut(model, x, rows, rel):
    """The minimal cover of the heaviest items by relaxation value, when
    the relaxation violates its cover inequality."""
    for w, cap in rows:
        cover, weight = [], 0
        for i in sorted(range(len(x)), key=lambda i: -rel[i]):
            cover.append(i)
            weight += w[i]
            if weight > cap:
                break
        if weight > cap and sum(rel[i] for i in cover) > len(cover) - 1 + 1e-6:
            model.cbCut(vordalpy.quicksum(x[i] for i in cover) <= len(cover) - 1)
            return True
    return False


def test_cover_cuts_at_nodes_keep_the_optimum(make):
    plain, *_ = knapsack(make)
    plain.optimize()
    m, x, rows, _ = knapsack(make)
    cuts, relaxations = [], []

    def on_event(model, where):
        if where == CB.MIPNODE and model.cbGet(CB.MIPNODE_STATUS) == VDL.OPTIMAL:
            rel = model.cbGetNodeRel(x)
            relaxations.append(rel)
            cuts.append(cover_cut(model, x, rows, rel))

    m.optimize(on_event)
    assert m.Status == VDL.OPTIMAL and m.ObjVal == pytest.approx(plain.ObjVal)
    assert any(cuts)
    # Every node relaxation satisfies the model's rows and bounds.
    for rel in relaxations:
        assert all(-1e-6 <= v <= 1 + 1e-6 for v in rel)
        for w, cap in rows:
            assert sum(wi * v for wi, v in zip(w, rel)) <= cap + 1e-6


def test_objective_values_in_the_models_sense_and_scale(make):
    m, x, rows, profit = knapsack(make)
    seen = {}

    def on_event(model, where):
        if where == CB.SIMPLEX and "root" not in seen:
            seen["root"] = model.cbGet(CB.SPX_OBJVAL)
        if where == CB.MIPSOL:
            values = model.cbGetSolution(x)
            seen.setdefault("incumbents", []).append(
                (model.cbGet(CB.MIPSOL_OBJ), sum(p * v for p, v in zip(profit, values))))
        if where == CB.MIPNODE:
            seen.setdefault("bounds", []).append(model.cbGet(CB.MIPNODE_OBJBND))
        if where == CB.MIP:
            seen.setdefault("bounds", []).append(model.cbGet(CB.MIP_OBJBND))

    m.optimize(on_event)
    assert m.ObjVal <= seen["root"] + 1e-6 <= sum(profit)
    for reported, recomputed in seen["incumbents"]:
        assert reported == pytest.approx(recomputed)
    assert all(bound >= m.ObjVal - 1e-6 for bound in seen["bounds"])


def test_mip_start_reaches_scip(make):
    plain, x, *_ = knapsack(make)
    plain.optimize()
    best = [v.X for v in x]

    def incumbents(start):
        m, y, *_ = knapsack(make)
        if start:
            for v, value in zip(y, best):
                v.Start = value
        found = []
        m.optimize(lambda model, where: found.append(model.cbGet(CB.MIPSOL_OBJ)) if where == CB.MIPSOL else None)
        return found

    def first_optimum(found):
        return next(k for k, objective in enumerate(found) if objective == pytest.approx(plain.ObjVal))

    # The start is the optimum: SCIP checks it before its search.
    assert first_optimum(incumbents(True)) < first_optimum(incumbents(False))


def test_a_solution_is_shown_once_where_solving_its_continuous_part_again_keeps_it(make):
    # A convex MIQP: once SCIP is done, its continuous part is solved again
    # with the integers fixed, which leaves y = x - 1 = 1 as SCIP had it.
    m = vordalpy.Model("miqp", make.env)
    make.made.append(m)
    x = m.addVar(ub=3, vtype=VDL.INTEGER)
    y = m.addVar()
    w = m.addVar(lb=-5, ub=5, vtype=VDL.INTEGER)
    m.addConstr(y >= x - 1)
    m.addConstr(x + w <= 4)
    m.setObjective((x - 2.3) * (x - 2.3) + y + (w - 0.4) * (w - 0.4))
    m.Params.LazyConstraints = 1
    shown = []
    m.optimize(lambda model, where: shown.append(tuple(model.cbGetSolution([x, y, w])))
               if where == CB.MIPSOL else None)
    assert (m.Status, m.ObjVal) == (VDL.OPTIMAL, pytest.approx(1.25))
    assert shown[-1] == (2, 1, 0) and len(set(shown)) == len(shown)


def test_a_lazy_row_handed_in_once_binds_the_point_whose_continuous_part_is_solved_again(make):
    # SCIP's optimum has y = 0 once the callback hands in y <= 1; the solve
    # of the continuous part after the search knows no lazy rows and moved
    # y to 3.86, which the callback, having handed its row in, let through.
    m = vordalpy.Model("lazy once", make.env)
    make.made.append(m)
    z = m.addVar(ub=3, vtype=VDL.INTEGER)
    y = m.addVar(ub=10)
    w = m.addVar(lb=-10, ub=10)
    t = m.addVar(ub=1000)
    m.addQConstr(w * w - 6 * w + 9 <= t)
    m.addQConstr(y * y <= 100)
    m.addConstr(w + z >= 0)
    m.setObjective(t + z)
    m.Params.LazyConstraints = 1
    handed_in = []

    def once(model, where):
        if where == CB.MIPSOL and model.cbGetSolution(y) > 1 + 1e-6 and not handed_in:
            handed_in.append(True)
            model.cbLazy(y <= 1)

    m.optimize(once)
    assert m.Status == VDL.OPTIMAL and m.ObjVal == pytest.approx(0, abs=1e-6) and y.X <= 1 + 1e-6


def test_proceeding_ends_presolve(make):
    def presolve_rounds(proceed):
        m, *_ = knapsack(make, n=60)
        rounds = []

        def on_event(model, where):
            if where == CB.PRESOLVE:
                rounds.append(model.cbGet(CB.PRE_COLDEL))
                if proceed:
                    model.cbProceed()

        m.optimize(on_event)
        return len(rounds), m.ObjVal

    (full, objective), (cut_short, same) = presolve_rounds(False), presolve_rounds(True)
    assert cut_short < full and same == pytest.approx(objective)


def test_stopping_one_level_of_a_hierarchical_solve(make):
    m, x, rows, profit = knapsack(make)
    m.setObjectiveN(vordalpy.LinExpr(profit, x), 0, priority=2)
    m.setObjectiveN(vordalpy.LinExpr([1.0] * len(x), x), 1, priority=1)
    outcome = {"levels": []}

    def on_event(model, where):
        if where == CB.MIPSOL and not outcome["levels"] and "stop" not in outcome:
            outcome["wrong level"] = pytest.raises(vordalpy.VordalError, model.cbStopOneMultiObj, 1).value
            outcome["stop"] = model.cbStopOneMultiObj(0)
        if where == CB.MULTIOBJ:
            outcome["levels"].append((model.cbGet(CB.MULTIOBJ_OBJCNT), model.cbGetSolution(x)))

    m.optimize(on_event)
    assert outcome["wrong level"].errno == VDL.ERROR_INVALID_ARGUMENT
    assert outcome["wrong level"].message == "Objective 1 is not being optimized"
    assert [count for count, _ in outcome["levels"]] == [1, 2]
    assert m.Status == VDL.OPTIMAL
    # The second level kept the first one's stopped value and improved its own.
    first, second = (sol for _, sol in outcome["levels"])
    assert sum(p * v for p, v in zip(profit, second)) >= sum(p * v for p, v in zip(profit, first)) - 1e-6
    assert sum(second) >= sum(first) - 1e-6


def test_lazy_constraints_refused_in_a_multi_objective_solve(make):
    # HiGHS's hierarchical solve takes no lazy rows: solving without the
    # callback's rows would report a wrong optimum.
    m, x, _, profit = knapsack(make)
    m.setObjectiveN(vordalpy.LinExpr([1.0] * len(x), x), 1, priority=-1)
    m.Params.LazyConstraints = 1
    with pytest.raises(vordalpy.VordalError) as info:
        m.optimize(lambda model, where: None)
    assert info.value.errno == VDL.ERROR_NOT_SUPPORTED
    assert info.value.message == "Lazy constraints (LazyConstraints=1) are not taken in a multi-objective solve"
    m.optimize()  # without a callback nothing can hand rows in
    assert m.Status == VDL.OPTIMAL


# What cbGet answers in each event of each road: every what code of the
# event (and RUNTIME, WORK) is answered or refused with "Callback error";
# vector items are refused by cbGet itself.
WHATS = {
    CB.PRESOLVE: ["PRE_COLDEL", "PRE_ROWDEL", "PRE_SENCHG", "PRE_BNDCHG", "PRE_COECHG"],
    CB.SIMPLEX: ["SPX_ITRCNT", "SPX_OBJVAL", "SPX_PRIMINF", "SPX_DUALINF", "SPX_ISPERT"],
    CB.MIP: ["MIP_OBJBST", "MIP_OBJBND", "MIP_NODCNT", "MIP_SOLCNT", "MIP_CUTCNT", "MIP_NODLFT", "MIP_ITRCNT",
             "MIP_OPENSCENARIOS", "MIP_PHASE"],
    CB.MIPSOL: ["MIPSOL_SOL", "MIPSOL_OBJ", "MIPSOL_OBJBST", "MIPSOL_OBJBND", "MIPSOL_NODCNT", "MIPSOL_SOLCNT",
                "MIPSOL_OPENSCENARIOS", "MIPSOL_PHASE"],
    CB.MIPNODE: ["MIPNODE_STATUS", "MIPNODE_REL", "MIPNODE_OBJBST", "MIPNODE_OBJBND", "MIPNODE_NODCNT",
                 "MIPNODE_SOLCNT", "MIPNODE_BRVAR", "MIPNODE_OPENSCENARIOS", "MIPNODE_PHASE"],
    CB.MESSAGE: ["MSG_STRING"],
    CB.MULTIOBJ: ["MULTIOBJ_OBJCNT", "MULTIOBJ_SOLCNT", "MULTIOBJ_SOL"],
    CB.BARRIER: ["BARRIER_ITRCNT", "BARRIER_PRIMOBJ", "BARRIER_DUALOBJ", "BARRIER_PRIMINF", "BARRIER_DUALINF",
                 "BARRIER_COMPL"],
}
VECTOR = {"MIPSOL_SOL", "MIPNODE_REL", "MULTIOBJ_SOL"}


def answers(model, where):
    """'value' or 'refused' for each what code of the event."""
    table = {}
    for name in WHATS.get(where, []) + ["RUNTIME", "WORK"]:
        try:
            value = model.cbGet(getattr(CB, name))
        except vordalpy.VordalError as e:
            vector = name in VECTOR and e.message == "Array data requested from cbGet()"
            assert vector or e.message == "Callback error", (name, e.message)
            table[name] = "vector" if vector else "refused"
        else:
            assert type(value) in (int, float, str), name
            table[name] = "value"
    return table


def scip_mip(make):
    return knapsack(make)[0]


def highs_lp(make):
    m = make.lp(LP)
    m.Params.Method = 2  # barrier, then simplex crossover
    m.Params.Presolve = 0
    return m


def highs_levels(make):
    m, x, _, profit = knapsack(make)
    m.setObjectiveN(vordalpy.LinExpr([1.0] * len(x), x), 1, priority=-1)
    return m


ANSWERED = {
    # SCIP: a MIP solved with a callback
    (scip_mip, CB.PRESOLVE): {"PRE_COLDEL", "PRE_ROWDEL"},
    (scip_mip, CB.SIMPLEX): {"SPX_ITRCNT", "SPX_OBJVAL"},
    (scip_mip, CB.MIP): {"MIP_OBJBST", "MIP_OBJBND", "MIP_NODCNT", "MIP_SOLCNT", "MIP_CUTCNT", "MIP_NODLFT",
                         "MIP_ITRCNT"},
    (scip_mip, CB.MIPSOL): {"MIPSOL_OBJ", "MIPSOL_OBJBST", "MIPSOL_OBJBND", "MIPSOL_NODCNT", "MIPSOL_SOLCNT"},
    (scip_mip, CB.MIPNODE): {"MIPNODE_STATUS", "MIPNODE_OBJBST", "MIPNODE_OBJBND", "MIPNODE_NODCNT",
                             "MIPNODE_SOLCNT"},
    (scip_mip, CB.MESSAGE): {"MSG_STRING"},
    # HiGHS: an LP by barrier, and a MIP with two objective levels
    (highs_lp, CB.BARRIER): {"BARRIER_ITRCNT", "BARRIER_PRIMOBJ"},
    (highs_lp, CB.MESSAGE): {"MSG_STRING"},
    (highs_levels, CB.MIP): {"MIP_OBJBST", "MIP_OBJBND", "MIP_NODCNT", "MIP_SOLCNT", "MIP_ITRCNT"},
    (highs_levels, CB.MIPSOL): {"MIPSOL_OBJ", "MIPSOL_OBJBST", "MIPSOL_OBJBND", "MIPSOL_NODCNT", "MIPSOL_SOLCNT"},
    (highs_levels, CB.MULTIOBJ): {"MULTIOBJ_OBJCNT", "MULTIOBJ_SOLCNT"},
}


@pytest.mark.parametrize("road", [scip_mip, highs_lp, highs_levels], ids=lambda r: r.__name__)
def test_events_and_queries_of_each_road(make, road):
    m = road(make)
    m.Params.OutputFlag = 1
    m.Params.LogToConsole = 0
    tables = {}

    def on_event(model, where):
        if where not in tables:
            tables[where] = answers(model, where)

    m.optimize(on_event)
    assert m.Status == VDL.OPTIMAL
    expected = {where for r, where in ANSWERED if r is road}
    assert expected <= set(tables), sorted(tables)
    for where in expected:
        table = tables[where]
        assert {name for name, a in table.items() if a == "value"} == ANSWERED[road, where] | {"RUNTIME"}
        assert {name for name, a in table.items() if a == "vector"} == VECTOR & set(WHATS[where])
    # An LP stays on HiGHS: no MIP events at all.
    if road is highs_lp:
        assert not {CB.MIP, CB.MIPSOL, CB.MIPNODE, CB.PRESOLVE} & set(tables)


MIP_WHERE = "where != VDL.Callback.MIP, VDL.Callback.MIPNODE, or VDL.Callback.MIPSOL"
EVENT_OVER = "Callback data is valid only during the callback event that delivered it"


def test_callback_data_refused_once_the_solve_is_over(make):
    m, x, rows, _ = knapsack(make)
    m.optimize(lambda model, where: None)
    calls = {
        "cbGet": (lambda: m.cbGet(CB.RUNTIME), EVENT_OVER),
        "cbGetSolution": (lambda: m.cbGetSolution(x), "where != VDL.Callback.MIPSOL"),
        "cbGetNodeRel": (lambda: m.cbGetNodeRel(x), "where != VDL.Callback.MIPNODE"),
        "cbSetSolution": (lambda: m.cbSetSolution(x[0], 1.0), MIP_WHERE),
        "cbUseSolution": (lambda: m.cbUseSolution(), MIP_WHERE),
        "cbCut": (lambda: m.cbCut(x[0] + x[1] <= 1), "where != VDL.Callback.MIPNODE"),
        "cbLazy": (lambda: m.cbLazy(x[0] + x[1] <= 1), "where != VDL.Callback.MIPNODE or VDL.Callback.MIPSOL"),
        "cbProceed": (lambda: m.cbProceed(), EVENT_OVER),
        "cbStopOneMultiObj": (lambda: m.cbStopOneMultiObj(0), EVENT_OVER),
    }
    for name, (call, message) in calls.items():
        with pytest.raises(vordalpy.VordalError) as info:
            call()
        assert (name, info.value.errno, info.value.message) == (name, VDL.ERROR_CALLBACK, message)
    assert m._callback._setsol is None
    m.terminate()  # needs no event


NO_EVENT = "Callback data is available only during a callback event"


@pytest.mark.parametrize("history", ["fresh", "after an unrelated error", "solved without a callback"])
def test_callback_data_refused_on_a_model_without_a_callback(make, history):
    # The library says why, whatever the model's last message was.
    m, x, rows, _ = knapsack(make)
    if history == "after an unrelated error":
        assert vordalpy._bridge.VDLgetdblattr(m._cmodel, b"NoSuchAttribute")[0] == VDL.ERROR_UNKNOWN_ATTRIBUTE
    elif history == "solved without a callback":
        m.optimize()
    calls = {
        "cbGet": lambda: m.cbGet(CB.RUNTIME),
        "cbProceed": lambda: m.cbProceed(),
        "cbStopOneMultiObj": lambda: m.cbStopOneMultiObj(0),
    }
    for name, call in calls.items():
        with pytest.raises(vordalpy.VordalError) as info:
            call()
        assert (name, info.value.errno, info.value.message) == (name, VDL.ERROR_CALLBACK, NO_EVENT)

"""Seeded random differential tests (tools/campaign runs the same generators
for long): warm re-solves under random edits against cold solves of copies,
small integer models on both engines, and their presolved models, against
enumeration, and small MIPs with indicators on SCIP, with and without its
presolve, against HiGHS."""
import pytest

import vordalpy
from optimize_support import MODELS
from random_models_support import (enumeration_case, indicator_case, outcome, outcome_or_error, random_wide_edit,
                                   same, warm_resolve_case)
from vordalpy import VDL


@pytest.mark.campaign
@pytest.mark.parametrize("first", range(0, 40, 10))
def test_warm_resolves_agree_with_cold_solves(env, first):
    disagreements = {seed: found for seed in range(first, first + 10) if (found := warm_resolve_case(env, seed))}
    assert disagreements == {}


# Edits to the edges of what HiGHS holds (its infinity, the entries it
# drops), several objectives and quadratic objectives; a solve that fails
# must fail cold too.
@pytest.mark.campaign
@pytest.mark.parametrize("first", range(0, 20, 10))
def test_warm_resolves_under_edits_to_the_edges_agree_with_cold_solves(env, first):
    disagreements = {seed: found for seed in range(first, first + 10)
                     if (found := warm_resolve_case(env, seed, edits=8, edit=random_wide_edit, solve=outcome_or_error))}
    assert disagreements == {}


@pytest.mark.campaign
@pytest.mark.parametrize("engine", ["highs", "scip", "presolve"])
def test_small_integer_models_agree_with_enumeration(env, engine):
    disagreements = {}
    for seed in range(300):
        found, known = enumeration_case(env, seed, engine)
        if not same(found, known):
            disagreements[seed] = (found, known)
    assert disagreements == {}


# Indicators with fractional sides over integer columns: SCIP without its
# presolve once reported worse points optimal on 2% of these seeds.
@pytest.mark.campaign
def test_indicator_models_agree_on_both_engines(env):
    disagreements = {seed: found for seed in range(300) if (found := indicator_case(env, seed))}
    assert disagreements == {}


# Enumeration seeds that once disagreed: HiGHS's MIP presolve calling a model
# with a semi-integer column infeasible, SCIP without presolve calling a model
# with semi-integer columns, abs and norms infeasible (its second opinion,
# with presolve, finds the optimum), an optimum over defined continuous
# columns off by a rounding of the tolerance, a third objective level called
# infeasible after the second was reached within HiGHS's tolerance, and two
# piecewise-linear objective terms whose free epigraph column let HiGHS's
# root cuts (without presolve) cut off the optimum, and presolve() calling a
# model infeasible whose semi-integer column in [-1, 1] was kept from
# aggregation beside an SOS1 set and piecewise-linear objective terms.
@pytest.mark.parametrize("seed, engine", [(27703, "highs"), (8569, "scip"), (14038, "highs"), (33951, "highs"),
                                          (213251, "highs"), (4025614, "presolve")])
def test_enumeration_cases_that_once_disagreed(env, seed, engine):
    found, known = enumeration_case(env, seed, engine)
    assert same(found, known), (found, known)


# Seeds whose warm re-solves once disagreed with cold solves, or crashed HiGHS:
# unbounded models called optimal or infeasible, warm starts after an
# unbounded solve ending "Unknown", a MIP re-solved after a type change.
@pytest.mark.parametrize("seed", [130, 259, 422, 550, 607, 618, 691, 786, 6546, 7050, 7144, 7454, 11700])
def test_warm_resolves_that_once_disagreed(env, seed):
    assert warm_resolve_case(env, seed) == []



# Warm re-solves of published LPs as the largest value is cut to half, again
# and again, until the LP turns infeasible: HiGHS's dual ray then proves it
# without a second solve.  Each outcome must match a cold solve of a copy.
@pytest.mark.parametrize("name", ["afiro", "adlittle", "shell", "scrs8"])
def test_warm_resolves_of_published_lps_cut_to_infeasible(env, name):
    model = vordalpy.read(str(MODELS / f"{name}.mps"), env)
    try:
        warm = outcome(model)
        while warm[0] == VDL.OPTIMAL:
            var = max(model.getVars(), key=lambda v: abs(v.X))
            if var.X > 0:
                var.UB = 0.5 * var.X
            else:
                var.LB = 0.5 * var.X
            warm = outcome(model)
            cold_copy = model.copy()
            try:
                assert same(warm, outcome(cold_copy))
            finally:
                cold_copy.dispose()
    finally:
        model.dispose()
    assert warm[0] == VDL.INFEASIBLE


def test_a_warm_resolve_that_fails_from_the_basis_answers_as_a_cold_solve(env):
    """Rows and bounds near 1e19 (finite to HiGHS): after the first solve
    the instance holds a basis from which HiGHS's dual simplex stops with an
    error; the re-solve answers as a cold solve of a copy does."""
    model = vordalpy.Model("near infinite", env)
    c = [model.addVar(lb=lb, ub=ub) for lb, ub in [(-5, 5), (0, 5), (-5e19, 5), (-5, 10), (-5, 5), (0, 5)]]
    rows = [[0, 0, 0, 2, 1, 0], [0, -3, 0, -3, 0, 0], [2, -3, -1, 4, 0, -3], [1, 1, 1, 1, 1e-10, 1]]
    for coeffs, rhs in zip(rows, [11, 7, 5, -5e19]):
        model.addConstr(vordalpy.quicksum(a * v for a, v in zip(coeffs, c)) <= rhs)
    model.addConstr(vordalpy.quicksum(c) >= -40)
    model.ModelSense = VDL.MAXIMIZE
    model.setObjectiveN(vordalpy.quicksum(a * v for a, v in zip([-1, 2, 1, -1, 1, 2], c)), 0)
    model.setObjectiveN(vordalpy.quicksum(a * v for a, v in zip([1, -1, -2, -1, 1, -1], c)), 1, priority=-1)
    try:
        assert outcome(model) == (VDL.INFEASIBLE, None)
        model.chgCoeff(model.getConstrs()[2], c[4], 3e-9)
        model.update()
        warm = outcome(model)
        cold_copy = model.copy()
        try:
            assert warm == outcome(cold_copy) == (VDL.INFEASIBLE, None)
        finally:
            cold_copy.dispose()
    finally:
        model.dispose()

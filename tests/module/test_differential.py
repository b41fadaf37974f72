"""Seeded random differential tests (tools/campaign runs the same generators
for long): warm re-solves under random edits against cold solves of copies,
small integer models on both engines, and their presolved models, against
enumeration, and small MIPs with indicators on SCIP, with and without its
presolve, against HiGHS."""
import pytest

import vordalpy
from optimize_support import MODELS
from random_models_support import enumeration_case, indicator_case, outcome, same, warm_resolve_case
from vordalpy import VDL


@pytest.mark.parametrize("first", range(0, 40, 10))
def test_warm_resolves_agree_with_cold_solves(env, first):
    disagreements = {seed: found for seed in range(first, first + 10) if (found := warm_resolve_case(env, seed))}
    assert disagreements == {}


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
# root cuts (without presolve) cut off the optimum.
@pytest.mark.parametrize("seed, engine", [(27703, "highs"), (8569, "scip"), (14038, "highs"), (33951, "highs"),
                                          (213251, "highs")])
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

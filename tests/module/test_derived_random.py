"""Seeded random differential tests of the derived analyses (the long runs
are tools/derived_campaign's): feasibility relaxations against a penalty
formulation of our own solved by scipy, right-hand side ranges checked by
perturbation on the final basis, and cones and convex QPs against their
closed-form optimum at interior-point accuracy (derived_random_support.py)."""
import pytest

from derived_random_support import cone_case, feasrelax_case, ranging_case

# Sums of squared violations ride the QP road on HiGHS, which the campaign
# covers; here the linear and counted relaxations.
LINEAR_AND_COUNTED = (0, 2)


@pytest.mark.campaign
@pytest.mark.parametrize("first", range(0, 120, 40))
def test_feasibility_relaxations_match_our_penalty_formulation(env, first):
    found = {seed: feasrelax_case(env, seed, LINEAR_AND_COUNTED) for seed in range(first, first + 40)}
    assert {seed: f for seed, f in found.items() if f} == {}


@pytest.mark.campaign
@pytest.mark.parametrize("first", range(0, 200, 50))
def test_rhs_ranges_hold_under_perturbation(env, first):
    found = {seed: ranging_case(env, seed) for seed in range(first, first + 50)}
    assert {seed: f for seed, f in found.items() if f} == {}


@pytest.mark.campaign
@pytest.mark.parametrize("first", range(0, 80, 40))
def test_cones_and_qps_meet_the_closed_form(env, first):
    found = {seed: cone_case(env, seed) for seed in range(first, first + 40)}
    assert {seed: f for seed, f in found.items() if f} == {}

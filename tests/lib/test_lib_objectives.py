"""Objectives in the library: the model objective (linear, quadratic,
piecewise-linear), multiple objectives selected by ObjNumber, and how each
follows the lazy update and variable deletion."""
import math

import pytest

from store_support import (ERROR_DATA_NOT_AVAILABLE, ERROR_INDEX_OUT_OF_RANGE, ERROR_INVALID_ARGUMENT, INFINITY,
                           LibraryError, attr_list, bridge, call, set_update_mode)
from vordalpy import VDL

ERROR_NULL_ARGUMENT = VDL.ERROR_NULL_ARGUMENT
ERROR_INVALID_PIECEWISE_OBJ = VDL.ERROR_INVALID_PIECEWISE_OBJ


@pytest.fixture
def model(env):
    code, m = bridge.VDLnewmodel(env, b"", 3, None, None, None, None, [b"x", b"y", b"z"])
    assert code == 0
    yield m
    bridge.VDLfreemodel(m)


def update(model):
    call(model, "VDLupdatemodel", model)


def set_objective(model, lin=(), quad=(), constant=0.0, sense=0):
    call(model, "VDLsetobjective", model, sense, constant, len(lin), [i for i, _ in lin], [v for _, v in lin],
         len(quad), [i for i, _, _ in quad], [j for _, j, _ in quad], [v for _, _, v in quad])


def quad_terms(model):
    """The quadratic terms as VDLgetq gives them; their count is NumQNZs."""
    qnz, rows, cols, vals = call(model, "VDLgetq", model)
    assert qnz == call(model, "VDLgetintattr", model, b"NumQNZs") == len(rows)
    return sorted(zip(rows, cols, vals))


def objective(model):
    n = call(model, "VDLgetintattr", model, b"NumVars")
    return (attr_list(model, "VDLgetdblattrlist", "Obj", n), call(model, "VDLgetdblattr", model, b"ObjCon"),
            quad_terms(model), call(model, "VDLgetintattr", model, b"ModelSense"))


def select(model, k):
    assert bridge.VDLsetintparam(bridge.VDLgetenv(model), b"ObjNumber", k) == 0


@pytest.mark.parametrize("lin, quad, constant, sense, expected", [
    ((), (), 5.0, 0, ([0.0, 0.0, 0.0], 5.0, [], 1)),
    (((0, 1.0),), (), 0.0, -1, ([1.0, 0.0, 0.0], 0.0, [], -1)),
    # duplicates add up; a zero coefficient is harmless
    (((2, 2.0), (0, 0.0), (2, 3.0)), (), 1.5, 1, ([0.0, 0.0, 5.0], 1.5, [], 1)),
    # (i, j) and (j, i) are one term, stored with the smaller index first
    ((), ((1, 0, 1.0), (0, 1, 2.0), (2, 2, 4.0)), 0.0, 0, ([0.0] * 3, 0.0, [(0, 1, 3.0), (2, 2, 4.0)], 1)),
    ((), ((2, 1, 1.0), (1, 2, -1.0)), 0.0, 0, ([0.0] * 3, 0.0, [], 1)),  # cancelling terms vanish
    (((1, -1.0),), ((2, 0, 0.5),), -2.0, -1, ([0.0, -1.0, 0.0], -2.0, [(0, 2, 0.5)], -1)),
])
def test_objective_round_trip(model, lin, quad, constant, sense, expected):
    set_objective(model, lin, quad, constant, sense)
    update(model)
    assert objective(model) == expected
    assert call(model, "VDLgetintattr", model, b"IsQP") == (len(expected[2]) > 0)


def test_objective_replaces_everything_at_the_update(model):
    set_objective(model, [(0, 1.0), (1, 2.0)], [(0, 0, 1.0)], 3.0, -1)
    call(model, "VDLsetpwlobj", model, 2, 2, [0.0, 1.0], [0.0, 1.0])
    update(model)
    set_objective(model, [(2, 4.0)])
    # reads and the term count stay those of the last update until the next one
    assert objective(model) == ([1.0, 2.0, 0.0], 3.0, [(0, 0, 1.0)], -1)
    update(model)
    assert objective(model) == ([0.0, 0.0, 4.0], 0.0, [], -1)  # sense 0 keeps ModelSense
    assert call(model, "VDLgetpwlobj", model, 2) == (0, [], [])


def test_columns_added_after_the_call_keep_their_coefficients(model):
    set_update_mode(model, 1)
    call(model, "VDLaddvar", model, 0, None, None, 7.0, 0.0, 1.0, b"C", b"before")
    set_objective(model, [(3, 1.0), (0, 2.0)])  # a pending variable under UpdateMode 1
    call(model, "VDLaddvar", model, 0, None, None, 9.0, 0.0, 1.0, b"C", b"after")
    update(model)
    assert objective(model)[0] == [2.0, 0.0, 0.0, 1.0, 9.0]


@pytest.mark.parametrize("args, code", [
    ((2, 0.0, 0, None, None, 0, None, None, None), ERROR_INVALID_ARGUMENT),  # sense
    ((0, math.nan, 0, None, None, 0, None, None, None), ERROR_INVALID_ARGUMENT),
    ((0, 0.0, 1, [3], [1.0], 0, None, None, None), ERROR_INDEX_OUT_OF_RANGE),
    ((0, 0.0, 1, [-1], [1.0], 0, None, None, None), ERROR_INDEX_OUT_OF_RANGE),
    ((0, 0.0, 1, [0], [math.nan], 0, None, None, None), ERROR_INVALID_ARGUMENT),
    ((0, 0.0, 0, None, None, 1, [0], [3], [1.0]), ERROR_INDEX_OUT_OF_RANGE),
    ((0, 0.0, 0, None, None, 1, [0], [1], [math.nan]), ERROR_INVALID_ARGUMENT),
    ((0, 0.0, 0, None, None, 1, [0], None, [1.0]), ERROR_NULL_ARGUMENT),
    ((0, 0.0, -1, None, None, 0, None, None, None), ERROR_INVALID_ARGUMENT),
])
def test_refused_objective_changes_nothing(model, args, code):
    set_objective(model, [(1, 2.0)], [(0, 1, 1.0)], 4.0)
    update(model)
    before = objective(model)
    with pytest.raises(LibraryError) as err:
        call(model, "VDLsetobjective", model, *args)
    assert err.value.code == code
    update(model)
    assert objective(model) == before


def test_pending_variable_refused_under_update_mode_0(model):
    set_update_mode(model, 0)
    call(model, "VDLaddvar", model, 0, None, None, 0.0, 0.0, 1.0, b"C", b"w")
    with pytest.raises(LibraryError) as err:
        set_objective(model, [(3, 1.0)])
    assert err.value.code == ERROR_INDEX_OUT_OF_RANGE


def test_deleting_variables_renumbers_the_objective(model):
    set_objective(model, [(0, 1.0), (2, 3.0)], [(0, 2, 1.0), (1, 2, 2.0), (0, 1, 4.0)])
    call(model, "VDLsetobjectiven", model, 1, 0, 1.0, 0.0, 0.0, b"", 0.0, 2, [1, 2], [5.0, 6.0])
    call(model, "VDLsetpwlobj", model, 2, 2, [0.0, 1.0], [1.0, 0.0])
    call(model, "VDLdelvars", model, 1, [1])
    update(model)
    # column 2's term replaced its coefficient 3
    assert objective(model) == ([1.0, 0.0], 0.0, [(0, 1, 1.0)], 1)
    select(model, 1)
    assert attr_list(model, "VDLgetdblattrlist", "ObjN", 2) == [0.0, 6.0]
    assert call(model, "VDLgetpwlobj", model, 1) == (2, [0.0, 1.0], [1.0, 0.0])


# ------------------------------------------------------- multiple objectives

def set_objective_n(model, index, lin, constant=0.0, priority=0, weight=1.0, abstol=1e-6, reltol=0.0, name=b""):
    call(model, "VDLsetobjectiven", model, index, priority, weight, abstol, reltol, name, constant, len(lin),
         [i for i, _ in lin], [v for _, v in lin])


def objective_n(model, k):
    select(model, k)
    scalars = [call(model, fn, model, name) for fn, name in (
        ("VDLgetdblattr", b"ObjNCon"), ("VDLgetintattr", b"ObjNPriority"), ("VDLgetdblattr", b"ObjNWeight"),
        ("VDLgetdblattr", b"ObjNAbsTol"), ("VDLgetdblattr", b"ObjNRelTol"), ("VDLgetstrattr", b"ObjNName"))]
    return attr_list(model, "VDLgetdblattrlist", "ObjN", 3), *scalars


def test_multiple_objectives_are_stored_per_index(model):
    set_objective(model, [(0, 1.0)], [(0, 0, 1.0)], 2.0)
    set_objective_n(model, 2, [(1, 1.0), (1, 2.0)], 4.0, 3, 0.5, 0.1, 0.2, b"third")
    set_objective_n(model, 1, [(2, -1.0)], name=b"second")
    update(model)
    assert call(model, "VDLgetintattr", model, b"NumObj") == 3
    assert call(model, "VDLgetintattr", model, b"IsMultiObj") == 1
    assert objective_n(model, 0) == ([1.0, 0.0, 0.0], 2.0, 0, 1.0, 1e-6, 0.0, b"")  # objective 0 is Obj
    assert objective_n(model, 1) == ([0.0, 0.0, -1.0], 0.0, 0, 1.0, 1e-6, 0.0, b"second")
    assert objective_n(model, 2) == ([0.0, 3.0, 0.0], 4.0, 3, 0.5, 0.1, 0.2, b"third")
    assert quad_terms(model) == [(0, 0, 1.0)]


def test_objective_zero_set_as_one_of_several_becomes_linear(model):
    set_objective(model, [(0, 1.0)], [(0, 1, 1.0)], 2.0, -1)
    set_objective_n(model, 0, [(2, 5.0)], 1.0, priority=2, name=b"first")
    update(model)
    assert objective(model) == ([0.0, 0.0, 5.0], 1.0, [], -1)
    assert objective_n(model, 0)[1:] == (1.0, 2, 1.0, 1e-6, 0.0, b"first")
    assert call(model, "VDLgetintattr", model, b"NumObj") == 1


def test_attributes_write_the_objective_selected_at_the_write(model):
    set_objective_n(model, 1, [(0, 1.0)])
    select(model, 1)  # objective 1 exists only once updated, but may be written now
    call(model, "VDLsetdblattrelement", model, b"ObjN", 2, 7.0)
    call(model, "VDLsetstrattr", model, b"ObjNName", b"one")
    select(model, 0)
    call(model, "VDLsetdblattr", model, b"ObjNCon", 3.0)
    call(model, "VDLsetdblattrelement", model, b"ObjN", 1, 4.0)
    update(model)
    assert objective_n(model, 1)[0] == [1.0, 0.0, 7.0] and objective_n(model, 1)[-1] == b"one"
    assert objective(model)[:2] == ([0.0, 4.0, 0.0], 3.0)


@pytest.mark.parametrize("fn, name, args", [
    ("VDLgetdblattr", b"ObjNCon", ()), ("VDLgetstrattr", b"ObjNName", ()),
    ("VDLsetintattr", b"ObjNPriority", (1,)), ("VDLgetdblattrelement", b"ObjN", (0,)),
    ("VDLsetdblattrelement", b"ObjN", (0, 1.0)),
])
def test_objective_number_beyond_the_objectives(model, fn, name, args):
    select(model, 1)
    with pytest.raises(LibraryError) as err:
        call(model, fn, model, name, *args)
    assert err.value.code == ERROR_DATA_NOT_AVAILABLE
    assert "ObjNumber" in bridge.VDLgetmerrormsg(model).decode()


@pytest.mark.parametrize("index, weight, abstol, reltol, lin, code", [
    (-1, 1.0, 0.0, 0.0, [], ERROR_INDEX_OUT_OF_RANGE),
    (1 << 20, 1.0, 0.0, 0.0, [], ERROR_INDEX_OUT_OF_RANGE),
    (1, math.nan, 0.0, 0.0, [], ERROR_INVALID_ARGUMENT),
    (1, 1.0, -1e-6, 0.0, [], ERROR_INVALID_ARGUMENT),
    (1, 1.0, 0.0, math.nan, [], ERROR_INVALID_ARGUMENT),
    (1, 1.0, 0.0, 0.0, [(5, 1.0)], ERROR_INDEX_OUT_OF_RANGE),
])
def test_refused_objective_n_changes_nothing(model, index, weight, abstol, reltol, lin, code):
    with pytest.raises(LibraryError) as err:
        set_objective_n(model, index, lin, weight=weight, abstol=abstol, reltol=reltol)
    assert err.value.code == code
    select(model, 1)
    with pytest.raises(LibraryError):  # no objective 1 was queued either
        call(model, "VDLsetdblattr", model, b"ObjNCon", 1.0)
    update(model)
    assert call(model, "VDLgetintattr", model, b"NumObj") == 1


def test_negative_tolerance_attribute_refused(model):
    with pytest.raises(LibraryError) as err:
        call(model, "VDLsetdblattr", model, b"ObjNRelTol", -0.5)
    assert err.value.code == ERROR_INVALID_ARGUMENT


# ------------------------------------------------ piecewise-linear objectives

def test_piecewise_linear_round_trip(model):
    call(model, "VDLsetpwlobj", model, 1, 3, [1, 2, 3], [1, 2, 4])
    call(model, "VDLsetpwlobj", model, 2, 4, [0.0, 1.0, 1.0, 2.0], [0.0, 1.0, 3.0, 3.0])  # a jump at 1
    assert call(model, "VDLgetpwlobj", model, 1) == (0, [], [])  # until the update
    update(model)
    assert call(model, "VDLgetpwlobj", model, 1) == (3, [1.0, 2.0, 3.0], [1.0, 2.0, 4.0])
    assert call(model, "VDLgetpwlobj", model, 2)[0] == 4
    assert call(model, "VDLgetpwlobj", model, 0) == (0, [], [])
    assert call(model, "VDLgetintattr", model, b"NumPWLObjVars") == 2
    call(model, "VDLsetpwlobj", model, 1, 0, None, None)  # no points: no term
    update(model)
    assert call(model, "VDLgetpwlobj", model, 1) == (0, [], [])
    assert call(model, "VDLgetintattr", model, b"NumPWLObjVars") == 1


@pytest.mark.parametrize("var, x, y, code", [
    (-1, [0, 1], [0, 1], ERROR_INDEX_OUT_OF_RANGE),
    (3, [0, 1], [0, 1], ERROR_INDEX_OUT_OF_RANGE),
    (0, [1], [1], ERROR_INVALID_PIECEWISE_OBJ),
    (0, [0, 2, 1], [0, 1, 2], ERROR_INVALID_PIECEWISE_OBJ),
    (0, [0, math.nan], [0, 1], ERROR_INVALID_ARGUMENT),
    (0, [0, 1], [0, math.inf], ERROR_INVALID_ARGUMENT),
    (0, [0, INFINITY], [0, 1], ERROR_INVALID_ARGUMENT),
])
def test_refused_piecewise_linear_objective(model, var, x, y, code):
    call(model, "VDLsetpwlobj", model, 0, 2, [0, 1], [5, 6])
    with pytest.raises(LibraryError) as err:
        call(model, "VDLsetpwlobj", model, var, len(x), x, y)
    assert err.value.code == code
    update(model)
    assert call(model, "VDLgetpwlobj", model, 0) == (2, [0.0, 1.0], [5.0, 6.0])


def test_piecewise_linear_read_of_a_pending_variable_refused(model):
    set_update_mode(model, 1)
    call(model, "VDLaddvar", model, 0, None, None, 0.0, 0.0, 1.0, b"C", b"w")
    call(model, "VDLsetpwlobj", model, 3, 2, [0, 1], [0, 1])  # referable under UpdateMode 1
    with pytest.raises(LibraryError) as err:
        call(model, "VDLgetpwlobj", model, 3)
    assert err.value.code == ERROR_INDEX_OUT_OF_RANGE
    update(model)
    assert call(model, "VDLgetpwlobj", model, 3) == (2, [0.0, 1.0], [0.0, 1.0])


def test_short_arrays_never_reach_the_library(model):
    with pytest.raises(ValueError):
        bridge.VDLsetpwlobj(model, 0, 3, [0, 1], [0, 1, 2])
    with pytest.raises(ValueError):
        bridge.VDLsetobjective(model, 0, 0.0, 2, [0], [1.0, 2.0], 0, None, None, None)

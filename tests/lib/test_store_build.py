"""Adding elements: the arrays each adding call stores, its checks, and that
a refused call adds nothing."""
import math
import random

import numpy as np
import pytest

from store_support import (ERROR_INDEX_OUT_OF_RANGE, ERROR_INVALID_ARGUMENT, INFINITY, LibraryError, attr_list,
                           bridge, call)


@pytest.fixture
def model(env):
    code, m = bridge.VDLnewmodel(env, b"", 2, None, None, None, None, [b"x", b"y"])
    assert code == 0
    yield m
    bridge.VDLfreemodel(m)


def counts(model):
    call(model, "VDLupdatemodel", model)
    return [call(model, "VDLgetintattr", model, a) for a in (b"NumVars", b"NumConstrs", b"NumQConstrs", b"NumNZs")]


@pytest.mark.parametrize("ind, val, expected", [
    ([3, 1, 3, 2], [1.0, 2.0, 4.0, 0.0], ([3, 1], [5.0, 2.0])),
    ([1, 1], [1.0, -1.0], ([], [])),
    ([], [], ([], [])),
    (list(range(40)) * 2, [1.0] * 80, (list(range(40)), [2.0] * 40)),  # beyond the small-vector path
])
def test_clean2(ind, val, expected):
    n, i, v = bridge.VDLclean2(len(ind), ind, val)
    assert (i, v) == expected and n == len(expected[0])


def test_clean3_merges_both_orders():
    assert bridge.VDLclean3(4, [0, 1, 2, 1], [1, 0, 2, 1], [1.0, 2.0, 0.0, 5.0]) == (2, [0, 1], [1, 1], [3.0, 5.0])


def reference_merge(keys, val):
    """Each key's values summed into its first occurrence, zeros dropped, in
    the order of first occurrences."""
    sums, order = {}, []
    for key, v in zip(keys, val):
        if key not in sums:
            order.append(key)
            sums[key] = 0.0
        sums[key] += v
    return [(key, sums[key]) for key in order if sums[key] != 0.0]


@pytest.mark.parametrize("seed, n, span", [(0, 500, 30), (1, 500, 30), (2, 500, 30), (3, 500, 30),
                                           (4, 3000, 10**6), (5, 40, 2**30)])
def test_long_vectors_merge_as_short_ones_do(seed, n, span):
    # Beyond the small-vector path: repeated, mirrored and cancelling entries
    # in random order, including negative (invalid, still merged) indices;
    # wide index ranges take several sorting passes.
    rng = random.Random(seed)
    row = [rng.randrange(-2 if seed == 3 else 0, span) for _ in range(n)]
    col = [rng.randrange(0, span) for _ in range(n)]
    val = [float(rng.choice([-1, 1, 2, 0])) for _ in range(n)]
    count, r, c, v = bridge.VDLclean3(n, row, col, val)
    expected = reference_merge([(min(a, b), max(a, b)) for a, b in zip(row, col)], val)
    assert [((min(a, b), max(a, b)), x) for a, b, x in zip(r, c, v)] == expected and count == len(expected)
    count, i, v = bridge.VDLclean2(n, row, val)
    assert list(zip(i, v)) == reference_merge(row, val) and count == len(i)


def test_new_model_with_initial_variables(env):
    code, m = bridge.VDLnewmodel(env, b"name", 3, [1.0, 0.0, 2.0], None, [4.0, math.inf, 5.0], b"CBI", None)
    assert code == 0
    assert call(m, "VDLgetintattr", m, b"NumVars") == 3  # no update needed
    assert attr_list(m, "VDLgetdblattrlist", "UB", 3) == [4.0, 1.0, 5.0]  # the binary reads 1
    assert attr_list(m, "VDLgetdblattrlist", "LB", 3) == [0.0, 0.0, 0.0]
    assert attr_list(m, "VDLgetstrattrlist", "VarName", 3) == [b"C0", b"C1", b"C2"]
    bridge.VDLfreemodel(m)


@pytest.mark.parametrize("args", [
    (-1, None, None, None, None, None),
    (2, None, [0.0, math.nan], None, None, None),
    (2, None, None, None, b"CX", None),
])
def test_new_model_refused(env, args):
    code, m = bridge.VDLnewmodel(env, b"", *args)
    assert code == ERROR_INVALID_ARGUMENT and m is None
    assert bridge.VDLgeterrormsg(env)


def test_add_vars_in_bulk_with_defaults(model):
    call(model, "VDLaddvars", model, 3, 0, None, None, None, np.array([1.0, 2.0, 3.0]), None, None, None,
         [b"a", None, b"c"])
    assert counts(model)[0] == 5
    assert attr_list(model, "VDLgetstrattrlist", "VarName", 5) == [b"x", b"y", b"a", b"C3", b"c"]
    assert attr_list(model, "VDLgetdblattrlist", "Obj", 5) == [0.0, 0.0, 1.0, 2.0, 3.0]
    assert attr_list(model, "VDLgetcharattrlist", "VType", 5) == [ord("C")] * 5


def test_variable_columns_join_existing_rows(model):
    call(model, "VDLaddconstr", model, 1, [0], [1.0], b"<", 1.0, b"c0")
    call(model, "VDLaddconstr", model, 1, [1], [1.0], b"<", 1.0, b"c1")
    # column-wise: variable 2 in rows 0 and 1, variable 3 twice in row 1 (merged)
    call(model, "VDLaddvars", model, 2, 4, [0, 2], [0, 1, 1, 1], [2.0, 3.0, 4.0, 4.0], None, None, None, None,
         None)
    call(model, "VDLaddvar", model, 1, [0], [16.0], 0.0, 0.0, 1.0, b"B", b"z")
    assert counts(model) == [5, 2, 0, 6]
    assert [call(model, "VDLgetdblattr", model, a) for a in (b"MinCoeff", b"MaxCoeff")] == [1.0, 16.0]


@pytest.mark.parametrize("fn, args, code", [
    ("VDLaddvar", (1, [5], [1.0], 0.0, 0.0, 1.0, b"C", b"v"), ERROR_INDEX_OUT_OF_RANGE),
    ("VDLaddvar", (0, None, None, math.nan, 0.0, 1.0, b"C", b"v"), ERROR_INVALID_ARGUMENT),
    ("VDLaddvar", (0, None, None, 0.0, 0.0, 1.0, b"Q", b"v"), ERROR_INVALID_ARGUMENT),
    ("VDLaddvars", (2, 0, None, None, None, None, [0.0, math.nan], None, None, None), ERROR_INVALID_ARGUMENT),
    ("VDLaddvars", (2, 2, [1, 0], [0, 0], [1.0, 1.0], None, None, None, None, None), ERROR_INVALID_ARGUMENT),
    ("VDLaddconstr", (2, [0, 2], [1.0, 1.0], b"<", 0.0, b"c"), ERROR_INDEX_OUT_OF_RANGE),
    ("VDLaddconstr", (1, [-1], [1.0], b"<", 0.0, b"c"), ERROR_INDEX_OUT_OF_RANGE),
    ("VDLaddconstr", (1, [0], [math.nan], b"<", 0.0, b"c"), ERROR_INVALID_ARGUMENT),
    ("VDLaddconstr", (1, [0], [1.0], b"<", math.nan, b"c"), ERROR_INVALID_ARGUMENT),
    ("VDLaddconstr", (1, [0], [1.0], b"L", 0.0, b"c"), ERROR_INVALID_ARGUMENT),
    ("VDLaddconstr", (-1, None, None, b"<", 0.0, b"c"), ERROR_INVALID_ARGUMENT),
    ("VDLaddrangeconstr", (1, [0], [1.0], math.nan, 1.0, b"r"), ERROR_INVALID_ARGUMENT),
    ("VDLaddqconstr", (0, None, None, 1, [0], [7], [1.0], b"<", 1.0, b"q"), ERROR_INDEX_OUT_OF_RANGE),
    ("VDLaddqconstr", (0, None, None, 1, [0], [1], [math.nan], b"<", 1.0, b"q"), ERROR_INVALID_ARGUMENT),
    ("VDLaddqconstr", (0, None, None, 0, None, None, None, b"!", 1.0, b"q"), ERROR_INVALID_ARGUMENT),
])
def test_refused_additions_add_nothing(model, fn, args, code):
    before = counts(model)
    with pytest.raises(LibraryError) as err:
        call(model, fn, model, *args)
    assert err.value.code == code
    assert counts(model) == before


def test_rows_store_merged_terms_and_infinite_rhs(model):
    call(model, "VDLaddconstr", model, 3, [0, 1, 0], [1.0, 0.0, 2.0], b">", -math.inf, b"c")
    assert counts(model)[3] == 1
    assert call(model, "VDLgetdblattrelement", model, b"RHS", 0) == -INFINITY
    assert call(model, "VDLgetcharattrelement", model, b"Sense", 0) == ord(">")
    assert call(model, "VDLgetdblattr", model, b"MaxCoeff") == 3.0


def test_empty_row_and_names(model):
    call(model, "VDLaddconstr", model, 0, None, None, b"<", -1.0, b"")
    call(model, "VDLaddconstr", model, 0, None, None, b"=", 0.0, None)
    assert counts(model)[1] == 2
    assert attr_list(model, "VDLgetstrattrlist", "ConstrName", 2) == [b"R0", b"R1"]


def test_quadratic_constraint(model):
    call(model, "VDLaddqconstr", model, 2, [0, 0], [1.0, 1.0], 3, [0, 1, 1], [1, 0, 1], [1.0, 1.0, 0.0],
         b"<", 4.0, b"q")
    assert counts(model)[2] == 1
    assert call(model, "VDLgetintattr", model, b"NumQCNZs") == 1
    assert call(model, "VDLgetdblattr", model, b"MaxQCCoeff") == 2.0
    assert call(model, "VDLgetdblattr", model, b"MaxQCLCoeff") == 2.0
    assert call(model, "VDLgetstrattrelement", model, b"QCName", 0) == b"q"
    assert call(model, "VDLgetcharattrelement", model, b"QCSense", 0) == ord("<")


def test_names_set_after_unnamed_additions_follow_deletions(model):
    call(model, "VDLaddvars", model, 5, 0, None, None, None, None, None, None, None, None)
    call(model, "VDLupdatemodel", model)
    call(model, "VDLsetstrattrelement", model, b"VarName", 5, b"late")
    call(model, "VDLsetstrattrelement", model, b"VarName", 6, b"")
    call(model, "VDLdelvars", model, 2, [1, 3])
    assert counts(model)[0] == 5
    assert attr_list(model, "VDLgetstrattrlist", "VarName", 5) == [b"x", b"C1", b"C2", b"late", b"C4"]
    assert call(model, "VDLgetvarbyname", model, b"late") == 3
    assert call(model, "VDLgetvarbyname", model, b"y") == -1

"""General and SOS constraints in the library: what each adder stores and
its reader gives back, refused calls that add nothing, and how deletions and
updates in both update modes keep counts, names and data in step with the
module's handle lists."""
import math

import pytest

from store_support import (ERROR_DATA_NOT_AVAILABLE, ERROR_INDEX_OUT_OF_RANGE, ERROR_INVALID_ARGUMENT, INFINITY,
                           LibraryError, Mirror, attr_list, bridge, call, set_update_mode)
from vordalpy import VDL

ERROR_NULL_ARGUMENT = VDL.ERROR_NULL_ARGUMENT
MAX, MIN, ABS, AND, OR, NORM, INDICATOR, PWL, POLY, EXP, EXPA, LOG, LOGA, POW, SIN, COS, TAN, LOGISTIC = range(18)


@pytest.fixture
def model(env):
    code, m = bridge.VDLnewmodel(env, b"", 4, None, None, None, None, [b"w", b"x", b"y", b"z"])
    assert code == 0
    yield m
    bridge.VDLfreemodel(m)


@pytest.fixture
def bare(env):
    """A model without variables, for tests that mirror the handle lists."""
    code, m = bridge.VDLnewmodel(env, b"", 0, None, None, None, None, None)
    assert code == 0
    yield m
    bridge.VDLfreemodel(m)


def update(model):
    call(model, "VDLupdatemodel", model)


def count(model, attr=b"NumGenConstrs"):
    return call(model, "VDLgetintattr", model, attr)


# adder and its arguments after the name -> type, reader, what it reads back
VALID = [
    ("VDLaddgenconstrMax", (0, 3, [1, 2, 3], 1.5), MAX, "VDLgetgenconstrMax", (0, [1, 2, 3], 1.5)),
    ("VDLaddgenconstrMax", (0, 1, [1], -math.inf), MAX, "VDLgetgenconstrMax", (0, [1], -INFINITY)),
    ("VDLaddgenconstrMin", (3, 2, [0, 0], INFINITY), MIN, "VDLgetgenconstrMin", (3, [0, 0], INFINITY)),
    ("VDLaddgenconstrMin", (3, 0, None, 2.0), MIN, "VDLgetgenconstrMin", (3, [], 2.0)),
    ("VDLaddgenconstrAbs", (2, 1), ABS, "VDLgetgenconstrAbs", (2, 1)),
    ("VDLaddgenconstrAnd", (0, 2, [1, 2]), AND, "VDLgetgenconstrAnd", (0, [1, 2])),
    ("VDLaddgenconstrOr", (3, 3, [2, 1, 0]), OR, "VDLgetgenconstrOr", (3, [2, 1, 0])),
    ("VDLaddgenconstrNorm", (0, 2, [1, 2], 2.0), NORM, "VDLgetgenconstrNorm", (0, [1, 2], 2.0)),
    ("VDLaddgenconstrNorm", (0, 1, [1], math.inf), NORM, "VDLgetgenconstrNorm", (0, [1], INFINITY)),
    ("VDLaddgenconstrNorm", (0, 1, [1], 0.0), NORM, "VDLgetgenconstrNorm", (0, [1], 0.0)),
    # indicator rows merge duplicate terms, as linear rows do
    ("VDLaddgenconstrIndicator", (0, 1, 3, [1, 2, 1], [2.0, -1.5, 1.0], b"=", 4.5), INDICATOR,
     "VDLgetgenconstrIndicator", (0, 1, [1, 2], [3.0, -1.5], ord("="), 4.5)),
    ("VDLaddgenconstrIndicator", (3, 0, 0, None, None, b">", 2.0), INDICATOR,
     "VDLgetgenconstrIndicator", (3, 0, [], [], ord(">"), 2.0)),
    # breakpoints with a jump at x = 1
    ("VDLaddgenconstrPWL", (1, 2, 3, [0.0, 1.0, 1.0], [2.0, 3.0, 5.0]), PWL, "VDLgetgenconstrPWL",
     (1, 2, [0.0, 1.0, 1.0], [2.0, 3.0, 5.0])),
    ("VDLaddgenconstrPoly", (0, 3, 3, [1.0, 0.0, -2.0], b"FuncPieces=5"), POLY, "VDLgetgenconstrPoly",
     (0, 3, [1.0, 0.0, -2.0])),
    ("VDLaddgenconstrPoly", (0, 3, 1, [5.0], b""), POLY, "VDLgetgenconstrPoly", (0, 3, [5.0])),
    ("VDLaddgenconstrExp", (1, 2, b""), EXP, "VDLgetgenconstrExp", (1, 2)),
    ("VDLaddgenconstrExpA", (1, 2, 2.5, b"funcpieceerror=1e-4"), EXPA, "VDLgetgenconstrExpA", (1, 2, 2.5)),
    ("VDLaddgenconstrLog", (2, 1, b"FuncPieces=1 FuncPieceLength=0.5"), LOG, "VDLgetgenconstrLog", (2, 1)),
    ("VDLaddgenconstrLogA", (2, 1, 10.0, b""), LOGA, "VDLgetgenconstrLogA", (2, 1, 10.0)),
    ("VDLaddgenconstrPow", (3, 0, -1.5, b"FuncPieceRatio=0.5"), POW, "VDLgetgenconstrPow", (3, 0, -1.5)),
    ("VDLaddgenconstrSin", (0, 1, b""), SIN, "VDLgetgenconstrSin", (0, 1)),
    ("VDLaddgenconstrCos", (0, 0, b""), COS, "VDLgetgenconstrCos", (0, 0)),
    ("VDLaddgenconstrTan", (3, 2, b""), TAN, "VDLgetgenconstrTan", (3, 2)),
    ("VDLaddgenconstrLogistic", (3, 2, b"  FuncPieces=-2\tFuncPieceError=0.01 "), LOGISTIC,
     "VDLgetgenconstrLogistic", (3, 2)),
]


@pytest.mark.parametrize("adder, args, kind, reader, expected", VALID)
def test_adder_stores_what_its_reader_gives_back(model, adder, args, kind, reader, expected):
    call(model, adder, model, b"g", *args)
    assert count(model) == 0
    with pytest.raises(LibraryError) as err:  # pending until the update
        call(model, reader, model, 0)
    assert err.value.code == ERROR_DATA_NOT_AVAILABLE
    update(model)
    assert count(model) == 1
    assert call(model, reader, model, 0) == expected
    assert call(model, "VDLgetintattrelement", model, b"GenConstrType", 0) == kind
    assert call(model, "VDLgetstrattrelement", model, b"GenConstrName", 0) == b"g"
    assert call(model, "VDLgetintattr", model, b"IsMIP") == 1


@pytest.mark.parametrize("adder, args, code", [
    ("VDLaddgenconstrMax", (4, 1, [0], 0.0), ERROR_INDEX_OUT_OF_RANGE),
    ("VDLaddgenconstrMax", (0, 1, [-1], 0.0), ERROR_INDEX_OUT_OF_RANGE),
    ("VDLaddgenconstrMax", (0, 1, [1], math.nan), ERROR_INVALID_ARGUMENT),
    ("VDLaddgenconstrMin", (0, -1, None, 0.0), ERROR_INVALID_ARGUMENT),
    ("VDLaddgenconstrMin", (0, 2, None, 0.0), ERROR_NULL_ARGUMENT),
    ("VDLaddgenconstrAbs", (0, 4), ERROR_INDEX_OUT_OF_RANGE),
    ("VDLaddgenconstrAbs", (-1, 0), ERROR_INDEX_OUT_OF_RANGE),
    ("VDLaddgenconstrAnd", (0, 2, [1, 9]), ERROR_INDEX_OUT_OF_RANGE),
    ("VDLaddgenconstrOr", (0, 1, None), ERROR_NULL_ARGUMENT),
    ("VDLaddgenconstrNorm", (0, 1, [1], 3.0), ERROR_INVALID_ARGUMENT),
    ("VDLaddgenconstrNorm", (0, 1, [1], math.nan), ERROR_INVALID_ARGUMENT),
    ("VDLaddgenconstrIndicator", (0, 2, 1, [1], [1.0], b"<", 1.0), ERROR_INVALID_ARGUMENT),  # binval
    ("VDLaddgenconstrIndicator", (0, 1, 1, [1], [1.0], b"!", 1.0), ERROR_INVALID_ARGUMENT),
    ("VDLaddgenconstrIndicator", (0, 1, 1, [1], [math.nan], b"<", 1.0), ERROR_INVALID_ARGUMENT),
    ("VDLaddgenconstrIndicator", (0, 1, 1, [1], [1.0], b"<", math.nan), ERROR_INVALID_ARGUMENT),
    ("VDLaddgenconstrIndicator", (0, 1, 1, [7], [1.0], b"<", 1.0), ERROR_INDEX_OUT_OF_RANGE),
    ("VDLaddgenconstrIndicator", (5, 1, 0, None, None, b"<", 1.0), ERROR_INDEX_OUT_OF_RANGE),
    ("VDLaddgenconstrPWL", (0, 1, 3, [0.0, 2.0, 1.0], [0.0, 0.0, 0.0]), ERROR_INVALID_ARGUMENT),  # x decreases
    ("VDLaddgenconstrPWL", (0, 1, 1, [0.0], [0.0]), ERROR_INVALID_ARGUMENT),
    ("VDLaddgenconstrPWL", (0, 1, 2, [0.0, math.inf], [0.0, 0.0]), ERROR_INVALID_ARGUMENT),
    ("VDLaddgenconstrPWL", (0, 1, 2, [0.0, 1.0], [math.nan, 0.0]), ERROR_INVALID_ARGUMENT),
    ("VDLaddgenconstrPWL", (0, 1, 2, None, None), ERROR_NULL_ARGUMENT),
    ("VDLaddgenconstrPWL", (0, 1, -2, None, None), ERROR_INVALID_ARGUMENT),
    ("VDLaddgenconstrPWL", (0, 4, 2, [0.0, 1.0], [0.0, 1.0]), ERROR_INDEX_OUT_OF_RANGE),
    ("VDLaddgenconstrPoly", (0, 1, 0, None, b""), ERROR_INVALID_ARGUMENT),
    ("VDLaddgenconstrPoly", (0, 1, 2, [1.0, -math.inf], b""), ERROR_INVALID_ARGUMENT),
    ("VDLaddgenconstrPoly", (0, 1, 2, [1.0, 2.0], b"FuncPieces"), ERROR_INVALID_ARGUMENT),
    ("VDLaddgenconstrExpA", (0, 1, 0.0, b""), ERROR_INVALID_ARGUMENT),
    ("VDLaddgenconstrExpA", (0, 1, -2.0, b""), ERROR_INVALID_ARGUMENT),
    ("VDLaddgenconstrLogA", (0, 1, 1.0, b""), ERROR_INVALID_ARGUMENT),
    ("VDLaddgenconstrLogA", (0, 1, -0.5, b""), ERROR_INVALID_ARGUMENT),
    ("VDLaddgenconstrPow", (0, 1, math.nan, b""), ERROR_INVALID_ARGUMENT),
    ("VDLaddgenconstrSin", (0, 9, b""), ERROR_INDEX_OUT_OF_RANGE),
    ("VDLaddgenconstrExp", (-1, 0, b""), ERROR_INDEX_OUT_OF_RANGE),
])
def test_refused_adder_adds_nothing(model, adder, args, code):
    call(model, "VDLaddgenconstrAbs", model, b"kept", 0, 1)
    with pytest.raises(LibraryError) as err:
        call(model, adder, model, b"bad", *args)
    assert err.value.code == code
    assert bridge.VDLgetmerrormsg(model)
    update(model)
    assert count(model) == 1
    assert call(model, "VDLgetstrattrelement", model, b"GenConstrName", 0) == b"kept"


@pytest.mark.parametrize("options, message", [
    (b"FuncPiece=3", "Unknown option 'FuncPiece'"),
    (b"FuncPieces=2 Pieces=3", "Unknown option 'Pieces'"),
    (b"FuncPieces=abc", "Invalid value 'abc' for option 'FuncPieces'"),
    (b"FuncPieces=2.5", "Invalid value '2.5' for option 'FuncPieces'"),
    (b"FuncPieceError=", "Invalid value '' for option 'FuncPieceError'"),
    (b"FuncPieceError=0", "Invalid value '0' for option 'FuncPieceError'"),
    (b"FuncPieceRatio=2", "Invalid value '2' for option 'FuncPieceRatio'"),
    (b"FuncPieceLength=1e-9", "Invalid value '1e-9' for option 'FuncPieceLength'"),
])
def test_bad_options_are_named(model, options, message):
    with pytest.raises(LibraryError) as err:
        call(model, "VDLaddgenconstrExp", model, b"curve", 0, 1, options)
    assert err.value.code == ERROR_INVALID_ARGUMENT
    text = bridge.VDLgetmerrormsg(model).decode()
    assert text.startswith("General constraint 'curve' (EXP): " + message)
    update(model)
    assert count(model) == 0


@pytest.mark.parametrize("adder, args, message", [
    ("VDLaddgenconstrPWL", (0, 1, 3, [0.0, 2.0, 1.0], [0.0, 0.0, 0.0]), "(PWL) has breakpoints whose x values decrease"),
    ("VDLaddgenconstrPWL", (0, 1, 1, [0.0], [0.0]), "(PWL) needs at least two breakpoints"),
    ("VDLaddgenconstrLogA", (0, 1, 1.0, b""), "(LOGA) needs a base greater than 0 and other than 1"),
    ("VDLaddgenconstrExpA", (0, 1, 0.0, b""), "(EXPA) needs a base greater than 0"),
])
def test_bad_data_is_named(model, adder, args, message):
    with pytest.raises(LibraryError):
        call(model, adder, model, b"g7", *args)
    assert bridge.VDLgetmerrormsg(model).decode().startswith("General constraint 'g7' " + message)


@pytest.mark.parametrize("reader, index, code", [
    ("VDLgetgenconstrMax", 0, ERROR_INVALID_ARGUMENT),  # an ABS constraint
    ("VDLgetgenconstrIndicator", 0, ERROR_INVALID_ARGUMENT),
    ("VDLgetgenconstrAbs", 1, ERROR_INDEX_OUT_OF_RANGE),
    ("VDLgetgenconstrAbs", -1, ERROR_INDEX_OUT_OF_RANGE),
])
def test_reader_refusals(model, reader, index, code):
    call(model, "VDLaddgenconstrAbs", model, None, 0, 1)
    update(model)
    result = getattr(bridge, reader)(model, index)
    assert result[0] == code and not any(result[1:])


def test_deleting_a_general_constraint_renumbers_the_rest(model):
    for name, resvar in ((b"a", 0), (b"b", 1), (b"c", 2)):
        call(model, "VDLaddgenconstrAbs", model, name, resvar, 3)
    update(model)
    call(model, "VDLdelgenconstrs", model, 1, [1])
    assert count(model) == 3  # until the update
    update(model)
    assert attr_list(model, "VDLgetstrattrlist", "GenConstrName", 2) == [b"a", b"c"]
    assert call(model, "VDLgetgenconstrAbs", model, 1) == (2, 3)


def test_deleting_variables_renumbers_and_drops_them(model):
    call(model, "VDLaddgenconstrMax", model, b"max", 3, 3, [0, 1, 2], 0.0)
    call(model, "VDLaddgenconstrIndicator", model, b"ind", 0, 1, 2, [1, 3], [1.0, 2.0], b"<", 1.0)
    call(model, "VDLaddgenconstrAbs", model, b"abs", 0, 1)
    call(model, "VDLaddgenconstrOr", model, b"or", 1, 2, [2, 3])
    update(model)
    call(model, "VDLdelvars", model, 2, [1, 0])
    update(model)
    # the constraints keep their places and names
    assert count(model) == 4
    assert attr_list(model, "VDLgetstrattrlist", "GenConstrName", 4) == [b"max", b"ind", b"abs", b"or"]
    assert call(model, "VDLgetgenconstrMax", model, 0) == (1, [0], 0.0)
    # their resultant, indicator or argument variable is gone
    for reader, index in (("VDLgetgenconstrIndicator", 1), ("VDLgetgenconstrAbs", 2), ("VDLgetgenconstrOr", 3)):
        assert getattr(bridge, reader)(model, index)[0] == ERROR_DATA_NOT_AVAILABLE
    assert attr_list(model, "VDLgetintattrlist", "GenConstrType", 4) == [MAX, INDICATOR, ABS, OR]


def test_deleting_a_row_variable_of_an_indicator_keeps_it_readable(model):
    call(model, "VDLaddgenconstrIndicator", model, b"ind", 0, 1, 3, [1, 2, 3], [1.0, 2.0, 3.0], b"<", 1.0)
    call(model, "VDLdelvars", model, 1, [2])
    update(model)
    assert call(model, "VDLgetgenconstrIndicator", model, 0) == (0, 1, [1, 2], [1.0, 3.0], ord("<"), 1.0)


@pytest.mark.parametrize("mode", [0, 1])
def test_counts_and_names_follow_the_handle_lists(bare, mode):
    model = bare
    set_update_mode(model, mode)
    m = Mirror(model)
    x, y = m.add_var("x"), m.add_var("y")
    m.update()
    a = m.add_genconstr("a", "VDLaddgenconstrAbs", x, y)
    b = m.add_genconstr("b", "VDLaddgenconstrAnd", x, 1, [y])
    assert [a.index, b.index] == [-1, -1]  # whatever the update mode
    z = m.add_var("z")
    if mode == 1:  # a pending variable is referable by its future index
        m.add_genconstr("c", "VDLaddgenconstrMax", z, 2, [x, y], 0.0)
    else:
        with pytest.raises(LibraryError) as err:
            m.add_genconstr("c", "VDLaddgenconstrMax", z, 2, [x, y], 0.0)
        assert err.value.code == ERROR_INDEX_OUT_OF_RANGE
    m.update()
    m.check()
    m.remove("genconstr", a)
    d = m.add_genconstr("d", "VDLaddgenconstrOr", y, 1, [x])
    m.update()
    assert [h.name for h in m.lists["genconstr"]] == (["b", "c", "d"] if mode == 1 else ["b", "d"])
    assert d.index == len(m.lists["genconstr"]) - 1
    m.check()
    assert call(model, "VDLgetgenconstrOr", model, d.index) == (1, [0])


# ---------------------------------------------------------------------- SOS

def test_sos_round_trip(model):
    call(model, "VDLaddsos", model, 2, 5, [1, 2], [0, 3], [0, 1, 2, 2, 3], [3, 1, 2, 1.0, -9e99])
    assert count(model, b"NumSOS") == 0
    update(model)
    assert count(model, b"NumSOS") == 2
    assert call(model, "VDLgetsos", model, 0, 2) == ([1, 2], [0, 3], [0, 1, 2, 2, 3], [3.0, 1.0, 2.0, 1.0, -9e99])
    assert call(model, "VDLgetsos", model, 1, 1) == ([2], [0], [2, 3], [1.0, -9e99])
    assert call(model, "VDLgetintattr", model, b"IsMIP") == 1


@pytest.mark.parametrize("numsos, types, beg, ind, weight, code", [
    (1, [3], [0], [0, 1], [1.0, 2.0], ERROR_INVALID_ARGUMENT),
    (1, [1], [0], [0, 4], [1.0, 2.0], ERROR_INDEX_OUT_OF_RANGE),
    (1, [1], [0], [0, 1], [1.0, math.nan], ERROR_INVALID_ARGUMENT),
    (1, [1], [0], [0, 1], [-math.inf, 2.0], ERROR_INVALID_ARGUMENT),  # a weight orders its member: finite
    (1, [2], [0], [0, 1], [1.0, INFINITY], ERROR_INVALID_ARGUMENT),
    (1, [1], [0], [1, 1], [1.0, 2.0], ERROR_INVALID_ARGUMENT),  # a member twice
    (1, [2], [0], [0, 1], [2.0, 2.0], ERROR_INVALID_ARGUMENT),  # a weight twice
    (2, [1, 1], [1, 0], [0, 1], [1.0, 2.0], ERROR_INVALID_ARGUMENT),  # starts descending
    (1, [1], [3], [0, 1], [1.0, 2.0], ERROR_INVALID_ARGUMENT),
    (-1, [], [], [0, 1], [1.0, 2.0], ERROR_INVALID_ARGUMENT),
    (1, [1], [0], [0, 1], None, ERROR_NULL_ARGUMENT),
])
def test_refused_sos_adds_nothing(model, numsos, types, beg, ind, weight, code):
    call(model, "VDLaddsos", model, 1, 1, [1], [0], [3], [1.0])
    with pytest.raises(LibraryError) as err:
        call(model, "VDLaddsos", model, numsos, len(ind), types, beg, ind, weight)
    assert err.value.code == code
    update(model)
    assert count(model, b"NumSOS") == 1


def test_sos_members_follow_deletions(bare):
    model = bare
    set_update_mode(model, 1)
    m = Mirror(model)
    w, x, y, z = (m.add_var(n) for n in "wxyz")
    m.update()
    first = m.add_sos([w, x, y], [1.0, 2.0, 3.0])
    m.add_sos([y, z], [1.0, 2.0], sostype=2)
    m.update()
    m.remove("var", x)
    m.remove("sos", first)
    m.update()
    m.check()
    assert call(model, "VDLgetsos", model, 0, 1) == ([2], [0], [1, 2], [1.0, 2.0])
    with pytest.raises(LibraryError) as err:
        call(model, "VDLgetsos", model, 0, 2)
    assert err.value.code == ERROR_INDEX_OUT_OF_RANGE

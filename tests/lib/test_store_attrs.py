"""The attribute table through the bridge: information, scalar, element and
list access, pending writes, range and value checks, failures that change
nothing."""
import math

import pytest

from store_support import (ERROR_DATA_NOT_AVAILABLE, ERROR_INDEX_OUT_OF_RANGE, ERROR_INVALID_ARGUMENT,
                           ERROR_UNKNOWN_ATTRIBUTE, INFINITY, UNDEFINED, LibraryError, attr_list, bridge, call,
                           set_update_mode)

GROUPS = {
    0: "NumConstrs NumVars NumSOS NumQConstrs NumGenConstrs NumNZs DNumNZs NumQNZs NumQCNZs NumIntVars "
       "NumBinVars NumPWLObjVars ModelName ModelSense ObjCon IsMIP IsQP IsQCP IsMultiObj IISMinimal Kappa "
       "KappaExact MaxCoeff MinCoeff MaxBound MinBound MaxObjCoeff MinObjCoeff MaxRHS MinRHS MaxQCRHS MinQCRHS "
       "MaxQCCoeff MinQCCoeff MaxQCLCoeff MinQCLCoeff MaxQObjCoeff MinQObjCoeff ObjVal ObjBound ObjBoundC "
       "PoolObjBound PoolObjVal MIPGap Runtime Work Status SolCount IterCount NodeCount BarIterCount "
       "FarkasProof NumStart TuneResultCount Fingerprint ConcurrentWinMethod "
       "MaxVio BoundVio BoundSVio BoundVioIndex BoundSVioIndex BoundVioSum BoundSVioSum ConstrVio ConstrSVio "
       "ConstrVioIndex ConstrSVioIndex ConstrVioSum ConstrSVioSum ConstrResidual ConstrSResidual "
       "ConstrResidualIndex ConstrSResidualIndex ConstrResidualSum ConstrSResidualSum DualVio DualSVio "
       "DualVioIndex DualSVioIndex DualVioSum DualSVioSum DualResidual DualSResidual DualResidualIndex "
       "DualSResidualIndex DualResidualSum DualSResidualSum ComplVio ComplVioIndex ComplVioSum IntVio "
       "IntVioIndex IntVioSum ObjNCon ObjNPriority ObjNWeight ObjNRelTol ObjNAbsTol ObjNVal ObjNName NumObj "
       "ScenNName ScenNObjBound ScenNObjVal NumScenarios",
    1: "LB UB Obj VType VarName X RC Xn BarX Start VarHintVal VarHintPri BranchPriority Partition VBasis "
       "PWLObjCvx PoolIgnore IISLB IISUB IISLBForce IISUBForce SAObjLow SAObjUp SALBLow SALBUp SAUBLow SAUBUp "
       "UnbdRay PStart PreFixVal VarPreStat VTag ObjN ScenNLB ScenNUB ScenNObj ScenNX",
    2: "Sense RHS ConstrName Pi Slack CBasis IISConstr IISConstrForce SARHSLow SARHSUp FarkasDual DStart Lazy "
       "CTag ScenNRHS",
    3: "IISSOS IISSOSForce",
    4: "QCSense QCRHS QCName IISQConstr IISQConstrForce QCPi QCSlack QCTag",
    5: "GenConstrType GenConstrName IISGenConstr IISGenConstrForce FuncPieceError FuncPieceLength "
       "FuncPieceRatio FuncPieces",
}


@pytest.fixture
def model(env):
    """Three updated variables x0..x2 (lb 0, 1, 2) and one row c0: x0 + 2 x1 <= 4."""
    code, m = bridge.VDLnewmodel(env, b"base", 3, [1.0, 2.0, 3.0], [0.0, 1.0, 2.0], None, b"CIB",
                                 [b"x0", b"x1", b"x2"])
    assert code == 0
    call(m, "VDLaddconstr", m, 2, [0, 1], [1.0, 2.0], b"<", 4.0, b"c0")
    call(m, "VDLupdatemodel", m)
    yield m
    bridge.VDLfreemodel(m)


def lb(model, n=3):
    return attr_list(model, "VDLgetdblattrlist", "LB", n)


def error_of(fn, model, *args):
    with pytest.raises(LibraryError) as err:
        call(model, fn, model, *args)
    return err.value.code


def test_every_attribute_name_with_its_element_kind(model):
    listed = [call(model, "VDLgetattrname", model, i).decode()
              for i in range(bridge.VDLgetnumattributes(model))]
    expected = {name: kind for kind, text in GROUPS.items() for name in text.split()}
    assert sorted(listed) == sorted(expected)
    for name, kind in expected.items():
        assert call(model, "VDLgetattrinfo", model, name.encode())[1] == kind


@pytest.mark.parametrize("name, info", [
    ("NumVars", (1, 0, 0)), ("numvars", (1, 0, 0)), ("MODELNAME", (3, 0, 1)), ("ObjCon", (2, 0, 1)),
    ("vtype", (0, 1, 1)), ("X", (2, 1, 0)), ("Sense", (0, 2, 1)), ("QCSense", (0, 4, 1)),
    ("GenConstrType", (1, 5, 0)), ("IISSOSForce", (1, 3, 1)),
])
def test_attribute_information(model, name, info):
    assert call(model, "VDLgetattrinfo", model, name.encode()) == info


@pytest.mark.parametrize("name", [b"NoSuchAttr", b"BatchID", b""])
def test_unknown_names(model, name):
    assert bridge.VDLgetattrinfo(model, name) == (ERROR_UNKNOWN_ATTRIBUTE, 0, 0, 0)
    assert bridge.VDLisattravailable(model, name) == 0
    assert bridge.VDLprefetchattr(model, name) == ERROR_UNKNOWN_ATTRIBUTE


def test_null_and_freed_models_are_refused(env):
    _, m = bridge.VDLnewmodel(env, b"", 0, None, None, None, None, None)
    assert bridge.VDLfreemodel(m) == 0
    for handle in (None, m):
        assert bridge.VDLgetintattr(handle, b"NumVars")[0] != 0
        assert bridge.VDLaddvar(handle, 0, None, None, 0.0, 0.0, 1.0, b"C", None) != 0
        assert bridge.VDLgetnumattributes(handle) == 0
        assert bridge.VDLgetenv(handle) is None
    assert bridge.VDLfreemodel(m) != 0


def test_model_environment_is_a_copy(env, model):
    copy = bridge.VDLgetenv(model)
    assert copy is not None and bridge.VDLgetenv(model) is not env
    set_update_mode(model, 0)
    assert call(model, "VDLgetintparaminfo", env, b"UpdateMode")[0] == 1


def test_writes_wait_for_the_update(model):
    call(model, "VDLsetdblattrelement", model, b"LB", 1, -5.0)
    call(model, "VDLsetstrattr", model, b"ModelName", b"renamed")
    call(model, "VDLsetcharattrelement", model, b"VType", 0, ord("I"))
    call(model, "VDLsetstrattrelement", model, b"VarName", 2, b"z")
    assert lb(model) == [0.0, 1.0, 2.0]
    assert call(model, "VDLgetstrattr", model, b"ModelName") == b"base"
    assert call(model, "VDLgetvarbyname", model, b"z") == -1
    call(model, "VDLupdatemodel", model)
    assert lb(model) == [0.0, -5.0, 2.0]
    assert call(model, "VDLgetstrattr", model, b"ModelName") == b"renamed"
    assert call(model, "VDLgetcharattrelement", model, b"VType", 0) == ord("I")
    assert call(model, "VDLgetvarbyname", model, b"z") == 2


def test_later_writes_win(model):
    call(model, "VDLsetdblattrlist", model, b"UB", 2, [0, 0], [7.0, 8.0])
    call(model, "VDLsetdblattrelement", model, b"UB", 0, 9.0)
    call(model, "VDLupdatemodel", model)
    assert call(model, "VDLgetdblattrelement", model, b"UB", 0) == 9.0


@pytest.mark.parametrize("value, stored", [
    (math.inf, INFINITY), (-math.inf, -INFINITY), (UNDEFINED, UNDEFINED), (2e100, 2e100), (-1.5, -1.5),
])
def test_double_values_stored(model, value, stored):
    call(model, "VDLsetdblattrelement", model, b"UB", 0, value)
    call(model, "VDLupdatemodel", model)
    assert call(model, "VDLgetdblattrelement", model, b"UB", 0) == stored


@pytest.mark.parametrize("fn, args", [
    ("VDLsetdblattrelement", (b"LB", 0, math.nan)),
    ("VDLsetdblattr", (b"ObjCon", math.nan)),
    ("VDLsetcharattrelement", (b"VType", 0, ord("X"))),
    ("VDLsetcharattrelement", (b"VType", 0, 0)),
    ("VDLsetcharattrelement", (b"Sense", 0, ord("L"))),
    ("VDLsetintattr", (b"ModelSense", 0)),
    ("VDLsetintattr", (b"NumVars", 4)),
    ("VDLsetdblattrelement", (b"X", 0, 1.0)),
    ("VDLsetdblattr", (b"LB", 1.0)),
    ("VDLsetintattrelement", (b"LB", 0, 1)),
    ("VDLsetdblattrelement", (b"ObjCon", 0, 1.0)),
])
def test_refused_writes(model, fn, args):
    assert error_of(fn, model, *args) == ERROR_INVALID_ARGUMENT
    assert bridge.VDLgetmerrormsg(model)


@pytest.mark.parametrize("fn, args", [
    ("VDLsetdblattrlist", (b"LB", 3, [0, 1, 3], [9.0, 9.0, 9.0])),
    ("VDLsetdblattrlist", (b"LB", 3, [0, -1, 2], [9.0, 9.0, 9.0])),
    ("VDLsetdblattrlist", (b"LB", 3, [0, 1, 2], [9.0, math.nan, 9.0])),
])
def test_failed_list_write_changes_nothing(model, fn, args):
    with pytest.raises(LibraryError):
        call(model, fn, model, *args)
    call(model, "VDLupdatemodel", model)
    assert lb(model) == [0.0, 1.0, 2.0]


def test_list_value_arrays_shorter_than_the_count_are_refused(model):
    with pytest.raises(ValueError):
        bridge.VDLsetdblattrlist(model, b"LB", 3, [0, 1, 2], [1.0])
    with pytest.raises(ValueError):
        bridge.VDLgetdblattrlist(model, b"LB", 2, [0])


@pytest.mark.parametrize("index", [-1, 3, 2**31 - 1])
def test_read_index_out_of_range(model, index):
    assert bridge.VDLgetdblattrelement(model, b"LB", index) == (ERROR_INDEX_OUT_OF_RANGE, 0.0)
    code, values = bridge.VDLgetdblattrlist(model, b"LB", 2, [0, index])
    assert code == ERROR_INDEX_OUT_OF_RANGE and values == [0.0, 0.0]


@pytest.mark.parametrize("mode", [0, 1])
def test_pending_elements_by_update_mode(model, mode):
    set_update_mode(model, mode)
    call(model, "VDLaddvar", model, 0, None, None, 0.0, 3.0, 4.0, b"C", b"x3")
    # reads see the last update in both modes
    assert error_of("VDLgetdblattrelement", model, b"LB", 3) in (ERROR_DATA_NOT_AVAILABLE, ERROR_INDEX_OUT_OF_RANGE)
    if mode == 1:
        call(model, "VDLsetdblattrelement", model, b"LB", 3, 3.5)
        call(model, "VDLupdatemodel", model)
        assert call(model, "VDLgetdblattrelement", model, b"LB", 3) == 3.5
    else:
        assert error_of("VDLsetdblattrelement", model, b"LB", 3, 3.5) == ERROR_INDEX_OUT_OF_RANGE
        call(model, "VDLupdatemodel", model)
        assert call(model, "VDLgetdblattrelement", model, b"LB", 3) == 3.0


def test_scalar_element_and_list_reads_agree(model):
    values = attr_list(model, "VDLgetdblattrlist", "Obj", 3)
    assert values == [call(model, "VDLgetdblattrelement", model, b"Obj", i) for i in range(3)] == [1.0, 2.0, 3.0]
    assert call(model, "VDLgetcharattrlist", model, b"vtype", 3, [2, 0, 2]) == [ord("B"), ord("C"), ord("B")]
    assert call(model, "VDLgetstrattrlist", model, b"VarName", 0, []) == []
    assert call(model, "VDLgetcharattrlist", model, b"Sense", 1, [0]) == [ord("<")]


@pytest.mark.parametrize("fn, args", [
    ("VDLgetintattr", (b"ObjCon",)), ("VDLgetdblattr", (b"LB",)), ("VDLgetintattrelement", (b"LB", 0)),
    ("VDLgetdblattrelement", (b"NumVars", 0)), ("VDLgetstrattrlist", (b"VType", 1, [0])),
])
def test_reads_of_the_wrong_type_or_kind(model, fn, args):
    assert error_of(fn, model, *args) == ERROR_INVALID_ARGUMENT


def test_results_before_a_solve(model):
    assert call(model, "VDLgetintattr", model, b"Status") == 1
    assert call(model, "VDLgetintattr", model, b"SolCount") == 0
    assert error_of("VDLgetdblattr", model, b"ObjVal") == ERROR_DATA_NOT_AVAILABLE
    assert error_of("VDLgetdblattrlist", model, b"X", 1, [0]) == ERROR_DATA_NOT_AVAILABLE
    assert bridge.VDLisattravailable(model, b"X") == 0
    assert bridge.VDLisattravailable(model, b"ObjVal") == 0
    assert bridge.VDLisattravailable(model, b"NumVars") == 1
    assert bridge.VDLisattravailable(model, b"LB") == 1
    assert bridge.VDLprefetchattr(model, b"X") == 0
    code, text = bridge.VDLgetjsonsolution(model)
    assert code == 0
    assert text == b'{"SolutionInfo": {"Status": 1, "SolCount": 0}, "Vars": [], "Constrs": []}'


def test_stored_extras_follow_deletions(model):
    assert attr_list(model, "VDLgetdblattrlist", "Start", 3) == [UNDEFINED] * 3
    call(model, "VDLsetdblattrlist", model, b"Start", 2, [1, 2], [10.0, 20.0])
    call(model, "VDLsetstrattrelement", model, b"VTag", 2, b"t2")
    call(model, "VDLdelvars", model, 1, [1])
    call(model, "VDLupdatemodel", model)
    assert attr_list(model, "VDLgetdblattrlist", "Start", 2) == [UNDEFINED, 20.0]
    assert attr_list(model, "VDLgetstrattrlist", "VTag", 2) == [b"", b"t2"]
    assert attr_list(model, "VDLgetintattrlist", "IISLBForce", 2) == [-1, -1]


def test_model_statistics(model):
    call(model, "VDLaddqconstr", model, 1, [0], [3.0], 2, [0, 1], [1, 0], [1.0, 2.0], b"<", 5.0, b"q")
    call(model, "VDLupdatemodel", model)
    expected = {b"NumIntVars": 2, b"NumBinVars": 1, b"IsMIP": 1, b"IsQP": 0, b"IsQCP": 1, b"NumQCNZs": 1,
                b"NumNZs": 2}
    assert {k: call(model, "VDLgetintattr", model, k) for k in expected} == expected
    doubles = {b"MaxCoeff": 2.0, b"MinCoeff": 1.0, b"MaxBound": 2.0, b"MinBound": 1.0, b"MaxObjCoeff": 3.0,
               b"MinObjCoeff": 1.0, b"MaxRHS": 4.0, b"MaxQCCoeff": 3.0, b"MaxQCLCoeff": 3.0, b"MaxQCRHS": 5.0}
    assert {k: call(model, "VDLgetdblattr", model, k) for k in doubles} == doubles


def test_model_attributes_round_trip(model):
    call(model, "VDLsetintattr", model, b"modelsense", -1)
    call(model, "VDLsetdblattr", model, b"ObjCon", 2.5)
    call(model, "VDLupdatemodel", model)
    assert call(model, "VDLgetintattr", model, b"ModelSense") == -1
    assert call(model, "VDLgetdblattr", model, b"ObjCon") == 2.5


def test_setting_the_sense_of_a_range_row_makes_it_one_sided(model):
    set_update_mode(model, 0)
    call(model, "VDLaddrangeconstr", model, 1, [0], [1.0], 1.0, 3.0, b"r")
    call(model, "VDLupdatemodel", model)
    assert call(model, "VDLgetdblattr", model, b"MinRHS") == 1.0
    call(model, "VDLsetcharattrelement", model, b"Sense", 1, ord(">"))
    call(model, "VDLupdatemodel", model)
    assert call(model, "VDLgetdblattr", model, b"MinRHS") == 3.0


def test_environment_copy_dies_with_its_model(env):
    _, m = bridge.VDLnewmodel(env, b"", 0, None, None, None, None, None)
    copy = bridge.VDLgetenv(m)
    assert bridge.VDLgetintparaminfo(copy, b"UpdateMode")[0] == 0
    bridge.VDLfreemodel(m)
    assert bridge.VDLgetintparaminfo(copy, b"UpdateMode")[0] != 0
    assert bridge.VDLgeterrormsg(copy)


def test_log_callback_installation(model):
    import vordalpy
    stub = vars(vordalpy)["__capi__"]["logcallbackstub"]
    assert bridge.VDLsetlogcallbackfunc(model, stub, None) == 0
    assert bridge.VDLsetlogcallbackfunc(model, None, None) == 0
    assert bridge.VDLsetlogcallbackfunc(None, stub, None) != 0
    with pytest.raises(TypeError):
        bridge.VDLsetlogcallbackfunc(model, 5, None)

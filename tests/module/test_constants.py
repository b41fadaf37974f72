"""The VDL constant namespace and its attribute, parameter, status, error and
callback namespaces."""
import re

import pytest

import vordalpy
from vordalpy import VDL, VordalError
from namespace_support import class_items

namespace = vars(vordalpy)
AttrConstClass = namespace["AttrConstClass"]
ParamConstClass = namespace["ParamConstClass"]
CallbackClass = namespace["CallbackClass"]
ErrorConstClass = namespace["ErrorConstClass"]
StatusConstClass = namespace["StatusConstClass"]


def members(cls):
    """Class attributes that are not dunder names or methods, in order."""
    return [(k, v) for k, v in vars(cls).items() if not k.startswith("__") and not callable(v)]


STATUS = [("LOADED", 1), ("OPTIMAL", 2), ("INFEASIBLE", 3), ("INF_OR_UNBD", 4), ("UNBOUNDED", 5),
          ("CUTOFF", 6), ("ITERATION_LIMIT", 7), ("NODE_LIMIT", 8), ("TIME_LIMIT", 9),
          ("SOLUTION_LIMIT", 10), ("INTERRUPTED", 11), ("NUMERIC", 12), ("SUBOPTIMAL", 13),
          ("INPROGRESS", 14), ("USER_OBJ_LIMIT", 15), ("WORK_LIMIT", 16), ("MEM_LIMIT", 17)]

ERRORS = [("OUT_OF_MEMORY", 10001), ("NULL_ARGUMENT", 10002), ("INVALID_ARGUMENT", 10003),
          ("UNKNOWN_ATTRIBUTE", 10004), ("DATA_NOT_AVAILABLE", 10005), ("INDEX_OUT_OF_RANGE", 10006),
          ("UNKNOWN_PARAMETER", 10007), ("VALUE_OUT_OF_RANGE", 10008), ("SIZE_LIMIT_EXCEEDED", 10010),
          ("CALLBACK", 10011), ("FILE_READ", 10012), ("FILE_WRITE", 10013), ("NUMERIC", 10014),
          ("IIS_NOT_INFEASIBLE", 10015), ("NOT_FOR_MIP", 10016), ("OPTIMIZATION_IN_PROGRESS", 10017),
          ("DUPLICATES", 10018), ("NODEFILE", 10019), ("Q_NOT_PSD", 10020),
          ("QCP_EQUALITY_CONSTRAINT", 10021), ("NETWORK", 10022), ("JOB_REJECTED", 10023),
          ("NOT_SUPPORTED", 10024), ("EXCEED_2B_NONZEROS", 10025), ("INVALID_PIECEWISE_OBJ", 10026),
          ("UPDATEMODE_CHANGE", 10027), ("CLOUD", 10028), ("MODEL_MODIFICATION", 10029),
          ("QSWORKER", 10030), ("TUNE_MODEL_TYPES", 10031), ("NOT_IN_MODEL", 20001),
          ("FAILED_TO_CREATE_MODEL", 20002), ("INTERNAL", 20003)]


def error_constants():
    entries = [("ERROR_" + name, value) for name, value in ERRORS]
    entries.insert(entries.index(("ERROR_NOT_IN_MODEL", 20001)), ("ERROR_SECURITY", 10032))
    return entries


# Every scalar constant of VDL, in the order of the class body.
VDL_SCALARS = STATUS + [
    ("BATCH_CREATED", 1), ("BATCH_SUBMITTED", 2), ("BATCH_ABORTED", 3), ("BATCH_FAILED", 4),
    ("BATCH_COMPLETED", 5),
    ("VERSION_MAJOR", 10), ("VERSION_MINOR", 0), ("VERSION_TECHNICAL", 3),
    ("BASIC", 0), ("NONBASIC_LOWER", -1), ("NONBASIC_UPPER", -2), ("SUPERBASIC", -3),
    ("LESS_EQUAL", "<"), ("GREATER_EQUAL", ">"), ("EQUAL", "="),
    ("CONTINUOUS", "C"), ("BINARY", "B"), ("INTEGER", "I"), ("SEMICONT", "S"), ("SEMIINT", "N"),
    ("MINIMIZE", 1), ("MAXIMIZE", -1),
    ("SOS_TYPE1", 1), ("SOS_TYPE2", 2),
] + [("GENCONSTR_" + name, code) for code, name in enumerate(
    "MAX MIN ABS AND OR NORM INDICATOR PWL POLY EXP EXPA LOG LOGA POW SIN COS TAN LOGISTIC".split())] + [
    ("INFINITY", 1e100), ("UNDEFINED", 1e101),
    ("MAXINT", 2000000000),
    ("MAX_NAMELEN", 255), ("MAX_STRLEN", 512), ("MAX_TAGLEN", 10240), ("MAX_CONCURRENT", 64),
    ("DEFAULT_QS_PORT", 61000),
] + error_constants() + [
    ("CUTS_AUTO", -1), ("CUTS_OFF", 0), ("CUTS_CONSERVATIVE", 1), ("CUTS_AGGRESSIVE", 2),
    ("CUTS_VERYAGGRESSIVE", 3),
    ("METHOD_NONE", -1), ("METHOD_AUTO", -1), ("METHOD_PRIMAL", 0), ("METHOD_DUAL", 1),
    ("METHOD_BARRIER", 2), ("METHOD_CONCURRENT", 3), ("METHOD_DETERMINISTIC_CONCURRENT", 4),
    ("METHOD_DETERMINISTIC_CONCURRENT_SIMPLEX", 5),
    ("FEASRELAX_LINEAR", 0), ("FEASRELAX_QUADRATIC", 1), ("FEASRELAX_CARDINALITY", 2),
    ("PHASE_MIP_NOREL", 0), ("PHASE_MIP_SEARCH", 1), ("PHASE_MIP_IMPROVE", 2),
]

# (group start, names) of the callback codes, in class body order.
CALLBACK_GROUPS = [
    (0, "POLLING PRESOLVE SIMPLEX MIP MIPSOL MIPNODE MESSAGE BARRIER MULTIOBJ IIS"),
    (1000, "PRE_COLDEL PRE_ROWDEL PRE_SENCHG PRE_BNDCHG PRE_COECHG"),
    (2000, "SPX_ITRCNT SPX_OBJVAL SPX_PRIMINF SPX_DUALINF SPX_ISPERT"),
    (7001, "BARRIER_ITRCNT BARRIER_PRIMOBJ BARRIER_DUALOBJ BARRIER_PRIMINF BARRIER_DUALINF BARRIER_COMPL"),
    (3000, "MIP_OBJBST MIP_OBJBND MIP_NODCNT MIP_SOLCNT MIP_CUTCNT MIP_NODLFT MIP_ITRCNT "
           "MIP_OPENSCENARIOS MIP_PHASE"),
    (4001, "MIPSOL_SOL MIPSOL_OBJ MIPSOL_OBJBST MIPSOL_OBJBND MIPSOL_NODCNT MIPSOL_SOLCNT "
           "MIPSOL_OPENSCENARIOS MIPSOL_PHASE"),
    (5001, "MIPNODE_STATUS MIPNODE_REL MIPNODE_OBJBST MIPNODE_OBJBND MIPNODE_NODCNT MIPNODE_SOLCNT "
           "MIPNODE_BRVAR MIPNODE_OPENSCENARIOS MIPNODE_PHASE"),
    (6001, "MSG_STRING RUNTIME WORK"),
    (8001, "MULTIOBJ_OBJCNT MULTIOBJ_SOLCNT MULTIOBJ_SOL"),
    (9001, "IIS_CONSTRMIN IIS_CONSTRMAX IIS_CONSTRGUESS IIS_BOUNDMIN IIS_BOUNDMAX IIS_BOUNDGUESS"),
]

ATTRIBUTE_NAMES = """
NumConstrs NumVars NumSOS NumQConstrs NumGenConstrs NumNZs DNumNZs NumQNZs NumQCNZs NumIntVars
NumBinVars NumPWLObjVars ModelName ModelSense ObjCon IsMIP IsQP IsQCP IsMultiObj IISMinimal Kappa
KappaExact MaxCoeff MinCoeff MaxBound MinBound MaxObjCoeff MinObjCoeff MaxRHS MinRHS MaxQCRHS
MinQCRHS MaxQCCoeff MinQCCoeff MaxQCLCoeff MinQCLCoeff MaxQObjCoeff MinQObjCoeff ObjVal ObjBound
ObjBoundC PoolObjBound PoolObjVal MIPGap Runtime Work Status SolCount IterCount NodeCount
BarIterCount FarkasProof NumStart TuneResultCount Fingerprint ConcurrentWinMethod
LB UB Obj VType VarName X RC Xn BarX Start VarHintVal VarHintPri BranchPriority Partition VBasis
PWLObjCvx PoolIgnore IISLB IISUB IISLBForce IISUBForce SAObjLow SAObjUp SALBLow SALBUp SAUBLow
SAUBUp UnbdRay PStart PreFixVal VarPreStat VTag
Sense RHS ConstrName Pi Slack CBasis IISConstr IISConstrForce SARHSLow SARHSUp FarkasDual DStart
Lazy CTag
IISSOS IISSOSForce
QCSense QCRHS QCName IISQConstr IISQConstrForce QCPi QCSlack QCTag
GenConstrType GenConstrName IISGenConstr IISGenConstrForce
FuncPieceError FuncPieceLength FuncPieceRatio FuncPieces
MaxVio BoundVio BoundSVio BoundVioIndex BoundSVioIndex BoundVioSum BoundSVioSum ConstrVio
ConstrSVio ConstrVioIndex ConstrSVioIndex ConstrVioSum ConstrSVioSum ConstrResidual
ConstrSResidual ConstrResidualIndex ConstrSResidualIndex ConstrResidualSum ConstrSResidualSum
DualVio DualSVio DualVioIndex DualSVioIndex DualVioSum DualSVioSum DualResidual DualSResidual
DualResidualIndex DualSResidualIndex DualResidualSum DualSResidualSum ComplVio ComplVioIndex
ComplVioSum IntVio IntVioIndex IntVioSum
ObjN ObjNCon ObjNPriority ObjNWeight ObjNRelTol ObjNAbsTol ObjNVal ObjNName NumObj
ScenNLB ScenNUB ScenNObj ScenNRHS ScenNName ScenNX ScenNObjBound ScenNObjVal NumScenarios
BatchErrorCode BatchErrorMessage BatchID BatchStatus
""".split()

# The parameter overview: (heading line, parameters listed under it).
PARAM_CATEGORIES = [
    ("  Termination: affect the termination of an optimize() call",
     "BarIterLimit BestBdStop BestObjStop Cutoff IterationLimit MemLimit NodeLimit SoftMemLimit "
     "SolutionLimit TimeLimit WorkLimit"),
    ("  Tolerances: control the allowable feasibility or optimality violations",
     "BarConvTol BarQCPConvTol FeasibilityTol IntFeasTol MarkowitzTol MIPGap MIPGapAbs OptimalityTol "
     "PSDTol"),
    ("  Simplex: affect the simplex algorithms",
     "InfUnbdInfo LPWarmStart NetworkAlg NormAdjust ObjScale PerturbValue Quad ScaleFlag Sifting "
     "SiftMethod SimplexPricing"),
    ("  Barrier: affect the barrier algorithms",
     "BarCorrectors BarHomogeneous BarOrder Crossover CrossoverBasis QCPDual"),
    ("  MIP: affect the MIP algorithms",
     "BranchDir ConcurrentMIP ConcurrentJobs DegenMoves Disconnected Heuristics ImproveStartGap "
     "ImproveStartNodes ImproveStartTime IntegralityFocus MinRelNodes MIPFocus MIQCPMethod NLPHeur "
     "NodefileDir NodefileStart NodeMethod NonConvex NoRelHeurTime NoRelHeurWork OBBT PartitionPlace "
     "PumpPasses RINS SolFiles SolutionNumber StartNodeLimit StartNumber SubMIPNodes Symmetry "
     "VarBranch ZeroObjNodes"),
    ("  Presolve: affect the presolve algorithms",
     "AggFill Aggregate DualReductions PreCrush PreDepRow PreDual PreMIQCPForm PrePasses PreQLinearize "
     "Presolve PreSOS1BigM PreSOS1Encoding PreSOS2BigM PreSOS2Encoding PreSparsify"),
    ("  Tuning: affect the operation of the tuning tool",
     "TuneCriterion TuneJobs TuneOutput TuneResults TuneTimeLimit TuneTrials TuneCleanup "
     "TuneTargetMIPGap TuneTargetTime TuneMetric"),
    ("  Multiple solutions: determines how the MIP search looks for solutions",
     "PoolGap PoolGapAbs PoolSearchMode PoolSolutions"),
    ("  MIP cuts: affect the generation of MIP cutting planes",
     "BQPCuts CliqueCuts CoverCuts CutAggPasses CutPasses Cuts FlowCoverCuts FlowPathCuts GomoryPasses "
     "GUBCoverCuts ImpliedCuts InfProofCuts MIPSepCuts MIRCuts ModKCuts NetworkCuts ProjImpliedCuts "
     "PSDCuts LiftProjectCuts RelaxLiftCuts RLTCuts StrongCGCuts SubMIPCuts ZeroHalfCuts"),
    ("  Distributed algorithms: used for distributed optimization", "WorkerPassword WorkerPool"),
    ("  Cloud: parameters used for cloud-based optimization", "CloudPool"),
    (None,  # the remote-solve heading is our own wording
     "QSAPIAccessID QSAPISecret QSAppName QSAuthToken QSBatchMode QSClientLog QSGroup QSIdleTimeout "
     "QSManager QSPriority QSQueueTimeout QSRouter QSTLSInsecure QuellixServer ServerPassword "
     "ServerTimeout UserName"),
    ("  Other:",
     "DisplayInterval FeasRelaxBigM FuncPieceError FuncPieceLength FuncPieceRatio FuncPieces FuncMaxVal "
     "IgnoreNames IISMethod JSONSolDetail LazyConstraints LogFile LogToConsole Method NumericFocus "
     "MultiObjMethod MultiObjPre ObjNumber OutputFlag Record ResultFile ScenarioNumber Seed Threads "
     "UpdateMode"),
]

PARAMETER_NAMES = """
BarIterLimit Cutoff IterationLimit MemLimit NodeLimit SoftMemLimit SolutionLimit TimeLimit WorkLimit
BestObjStop BestBdStop BarConvTol BarQCPConvTol FeasibilityTol IntFeasTol MarkowitzTol MIPGap
MIPGapAbs OptimalityTol PSDTol InfUnbdInfo LPWarmStart NetworkAlg NormAdjust ObjScale PerturbValue
Quad ScaleFlag Sifting SiftMethod SimplexPricing BarCorrectors BarHomogeneous BarOrder Crossover
CrossoverBasis QCPDual BranchDir DegenMoves ConcurrentJobs ConcurrentMIP Disconnected
DistributedMIPJobs Heuristics ImproveStartGap ImproveStartNodes ImproveStartTime MinRelNodes
MIPFocus MIQCPMethod NLPHeur NodefileDir NodefileStart NodeMethod NonConvex NoRelHeurTime
NoRelHeurWork OBBT PartitionPlace PumpPasses RINS SolFiles SolutionNumber SubMIPNodes Symmetry
VarBranch ZeroObjNodes TuneCriterion TuneJobs TuneMetric TuneOutput TuneResults TuneTimeLimit
TuneTrials TuneCleanup TuneTargetMIPGap TuneTargetTime PoolSearchMode PoolSolutions PoolGap
PoolGapAbs BQPCuts Cuts CliqueCuts CoverCuts FlowCoverCuts FlowPathCuts GUBCoverCuts ImpliedCuts
InfProofCuts MIPSepCuts MIRCuts ModKCuts NetworkCuts ProjImpliedCuts PSDCuts LiftProjectCuts
RelaxLiftCuts RLTCuts StrongCGCuts SubMIPCuts ZeroHalfCuts CutAggPasses CutPasses GomoryPasses
WorkerPassword WorkerPool QuellixServer ServerPassword ServerTimeout QSRouter QSGroup QSPriority
QSQueueTimeout QSTLSInsecure QSAppName QSClientLog QSIdleTimeout CloudPool CloudHost JobID
QSAPIAccessID QSAPISecret QSAuthToken QSBatchMode QSManager UserName AggFill Aggregate
DisplayInterval DualReductions FeasRelaxBigM FuncPieceError FuncPieceLength FuncPieceRatio
FuncPieces FuncMaxVal IISMethod IntegralityFocus JSONSolDetail LazyConstraints LogFile LogToConsole
Method NumericFocus MultiObjMethod MultiObjPre IgnoreNames ObjNumber OutputFlag PreCrush PreDepRow
PreDual PrePasses PreQLinearize Presolve PreSOS1BigM PreSOS1Encoding PreSOS2BigM PreSOS2Encoding
PreSparsify PreMIQCPForm Record ResultFile ScenarioNumber Seed StartNodeLimit StartNumber Threads
UpdateMode
""".split()


# ------------------------------------------------------------------ VDL --

def test_vdl_scalars_values_types_and_order():
    actual = [(k, v) for k, v in members(VDL) if k not in ("attr", "Attr", "param", "Param", "callback",
                                                            "Callback", "error", "Error", "status", "Status")]
    assert actual == VDL_SCALARS
    for name, value in VDL_SCALARS:
        assert type(getattr(VDL, name)) is type(value), name
    assert VDL.MAXINT == 2000000000 and VDL.INFINITY == 10.0 ** 100


@pytest.mark.parametrize("lower, upper, cls", [
    ("attr", "Attr", AttrConstClass),
    ("param", "Param", ParamConstClass),
    ("callback", "Callback", CallbackClass),
    ("error", "Error", ErrorConstClass),
    ("status", "Status", StatusConstClass),
])
def test_namespace_aliases_are_one_instance(lower, upper, cls):
    assert getattr(VDL, lower) is getattr(VDL, upper)
    assert type(getattr(VDL, lower)) is cls
    assert list(vars(VDL)).index(upper) == list(vars(VDL)).index(lower) + 1


def test_namespace_order_before_scalars():
    assert [k for k in vars(VDL) if not k.startswith("__")][:11] == [
        "attr", "Attr", "param", "Param", "callback", "Callback", "error", "Error", "status", "Status",
        "LOADED"]


def test_status_and_error_namespaces_match_vdl():
    assert members(StatusConstClass) == STATUS
    assert members(ErrorConstClass) == ERRORS
    for name, value in STATUS:
        assert getattr(VDL, name) == getattr(VDL.Status, name) == value
    for name, value in ERRORS:
        assert getattr(VDL, "ERROR_" + name) == getattr(VDL.Error, name) == value
    assert VDL.ERROR_SECURITY == 10032
    with pytest.raises(AttributeError):
        VDL.Error.SECURITY


def test_callback_codes():
    expected = [(name, start + i) for start, names in CALLBACK_GROUPS for i, name in enumerate(names.split())]
    assert members(CallbackClass) == expected
    where = dict(members(CallbackClass)[:10])
    phase = {"PRE": "PRESOLVE", "SPX": "SIMPLEX", "BARRIER": "BARRIER", "MIP": "MIP", "MIPSOL": "MIPSOL",
             "MIPNODE": "MIPNODE", "MSG": "MESSAGE", "RUNTIME": "MESSAGE", "WORK": "MESSAGE",
             "MULTIOBJ": "MULTIOBJ", "IIS": "IIS"}
    for name, code in expected[10:]:
        assert code // 1000 == where[phase[name.split("_")[0]]], name
    assert (VDL.Callback.MIPNODE, VDL.Callback.MIP_OBJBST, VDL.Callback.PRE_COLDEL) == (5, 3000, 1000)
    assert (VDL.Callback.MIPSOL_SOL, VDL.Callback.MSG_STRING) == (4001, 6001)


def test_model_map_is_empty_after_import(run_python):
    # Solves with callbacks leave their keys behind, so ask a fresh interpreter.
    run_python("""
        import vordalpy
        assert vars(vordalpy)["__modelmap"] == {}
    """)


def test_callback_namespace_instance_and_model_map(monkeypatch):
    assert type(namespace["__modelmap"]) is dict
    shared = VDL.Callback
    assert vars(shared) == {"_CallbackClass__cbfunc": None}

    class Model:
        def getAttr(self, name):
            return {"NumVars": 7}[name]

    def user_callback(model, where):
        pass

    monkeypatch.setitem(namespace, "Model", Model)
    state = CallbackClass(Model(), user_callback)
    assert vars(state) == {"_CallbackClass__cbfunc": user_callback, "_n": 7, "_errorcount": 0, "_firsterror": None}
    monkeypatch.delitem(namespace, "Model")
    assert vars(CallbackClass(Model(), user_callback)) == {"_CallbackClass__cbfunc": user_callback}


# --------------------------------------------------------------- guards --

GUARDED = [
    (VDL.attr, "NumVars", "Modifying Vordal attribute constant not allowed"),
    (VDL.Attr, "NotAnAttribute", "Modifying Vordal attribute constant not allowed"),
    (VDL.param, "Threads", "Modifying Vordal parameter constant not allowed"),
    (VDL.Param, "_private", "Modifying Vordal parameter constant not allowed"),
    (VDL.status, "OPTIMAL", "Modifying Vordal status constant not allowed"),
    (VDL.Status, "NEW_NAME", "Modifying Vordal status constant not allowed"),
]


@pytest.mark.parametrize("instance, name, message", GUARDED)
def test_guards_refuse_every_assignment(instance, name, message):
    before = getattr(instance, name, None)
    with pytest.raises(VordalError) as caught:
        setattr(instance, name, 4)
    assert (caught.value.errno, caught.value.message, caught.value.args) == (0, message, (0, message))
    assert getattr(instance, name, None) == before
    assert vars(instance) == {}


@pytest.mark.parametrize("instance, name, message", GUARDED[::2])
def test_guard_takes_its_arguments_by_keyword(instance, name, message):
    with pytest.raises(VordalError, match=message):
        type(instance).__setattr__(self=instance, name=name, value=1)
    with pytest.raises(TypeError):
        type(instance).__setattr__(instance, name)


@pytest.mark.parametrize("instance, name", [(VDL.attr, "NumVars"), (VDL.param, "Threads")])
def test_delete_through_instance_fails_and_keeps_member(instance, name):
    with pytest.raises(AttributeError):
        delattr(instance, name)
    assert getattr(instance, name) == name


@pytest.mark.parametrize("cls, name", [
    (AttrConstClass, "NumVars"), (ParamConstClass, "Threads"), (StatusConstClass, "OPTIMAL"), (VDL, "OPTIMAL"),
])
def test_class_level_assignment_is_not_guarded(monkeypatch, cls, name):
    monkeypatch.setattr(cls, name, 99)
    assert getattr(cls, name) == 99


@pytest.mark.parametrize("instance, alias, cls, name, value", [
    (VDL.Callback, VDL.callback, CallbackClass, "MIPNODE", 5),
    (VDL.Error, VDL.error, ErrorConstClass, "NOT_IN_MODEL", 20001),
])
def test_unguarded_instances_accept_assignment(instance, alias, cls, name, value):
    try:
        setattr(instance, name, -7)
        assert getattr(alias, name) == -7
        assert getattr(cls, name) == value
    finally:
        delattr(instance, name)
    assert getattr(instance, name) == value


# ------------------------------------------------------ name namespaces --

@pytest.mark.parametrize("cls, expected", [
    (AttrConstClass, ATTRIBUTE_NAMES),
    (ParamConstClass, PARAMETER_NAMES),
])
def test_name_members_hold_their_own_name(cls, expected):
    items = class_items(cls)
    assert [k for k, _ in items[:3]] == ["__module__", "__doc__", "__setattr__"]
    names = [k for k, v in items if isinstance(v, str) and not k.startswith("__")]
    assert names == expected
    for key, value in items:
        if key in names:
            assert value is key


@pytest.mark.parametrize("instance, name", [
    (VDL.Attr, "NumVars"), (VDL.attr, "QCSense"), (VDL.param, "TimeLimit"), (VDL.Param, "TimeLimit"),
])
def test_member_reads_give_the_name(instance, name):
    assert getattr(instance, name) == getattr(type(instance), name) == name


@pytest.mark.parametrize("instance, name", [(VDL.Attr, "numvars"), (VDL.param, "threads")])
def test_member_names_are_case_sensitive(instance, name):
    with pytest.raises(AttributeError):
        getattr(instance, name)


def test_dir_of_param_namespace_shows_every_member():
    assert set(PARAMETER_NAMES) <= set(dir(VDL.param))
    assert len(PARAMETER_NAMES) == len(set(PARAMETER_NAMES)) == 170


# ------------------------------------------------------------ docstrings --

def parse_param_overview(doc):
    """Splits the overview into (heading, [(name, description lines)]) sections."""
    sections = []
    body = doc.split("  Parameters fall into the following categories:\n\n", 1)[1]
    body = body.split("\n\n  A parameter can be named", 1)[0]
    for block in body.split("\n\n"):
        heading, *lines = block.split("\n")
        entries = []
        for line in lines:
            item = re.fullmatch(r"    (\w+): (\S.*)", line)
            if item:
                entries.append((item.group(1), [line]))
            else:
                name, first = entries[-1][0], entries[-1][1][0]
                indent = len("    " + name + ": ")
                assert line[:indent] == " " * indent and line[indent] != " ", line
                entries[-1][1].append(line)
        sections.append((heading, entries))
    return sections


def test_param_overview_layout():
    doc = ParamConstClass.__doc__
    assert doc.startswith("\n  Vordal parameters are used to control the optimization process.  They all\n"
                          "  have default values, but their values can be changed using the setParam()\n"
                          "  function.  Current values can be retrieved using the Model.getParamInfo()\n"
                          "  method.\n\n  Parameters fall into the following categories:\n\n")
    assert doc.endswith("\n  ")
    sections = parse_param_overview(doc)
    assert len(sections) == len(PARAM_CATEGORIES)
    for (heading, entries), (expected_heading, expected_names) in zip(sections, PARAM_CATEGORIES):
        if expected_heading is None:
            assert re.fullmatch(r"  \S.*: \S.*", heading), heading
        else:
            assert heading == expected_heading
        assert [name for name, _ in entries] == expected_names.split()
    for line in doc.split("\n"):
        assert len(line) <= 79, line
    listed = {name for _, entries in sections for name, _ in entries}
    assert listed == set(PARAMETER_NAMES) - {"DistributedMIPJobs", "CloudHost", "JobID"}


@pytest.mark.parametrize("lines", [
    ["    TimeLimit: limits the total time expended (in seconds)"],
    ["    OutputFlag: turn logging on or off"],
    ["    Threads: sets the number of threads to apply to parallel MIP"],
    ["    Heuristics: controls the amount of time spent in MIP heuristics"],
    ["    InfUnbdInfo: makes additional information available for infeasible or",
     "                 unbounded LP models"],
])
def test_param_overview_quoted_entries(lines):
    entries = dict(e for _, section in parse_param_overview(ParamConstClass.__doc__) for e in section)
    name = lines[0].split(":")[0].strip()
    assert entries[name] == lines


def test_param_overview_closing_paragraphs():
    closing = ParamConstClass.__doc__.split("\n\n")[-2:]
    assert "VDL.param" in closing[0] and '"*"' in closing[0] and '"?"' in closing[0]
    assert "case" in closing[0] and "paramHelp" in closing[1]
    assert all(line.startswith("  ") for part in closing for line in part.split("\n") if line)


def test_builtin_help_of_param_namespace_prints_the_overview(capsys):
    help(VDL.param)
    shown = [line.lstrip(" |") for line in capsys.readouterr().out.split("\n")]
    overview = [line.strip() for line in ParamConstClass.__doc__.split("\n") if line.strip()]
    position = 0
    for line in overview:
        assert line in shown[position:], line
        position = shown.index(line, position) + 1


@pytest.mark.parametrize("cls, first_line", [
    (VDL, "Vordal constants.  Constants defined in this class are as follows:"),
    (AttrConstClass, "Attributes are used throughout the Vordal interface to query and"),
    (CallbackClass, "Callbacks are user methods that are called by the Vordal solver"),
    (ErrorConstClass, "Vordal error codes (e.g., exception.errno == VDL.ERROR_OUT_OF_MEMORY):"),
    (StatusConstClass, "Vordal optimization status codes (e.g., model.status == VDL.OPTIMAL):"),
])
def test_namespace_docstring_first_lines(cls, first_line):
    assert cls.__doc__.split("\n")[0] == first_line
    assert cls.__module__ == "vordalpy"


def test_status_and_callback_help_lines():
    status_lines = {
        "LOADED": "Model loaded, but no solution information available",
        "OPTIMAL": "Solve to optimality (subject to tolerances)",
        "INF_OR_UNBD": "Model is either infeasible or unbounded",
        "MEM_LIMIT": "Optimization terminated due to soft memory limit",
    }
    where_lines = {
        "POLLING": "Regular polling callback - no user queries allowed",
        "PRESOLVE": "In presolve", "SIMPLEX": "In simplex", "BARRIER": "In barrier", "MIP": "In MIP",
        "MIPSOL": "New MIP incumbent available", "MIPNODE": "MIP node information available",
        "MULTIOBJ": "In multi-objective optimization", "IIS": "In IIS computation",
        "MESSAGE": "Optimizer output a message",
    }
    for cls, lines in ((StatusConstClass, status_lines), (CallbackClass, where_lines)):
        doc_lines = [line.strip() for line in cls.__doc__.split("\n")]
        for name, text in lines.items():
            assert f"{name}: {text}" in doc_lines
    status_doc = [line.strip().split(":")[0] for line in StatusConstClass.__doc__.split("\n")[1:] if ":" in line]
    assert status_doc == [name for name, _ in STATUS]


@pytest.mark.parametrize("cls, names", [
    (ErrorConstClass, [name for name, _ in ERRORS]),
    (CallbackClass, [name for _, names in CALLBACK_GROUPS[1:] for name in names.split()]),
])
def test_code_docstrings_describe_every_code(cls, names):
    described = set(re.findall(r"^ +([A-Z_0-9]+): ", cls.__doc__, re.M))
    assert set(names) <= described


def test_attribute_docstring_lists_all_but_quality_attributes():
    described = re.findall(r"^ +(\w+): ", AttrConstClass.__doc__, re.M)
    quality = ATTRIBUTE_NAMES[ATTRIBUTE_NAMES.index("MaxVio"):ATTRIBUTE_NAMES.index("IntVioSum") + 1]
    assert [n for n in described if n in ATTRIBUTE_NAMES] == [n for n in ATTRIBUTE_NAMES if n not in quality]
    assert "Model.printQuality" in AttrConstClass.__doc__


# ------------------------------------------------------------- __attrlist --

class AttributeTableBridge:
    """Library stand-in: a fixed attribute table, one position failing."""

    table = [(b"NumVars", 0), (b"LB", 1), (b"Broken", 1), (b"X", 1), (b"Sense", 2), (b"UB", 1)]

    def __init__(self, count=None):
        self.count = len(self.table) if count is None else count
        self.models = []

    def VDLgetnumattributes(self, cmodel):
        self.models.append(cmodel)
        return self.count

    def VDLgetattrname(self, cmodel, i):
        name = self.table[i][0]
        return (10006, None) if name == b"Broken" else (0, name)

    def VDLgetattrinfo(self, cmodel, name):
        kind = dict(self.table)[name]
        return (0, 2, kind, 1)


@pytest.mark.parametrize("kind, expected", [
    (0, ["NumVars"]),
    (1, ["LB", "X", "UB"]),
    (2, ["Sense"]),
    (5, []),
])
def test_attrlist_filters_by_kind_in_library_order(monkeypatch, kind, expected):
    bridge = AttributeTableBridge()
    monkeypatch.setitem(namespace, "_bridge", bridge)
    assert namespace["__attrlist"](None, kind) == expected
    assert bridge.models == [None]


@pytest.mark.parametrize("count", [0, -1])
def test_attrlist_of_empty_count_is_empty(monkeypatch, count):
    monkeypatch.setitem(namespace, "_bridge", AttributeTableBridge(count))
    assert namespace["__attrlist"](cmodel=None, type=1) == []

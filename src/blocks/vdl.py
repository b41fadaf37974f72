def __attrlist(cmodel, type):
    names = []
    for i in range(_bridge.VDLgetnumattributes(cmodel)):
        # A position the library cannot describe is left out of the listing.
        code, uname = _bridge.VDLgetattrname(cmodel, i)
        if code != 0:
            continue
        code, _, kind, _ = _bridge.VDLgetattrinfo(cmodel, uname)
        if code == 0 and kind == type:
            names.append(__bytestostring(uname))
    return names


class VDL(object):
    """Vordal constants.  Constants defined in this class are as follows:

  Basis status: (e.g., var.VBasis == VDL.BASIC)
    BASIC: Basic
    NONBASIC_LOWER: Non-basic at lower bound
    NONBASIC_UPPER: Non-basic at upper bound
    SUPERBASIC: Non-basic, but not at a bound

  Constraint senses: (e.g., constr.Sense == VDL.LESS_EQUAL)
    LESS_EQUAL, GREATER_EQUAL, EQUAL

  Variable types: (e.g., var.VType == VDL.BINARY)
    CONTINUOUS, BINARY, INTEGER, SEMICONT, SEMIINT

  SOS types:
    SOS_TYPE1, SOS_TYPE2

  General constraint types:
    GENCONSTR_MAX, GENCONSTR_MIN, GENCONSTR_ABS, GENCONSTR_AND,
    GENCONSTR_OR, GENCONSTR_NORM, GENCONSTR_INDICATOR, GENCONSTR_PWL,
    GENCONSTR_POLY, GENCONSTR_EXP, GENCONSTR_EXPA, GENCONSTR_LOG,
    GENCONSTR_LOGA, GENCONSTR_POW, GENCONSTR_SIN, GENCONSTR_COS,
    GENCONSTR_TAN

  Attributes, parameters, error codes, optimization status codes and
  callback codes have namespaces of their own: VDL.attr, VDL.param,
  VDL.error, VDL.status and VDL.callback.  Type help(VDL.attr),
  help(VDL.error), help(VDL.param), help(VDL.status) or help(VDL.callback)
  for the constants of each.
  """

    attr = Attr = AttrConstClass()
    param = Param = ParamConstClass()
    callback = Callback = CallbackClass(None, None)
    error = Error = ErrorConstClass()
    status = Status = StatusConstClass()

    LOADED = 1
    OPTIMAL = 2
    INFEASIBLE = 3
    INF_OR_UNBD = 4
    UNBOUNDED = 5
    CUTOFF = 6
    ITERATION_LIMIT = 7
    NODE_LIMIT = 8
    TIME_LIMIT = 9
    SOLUTION_LIMIT = 10
    INTERRUPTED = 11
    NUMERIC = 12
    SUBOPTIMAL = 13
    INPROGRESS = 14
    USER_OBJ_LIMIT = 15
    WORK_LIMIT = 16
    MEM_LIMIT = 17

    BATCH_CREATED = 1
    BATCH_SUBMITTED = 2
    BATCH_ABORTED = 3
    BATCH_FAILED = 4
    BATCH_COMPLETED = 5

    VERSION_MAJOR = 10
    VERSION_MINOR = 0
    VERSION_TECHNICAL = 3

    BASIC = 0
    NONBASIC_LOWER = -1
    NONBASIC_UPPER = -2
    SUPERBASIC = -3

    LESS_EQUAL = "<"
    GREATER_EQUAL = ">"
    EQUAL = "="

    CONTINUOUS = "C"
    BINARY = "B"
    INTEGER = "I"
    SEMICONT = "S"
    SEMIINT = "N"

    MINIMIZE = 1
    MAXIMIZE = -1

    SOS_TYPE1 = 1
    SOS_TYPE2 = 2

    GENCONSTR_MAX = 0
    GENCONSTR_MIN = 1
    GENCONSTR_ABS = 2
    GENCONSTR_AND = 3
    GENCONSTR_OR = 4
    GENCONSTR_NORM = 5
    GENCONSTR_INDICATOR = 6
    GENCONSTR_PWL = 7
    GENCONSTR_POLY = 8
    GENCONSTR_EXP = 9
    GENCONSTR_EXPA = 10
    GENCONSTR_LOG = 11
    GENCONSTR_LOGA = 12
    GENCONSTR_POW = 13
    GENCONSTR_SIN = 14
    GENCONSTR_COS = 15
    GENCONSTR_TAN = 16
    GENCONSTR_LOGISTIC = 17

    INFINITY = 1e100
    UNDEFINED = 1e101

    MAXINT = 2000000000

    MAX_NAMELEN = 255
    MAX_STRLEN = 512
    MAX_TAGLEN = 10240
    MAX_CONCURRENT = 64

    DEFAULT_QS_PORT = 61000

    ERROR_OUT_OF_MEMORY = 10001
    ERROR_NULL_ARGUMENT = 10002
    ERROR_INVALID_ARGUMENT = 10003
    ERROR_UNKNOWN_ATTRIBUTE = 10004
    ERROR_DATA_NOT_AVAILABLE = 10005
    ERROR_INDEX_OUT_OF_RANGE = 10006
    ERROR_UNKNOWN_PARAMETER = 10007
    ERROR_VALUE_OUT_OF_RANGE = 10008
    ERROR_SIZE_LIMIT_EXCEEDED = 10010
    ERROR_CALLBACK = 10011
    ERROR_FILE_READ = 10012
    ERROR_FILE_WRITE = 10013
    ERROR_NUMERIC = 10014
    ERROR_IIS_NOT_INFEASIBLE = 10015
    ERROR_NOT_FOR_MIP = 10016
    ERROR_OPTIMIZATION_IN_PROGRESS = 10017
    ERROR_DUPLICATES = 10018
    ERROR_NODEFILE = 10019
    ERROR_Q_NOT_PSD = 10020
    ERROR_QCP_EQUALITY_CONSTRAINT = 10021
    ERROR_NETWORK = 10022
    ERROR_JOB_REJECTED = 10023
    ERROR_NOT_SUPPORTED = 10024
    ERROR_EXCEED_2B_NONZEROS = 10025
    ERROR_INVALID_PIECEWISE_OBJ = 10026
    ERROR_UPDATEMODE_CHANGE = 10027
    ERROR_CLOUD = 10028
    ERROR_MODEL_MODIFICATION = 10029
    ERROR_QSWORKER = 10030
    ERROR_TUNE_MODEL_TYPES = 10031
    ERROR_SECURITY = 10032
    ERROR_NOT_IN_MODEL = 20001
    ERROR_FAILED_TO_CREATE_MODEL = 20002
    ERROR_INTERNAL = 20003

    CUTS_AUTO = -1
    CUTS_OFF = 0
    CUTS_CONSERVATIVE = 1
    CUTS_AGGRESSIVE = 2
    CUTS_VERYAGGRESSIVE = 3

    METHOD_NONE = -1
    METHOD_AUTO = -1
    METHOD_PRIMAL = 0
    METHOD_DUAL = 1
    METHOD_BARRIER = 2
    METHOD_CONCURRENT = 3
    METHOD_DETERMINISTIC_CONCURRENT = 4
    METHOD_DETERMINISTIC_CONCURRENT_SIMPLEX = 5

    FEASRELAX_LINEAR = 0
    FEASRELAX_QUADRATIC = 1
    FEASRELAX_CARDINALITY = 2

    PHASE_MIP_NOREL = 0
    PHASE_MIP_SEARCH = 1
    PHASE_MIP_IMPROVE = 2

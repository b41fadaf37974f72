class ErrorConstClass(object):
    """Vordal error codes (e.g., exception.errno == VDL.ERROR_OUT_OF_MEMORY):

    OUT_OF_MEMORY: Available memory was exhausted
    NULL_ARGUMENT: NULL input value provided for a required argument
    INVALID_ARGUMENT: An invalid value was provided for a routine argument
    UNKNOWN_ATTRIBUTE: Tried to query or set an unknown attribute
    DATA_NOT_AVAILABLE: Attempted to query or set an attribute that could
                        not be accessed at that time
    INDEX_OUT_OF_RANGE: Tried to query or set an attribute, but one or more
                        of the provided indices was outside the allowed range
    UNKNOWN_PARAMETER: Tried to query or set an unknown parameter
    VALUE_OUT_OF_RANGE: Tried to set a parameter to a value that is outside
                        the parameter's valid range
    SIZE_LIMIT_EXCEEDED: Problem size exceeds the size limit
    CALLBACK: Problem in callback
    FILE_READ: Failed to read the requested file
    FILE_WRITE: Failed to write the requested file
    NUMERIC: Numerical error during requested operation
    IIS_NOT_INFEASIBLE: Attempted to perform infeasibility analysis on a
                        feasible model
    NOT_FOR_MIP: Requested model not valid for a mixed integer model
    OPTIMIZATION_IN_PROGRESS: Tried to query or modify a model while
                              optimization was in progress
    DUPLICATES: Constraint, variable or SOS contained duplicated indices
    NODEFILE: Error in reading or writing a node file during MIP
              optimization
    Q_NOT_PSD: Q matrix in QP model is not positive semi-definite
    QCP_EQUALITY_CONSTRAINT: QCP equality constraint specified
    NETWORK: Problem communicating with the remote server
    JOB_REJECTED: Remote job request rejected
    NOT_SUPPORTED: Indicates that a feature is not supported
    EXCEED_2B_NONZEROS: Indicates that the user has requested an operation
                        that would create more than 2 billion non-zeros
    INVALID_PIECEWISE_OBJ: Piecewise-linear objective function for a
                           variable is not valid
    UPDATEMODE_CHANGE: The UpdateMode parameter cannot be changed after
                       a model has been created
    CLOUD: Problem launching a cloud machine or reaching the cloud manager
    MODEL_MODIFICATION: Model was modified in a way that is not allowed at
                        this time
    QSWORKER: A remote server worker failed or was not available
    TUNE_MODEL_TYPES: Tuning was requested for models of different types
    NOT_IN_MODEL: Tried to use a constraint or variable that is not in
                  the model, either because it was removed or because it
                  has not yet been added
    FAILED_TO_CREATE_MODEL: Failed to create the requested model
    INTERNAL: Internal Vordal error
  """

    OUT_OF_MEMORY = 10001
    NULL_ARGUMENT = 10002
    INVALID_ARGUMENT = 10003
    UNKNOWN_ATTRIBUTE = 10004
    DATA_NOT_AVAILABLE = 10005
    INDEX_OUT_OF_RANGE = 10006
    UNKNOWN_PARAMETER = 10007
    VALUE_OUT_OF_RANGE = 10008
    SIZE_LIMIT_EXCEEDED = 10010
    CALLBACK = 10011
    FILE_READ = 10012
    FILE_WRITE = 10013
    NUMERIC = 10014
    IIS_NOT_INFEASIBLE = 10015
    NOT_FOR_MIP = 10016
    OPTIMIZATION_IN_PROGRESS = 10017
    DUPLICATES = 10018
    NODEFILE = 10019
    Q_NOT_PSD = 10020
    QCP_EQUALITY_CONSTRAINT = 10021
    NETWORK = 10022
    JOB_REJECTED = 10023
    NOT_SUPPORTED = 10024
    EXCEED_2B_NONZEROS = 10025
    INVALID_PIECEWISE_OBJ = 10026
    UPDATEMODE_CHANGE = 10027
    CLOUD = 10028
    MODEL_MODIFICATION = 10029
    QSWORKER = 10030
    TUNE_MODEL_TYPES = 10031
    NOT_IN_MODEL = 20001
    FAILED_TO_CREATE_MODEL = 20002
    INTERNAL = 20003

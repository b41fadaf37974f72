class ParamConstClass(object):
    """
  Vordal parameters are used to control the optimization process.  They all
  have default values, but their values can be changed using the setParam()
  function.  Current values can be retrieved using the Model.getParamInfo()
  method.

  Parameters fall into the following categories:

  Termination: affect the termination of an optimize() call
    BarIterLimit: limits the number of barrier iterations performed
    BestBdStop: stops the optimization when the best bound is at least as good
                as this value
    BestObjStop: stops the optimization when a solution at least as good as
                 this value is found
    Cutoff: sets a target objective value; solutions worse than it are not
            wanted
    IterationLimit: limits the number of simplex iterations performed
    MemLimit: returns an error when the total memory used exceeds this value
              (in GB)
    NodeLimit: limits the number of MIP nodes explored
    SoftMemLimit: stops the optimization when the memory used exceeds this
                  value (in GB)
    SolutionLimit: limits the number of feasible solutions found
    TimeLimit: limits the total time expended (in seconds)
    WorkLimit: limits the total work expended (in work units)

  Tolerances: control the allowable feasibility or optimality violations
    BarConvTol: barrier convergence tolerance
    BarQCPConvTol: barrier convergence tolerance for QCP models
    FeasibilityTol: primal feasibility tolerance
    IntFeasTol: integer feasibility tolerance
    MarkowitzTol: threshold pivoting tolerance
    MIPGap: relative MIP optimality gap
    MIPGapAbs: absolute MIP optimality gap
    OptimalityTol: dual feasibility tolerance
    PSDTol: positive semi-definite tolerance for quadratic objectives

  Simplex: affect the simplex algorithms
    InfUnbdInfo: makes additional information available for infeasible or
                 unbounded LP models
    LPWarmStart: controls how a warm start is used when solving an LP again
    NetworkAlg: controls the use of the network simplex algorithm
    NormAdjust: chooses the simplex pricing norm
    ObjScale: controls the scaling of the objective
    PerturbValue: magnitude of the simplex perturbation
    Quad: controls the use of quad precision in simplex
    ScaleFlag: controls model scaling
    Sifting: controls the use of sifting within the dual simplex
    SiftMethod: LP method used to solve sifting sub-problems
    SimplexPricing: chooses the simplex variable pricing strategy

  Barrier: affect the barrier algorithms
    BarCorrectors: limits the number of central corrections per barrier
                   iteration
    BarHomogeneous: controls the use of the homogeneous barrier algorithm
    BarOrder: chooses the barrier sparse matrix fill-reducing ordering
    Crossover: determines the crossover strategy used after barrier
    CrossoverBasis: chooses how crossover builds its initial basis
    QCPDual: controls whether dual values are computed for QCP models

  MIP: affect the MIP algorithms
    BranchDir: chooses the branch direction preference
    ConcurrentMIP: enables the concurrent MIP solver
    ConcurrentJobs: enables distributed concurrent optimization
    DegenMoves: limits the number of degenerate simplex moves
    Disconnected: controls the exploitation of disconnected components
    Heuristics: controls the amount of time spent in MIP heuristics
    ImproveStartGap: switches to solution improvement once this gap is reached
    ImproveStartNodes: switches to solution improvement after this many nodes
    ImproveStartTime: switches to solution improvement after this much time
    IntegralityFocus: sets the focus on integrality of the solution
    MinRelNodes: limits the nodes of the minimum relaxation heuristic
    MIPFocus: sets the focus of the MIP solver
    MIQCPMethod: chooses the method used to solve MIQCP models
    NLPHeur: controls the nonlinear heuristic for non-convex models
    NodefileDir: directory for MIP node files
    NodefileStart: memory threshold for writing MIP tree nodes to disk
    NodeMethod: chooses the method used to solve MIP node relaxations
    NonConvex: controls how non-convex quadratic problems are handled
    NoRelHeurTime: limits the time of the no-relaxation heuristic
    NoRelHeurWork: limits the work of the no-relaxation heuristic
    OBBT: controls the aggressiveness of optimality-based bound tightening
    PartitionPlace: controls where the partition heuristic runs
    PumpPasses: limits the passes of the feasibility pump heuristic
    RINS: sets the frequency of the RINS heuristic
    SolFiles: location to store intermediate solution files
    SolutionNumber: selects a solution of the solution pool
    StartNodeLimit: limits the nodes explored to complete a partial MIP start
    StartNumber: selects a MIP start
    SubMIPNodes: limits the nodes explored by the RINS heuristic
    Symmetry: controls symmetry detection
    VarBranch: chooses the branch variable selection strategy
    ZeroObjNodes: limits the nodes of the zero objective heuristic

  Presolve: affect the presolve algorithms
    AggFill: limits the fill allowed by aggregation in presolve
    Aggregate: controls the aggregation in presolve
    DualReductions: disables the dual reductions in presolve
    PreCrush: allows presolve to translate constraints on the original model
    PreDepRow: controls the removal of dependent rows in presolve
    PreDual: controls whether presolve forms the dual of a continuous model
    PreMIQCPForm: chooses the form of presolved MIQCP models
    PrePasses: limits the number of presolve passes
    PreQLinearize: controls the linearization of quadratic terms in presolve
    Presolve: controls the presolve level
    PreSOS1BigM: threshold for the big-M reformulation of SOS1 constraints
    PreSOS1Encoding: chooses the encoding of reformulated SOS1 constraints
    PreSOS2BigM: threshold for the big-M reformulation of SOS2 constraints
    PreSOS2Encoding: chooses the encoding of reformulated SOS2 constraints
    PreSparsify: controls the presolve sparsify reduction

  Tuning: affect the operation of the tuning tool
    TuneCriterion: chooses the tuning criterion
    TuneJobs: enables distributed tuning
    TuneOutput: controls the amount of tuning output
    TuneResults: number of improved parameter sets to return
    TuneTimeLimit: limits the total time spent tuning (in seconds)
    TuneTrials: number of trials per parameter set
    TuneCleanup: enables a final cleanup step that removes unneeded changes
    TuneTargetMIPGap: target gap for tuning
    TuneTargetTime: target time for tuning
    TuneMetric: chooses how the results of several trials are combined

  Multiple solutions: determines how the MIP search looks for solutions
    PoolGap: relative gap for the solutions kept in the solution pool
    PoolGapAbs: absolute gap for the solutions kept in the solution pool
    PoolSearchMode: chooses the search mode for the solution pool
    PoolSolutions: number of solutions to keep in the solution pool

  MIP cuts: affect the generation of MIP cutting planes
    BQPCuts: controls boolean quadric polytope cut generation
    CliqueCuts: controls clique cut generation
    CoverCuts: controls cover cut generation
    CutAggPasses: limits the constraint aggregation passes of cut separation
    CutPasses: limits the number of root cutting plane passes
    Cuts: sets the global cut generation level
    FlowCoverCuts: controls flow cover cut generation
    FlowPathCuts: controls flow path cut generation
    GomoryPasses: limits the number of root Gomory cut passes
    GUBCoverCuts: controls GUB cover cut generation
    ImpliedCuts: controls implied bound cut generation
    InfProofCuts: controls infeasibility proof cut generation
    MIPSepCuts: controls MIP separation cut generation
    MIRCuts: controls MIR cut generation
    ModKCuts: controls mod-k cut generation
    NetworkCuts: controls network cut generation
    ProjImpliedCuts: controls projected implied bound cut generation
    PSDCuts: controls positive semi-definite cut generation
    LiftProjectCuts: controls lift-and-project cut generation
    RelaxLiftCuts: controls relax-and-lift cut generation
    RLTCuts: controls RLT cut generation
    StrongCGCuts: controls strong Chvatal-Gomory cut generation
    SubMIPCuts: controls sub-MIP cut generation
    ZeroHalfCuts: controls zero-half cut generation

  Distributed algorithms: used for distributed optimization
    WorkerPassword: password for the distributed worker pool
    WorkerPool: distributed worker pool

  Cloud: parameters used for cloud-based optimization
    CloudPool: cloud pool to use for the optimization

  Quellix Server and Batch Server: used to solve models remotely
    QSAPIAccessID: access identifier of the server API key
    QSAPISecret: secret of the server API key
    QSAppName: application name sent to the server
    QSAuthToken: authentication token for the server
    QSBatchMode: enables batch mode for remote optimization
    QSClientLog: controls the logging of the server client
    QSGroup: group of server nodes to run the job on
    QSIdleTimeout: idle time after which the server session is closed
    QSManager: address of the server manager
    QSPriority: priority of the job on the server
    QSQueueTimeout: limits the time a job waits in the server queue
    QSRouter: address of the server router
    QSTLSInsecure: disables the checking of server certificates
    QuellixServer: address of the remote solve server
    ServerPassword: password of the remote solve server
    ServerTimeout: limits the time to wait for the server (in seconds)
    UserName: user name for the server manager

  Other:
    DisplayInterval: sets the frequency at which log lines are printed (in
                     seconds)
    FeasRelaxBigM: big-M value for feasibility relaxations
    FuncPieceError: error allowed in the piecewise-linear approximation of
                    functions
    FuncPieceLength: length of each piece of the approximation of functions
    FuncPieceRatio: places the approximation of functions below or above them
    FuncPieces: chooses the strategy for approximating functions
    FuncMaxVal: largest value allowed for the variables of function constraints
    IgnoreNames: ignores the names of variables and constraints
    IISMethod: chooses the method used to compute an IIS
    JSONSolDetail: controls the level of detail of JSON solutions
    LazyConstraints: enables lazy constraints in callbacks
    LogFile: sets the name of the log file
    LogToConsole: turn console logging on or off
    Method: chooses the algorithm used to solve continuous models
    NumericFocus: sets the attention paid to numerical issues
    MultiObjMethod: chooses the method used for multi-objective solves
    MultiObjPre: controls the presolve of multi-objective models
    ObjNumber: selects an objective of a multi-objective model
    OutputFlag: turn logging on or off
    Record: enables the recording of API calls
    ResultFile: writes the result to this file after optimization
    ScenarioNumber: selects a scenario of a multi-scenario model
    Seed: seeds the random number generator
    Threads: sets the number of threads to apply to parallel MIP
    UpdateMode: changes the behavior of lazy model updates

  A parameter can be named through this namespace (for example
  VDL.param.TimeLimit) or by its name as text ("TimeLimit").  Parameter names
  may contain the wildcards "*" and "?", and case is ignored, so "timelim*"
  also names TimeLimit.

  Use paramHelp("name") for further information on a single parameter.
  paramHelp() also accepts wildcards, as in paramHelp("Heu*").
  """

    def __setattr__(self, name, value):
        raise VordalError(0, "Modifying Vordal parameter constant not allowed")

    BarIterLimit = "BarIterLimit"
    Cutoff = "Cutoff"
    IterationLimit = "IterationLimit"
    MemLimit = "MemLimit"
    NodeLimit = "NodeLimit"
    SoftMemLimit = "SoftMemLimit"
    SolutionLimit = "SolutionLimit"
    TimeLimit = "TimeLimit"
    WorkLimit = "WorkLimit"
    BestObjStop = "BestObjStop"
    BestBdStop = "BestBdStop"
    BarConvTol = "BarConvTol"
    BarQCPConvTol = "BarQCPConvTol"
    FeasibilityTol = "FeasibilityTol"
    IntFeasTol = "IntFeasTol"
    MarkowitzTol = "MarkowitzTol"
    MIPGap = "MIPGap"
    MIPGapAbs = "MIPGapAbs"
    OptimalityTol = "OptimalityTol"
    PSDTol = "PSDTol"
    InfUnbdInfo = "InfUnbdInfo"
    LPWarmStart = "LPWarmStart"
    NetworkAlg = "NetworkAlg"
    NormAdjust = "NormAdjust"
    ObjScale = "ObjScale"
    PerturbValue = "PerturbValue"
    Quad = "Quad"
    ScaleFlag = "ScaleFlag"
    Sifting = "Sifting"
    SiftMethod = "SiftMethod"
    SimplexPricing = "SimplexPricing"
    BarCorrectors = "BarCorrectors"
    BarHomogeneous = "BarHomogeneous"
    BarOrder = "BarOrder"
    Crossover = "Crossover"
    CrossoverBasis = "CrossoverBasis"
    QCPDual = "QCPDual"
    BranchDir = "BranchDir"
    DegenMoves = "DegenMoves"
    ConcurrentJobs = "ConcurrentJobs"
    ConcurrentMIP = "ConcurrentMIP"
    Disconnected = "Disconnected"
    DistributedMIPJobs = "DistributedMIPJobs"
    Heuristics = "Heuristics"
    ImproveStartGap = "ImproveStartGap"
    ImproveStartNodes = "ImproveStartNodes"
    ImproveStartTime = "ImproveStartTime"
    MinRelNodes = "MinRelNodes"
    MIPFocus = "MIPFocus"
    MIQCPMethod = "MIQCPMethod"
    NLPHeur = "NLPHeur"
    NodefileDir = "NodefileDir"
    NodefileStart = "NodefileStart"
    NodeMethod = "NodeMethod"
    NonConvex = "NonConvex"
    NoRelHeurTime = "NoRelHeurTime"
    NoRelHeurWork = "NoRelHeurWork"
    OBBT = "OBBT"
    PartitionPlace = "PartitionPlace"
    PumpPasses = "PumpPasses"
    RINS = "RINS"
    SolFiles = "SolFiles"
    SolutionNumber = "SolutionNumber"
    SubMIPNodes = "SubMIPNodes"
    Symmetry = "Symmetry"
    VarBranch = "VarBranch"
    ZeroObjNodes = "ZeroObjNodes"
    TuneCriterion = "TuneCriterion"
    TuneJobs = "TuneJobs"
    TuneMetric = "TuneMetric"
    TuneOutput = "TuneOutput"
    TuneResults = "TuneResults"
    TuneTimeLimit = "TuneTimeLimit"
    TuneTrials = "TuneTrials"
    TuneCleanup = "TuneCleanup"
    TuneTargetMIPGap = "TuneTargetMIPGap"
    TuneTargetTime = "TuneTargetTime"
    PoolSearchMode = "PoolSearchMode"
    PoolSolutions = "PoolSolutions"
    PoolGap = "PoolGap"
    PoolGapAbs = "PoolGapAbs"
    BQPCuts = "BQPCuts"
    Cuts = "Cuts"
    CliqueCuts = "CliqueCuts"
    CoverCuts = "CoverCuts"
    FlowCoverCuts = "FlowCoverCuts"
    FlowPathCuts = "FlowPathCuts"
    GUBCoverCuts = "GUBCoverCuts"
    ImpliedCuts = "ImpliedCuts"
    InfProofCuts = "InfProofCuts"
    MIPSepCuts = "MIPSepCuts"
    MIRCuts = "MIRCuts"
    ModKCuts = "ModKCuts"
    NetworkCuts = "NetworkCuts"
    ProjImpliedCuts = "ProjImpliedCuts"
    PSDCuts = "PSDCuts"
    LiftProjectCuts = "LiftProjectCuts"
    RelaxLiftCuts = "RelaxLiftCuts"
    RLTCuts = "RLTCuts"
    StrongCGCuts = "StrongCGCuts"
    SubMIPCuts = "SubMIPCuts"
    ZeroHalfCuts = "ZeroHalfCuts"
    CutAggPasses = "CutAggPasses"
    CutPasses = "CutPasses"
    GomoryPasses = "GomoryPasses"
    WorkerPassword = "WorkerPassword"
    WorkerPool = "WorkerPool"
    QuellixServer = "QuellixServer"
    ServerPassword = "ServerPassword"
    ServerTimeout = "ServerTimeout"
    QSRouter = "QSRouter"
    QSGroup = "QSGroup"
    QSPriority = "QSPriority"
    QSQueueTimeout = "QSQueueTimeout"
    QSTLSInsecure = "QSTLSInsecure"
    QSAppName = "QSAppName"
    QSClientLog = "QSClientLog"
    QSIdleTimeout = "QSIdleTimeout"
    CloudPool = "CloudPool"
    CloudHost = "CloudHost"
    JobID = "JobID"
    QSAPIAccessID = "QSAPIAccessID"
    QSAPISecret = "QSAPISecret"
    QSAuthToken = "QSAuthToken"
    QSBatchMode = "QSBatchMode"
    QSManager = "QSManager"
    UserName = "UserName"
    AggFill = "AggFill"
    Aggregate = "Aggregate"
    DisplayInterval = "DisplayInterval"
    DualReductions = "DualReductions"
    FeasRelaxBigM = "FeasRelaxBigM"
    FuncPieceError = "FuncPieceError"
    FuncPieceLength = "FuncPieceLength"
    FuncPieceRatio = "FuncPieceRatio"
    FuncPieces = "FuncPieces"
    FuncMaxVal = "FuncMaxVal"
    IISMethod = "IISMethod"
    IntegralityFocus = "IntegralityFocus"
    JSONSolDetail = "JSONSolDetail"
    LazyConstraints = "LazyConstraints"
    LogFile = "LogFile"
    LogToConsole = "LogToConsole"
    Method = "Method"
    NumericFocus = "NumericFocus"
    MultiObjMethod = "MultiObjMethod"
    MultiObjPre = "MultiObjPre"
    IgnoreNames = "IgnoreNames"
    ObjNumber = "ObjNumber"
    OutputFlag = "OutputFlag"
    PreCrush = "PreCrush"
    PreDepRow = "PreDepRow"
    PreDual = "PreDual"
    PrePasses = "PrePasses"
    PreQLinearize = "PreQLinearize"
    Presolve = "Presolve"
    PreSOS1BigM = "PreSOS1BigM"
    PreSOS1Encoding = "PreSOS1Encoding"
    PreSOS2BigM = "PreSOS2BigM"
    PreSOS2Encoding = "PreSOS2Encoding"
    PreSparsify = "PreSparsify"
    PreMIQCPForm = "PreMIQCPForm"
    Record = "Record"
    ResultFile = "ResultFile"
    ScenarioNumber = "ScenarioNumber"
    Seed = "Seed"
    StartNodeLimit = "StartNodeLimit"
    StartNumber = "StartNumber"
    Threads = "Threads"
    UpdateMode = "UpdateMode"

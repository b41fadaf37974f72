class AttrConstClass(object):
    """Attributes are used throughout the Vordal interface to query and
  modify the properties of models, variables, constraints and other objects.
  An attribute is read with attribute syntax, for example model.NumVars or
  var.X, or with getAttr().  Attributes that may be modified are assigned the
  same way, for example var.UB = 0, or with setAttr().  Modifications take
  effect lazily: they become visible after the next call to Model.update() or
  Model.optimize().

  Capitalization is ignored in attribute names: model.numvars and model.NumVars
  are the same attribute.  The members of VDL.attr hold the attribute names, so
  getAttr(VDL.attr.X) reads the X attribute.

  Model attributes:
    NumConstrs: Number of linear constraints
    NumVars: Number of variables
    NumSOS: Number of SOS constraints
    NumQConstrs: Number of quadratic constraints
    NumGenConstrs: Number of general constraints
    NumNZs: Number of non-zero coefficients in the linear constraints
    DNumNZs: Number of non-zero coefficients (as a double)
    NumQNZs: Number of non-zero terms in the quadratic objective
    NumQCNZs: Number of non-zero terms in the quadratic constraints
    NumIntVars: Number of integer variables (binary variables included)
    NumBinVars: Number of binary variables
    NumPWLObjVars: Number of variables with a piecewise-linear objective
    ModelName: Model name
    ModelSense: Objective sense (1 to minimize, -1 to maximize)
    ObjCon: Constant offset of the objective function
    IsMIP: Model has integer variables, SOS or general constraints
    IsQP: Model has a quadratic objective
    IsQCP: Model has quadratic constraints
    IsMultiObj: Model has several objectives
    IISMinimal: Is the computed IIS minimal?
    Kappa: Estimated condition number of the optimal basis
    KappaExact: Exact condition number of the optimal basis
    MaxCoeff: Largest linear constraint coefficient (in absolute value)
    MinCoeff: Smallest linear constraint coefficient (in absolute value)
    MaxBound: Largest finite variable bound (in absolute value)
    MinBound: Smallest non-zero variable bound (in absolute value)
    MaxObjCoeff: Largest linear objective coefficient (in absolute value)
    MinObjCoeff: Smallest linear objective coefficient (in absolute value)
    MaxRHS: Largest linear constraint right-hand side (in absolute value)
    MinRHS: Smallest linear constraint right-hand side (in absolute value)
    MaxQCRHS: Largest quadratic constraint right-hand side (in absolute value)
    MinQCRHS: Smallest quadratic constraint right-hand side (in absolute value)
    MaxQCCoeff: Largest quadratic constraint coefficient, quadratic part
    MinQCCoeff: Smallest quadratic constraint coefficient, quadratic part
    MaxQCLCoeff: Largest quadratic constraint coefficient, linear part
    MinQCLCoeff: Smallest quadratic constraint coefficient, linear part
    MaxQObjCoeff: Largest quadratic objective coefficient
    MinQObjCoeff: Smallest quadratic objective coefficient
    ObjVal: Objective value of the current solution
    ObjBound: Best known bound on the optimal objective
    ObjBoundC: Best known bound on the optimal objective (not rounded)
    PoolObjBound: Bound on the objective of undiscovered solutions
    PoolObjVal: Objective value of the selected pool solution
    MIPGap: Relative MIP optimality gap of the current solution
    Runtime: Run time of the most recent optimization (in seconds)
    Work: Work spent on the most recent optimization (in work units)
    Status: Current optimization status
    SolCount: Number of solutions found
    IterCount: Number of simplex iterations performed
    NodeCount: Number of branch-and-cut nodes explored
    BarIterCount: Number of barrier iterations performed
    FarkasProof: Violation of the Farkas infeasibility proof
    NumStart: Number of MIP starts
    TuneResultCount: Number of improved parameter sets found by tuning
    Fingerprint: Fingerprint of the model data and parameters
    ConcurrentWinMethod: Method that won a concurrent optimization

  Variable attributes:
    LB: Lower bound
    UB: Upper bound
    Obj: Objective coefficient
    VType: Variable type (continuous, binary, integer, semi-continuous or
           semi-integer)
    VarName: Variable name
    X: Solution value
    RC: Reduced cost
    Xn: Solution value of the selected pool solution
    BarX: Barrier solution value before crossover
    Start: MIP start value
    VarHintVal: MIP hint value
    VarHintPri: Priority of the MIP hint value
    BranchPriority: Branching priority
    Partition: Partition number for the partition heuristic
    VBasis: Basis status
    PWLObjCvx: Is the piecewise-linear objective of the variable convex?
    PoolIgnore: Ignore the variable when comparing pool solutions
    IISLB: Does the lower bound participate in the IIS?
    IISUB: Does the upper bound participate in the IIS?
    IISLBForce: Force the lower bound into or out of the IIS
    IISUBForce: Force the upper bound into or out of the IIS
    SAObjLow: Smallest objective coefficient that keeps the basis optimal
    SAObjUp: Largest objective coefficient that keeps the basis optimal
    SALBLow: Smallest lower bound that keeps the basis optimal
    SALBUp: Largest lower bound that keeps the basis optimal
    SAUBLow: Smallest upper bound that keeps the basis optimal
    SAUBUp: Largest upper bound that keeps the basis optimal
    UnbdRay: Unbounded ray
    PStart: Primal start value for simplex
    PreFixVal: Value of the variable in the presolved model
    VarPreStat: Status of the variable in the presolved model
    VTag: Tag of the variable for the JSON solution

  Constraint attributes:
    Sense: Constraint sense ('<', '>' or '=')
    RHS: Right-hand side value
    ConstrName: Constraint name
    Pi: Dual value
    Slack: Slack value
    CBasis: Basis status
    IISConstr: Does the constraint participate in the IIS?
    IISConstrForce: Force the constraint into or out of the IIS
    SARHSLow: Smallest right-hand side that keeps the basis optimal
    SARHSUp: Largest right-hand side that keeps the basis optimal
    FarkasDual: Farkas infeasibility proof multiplier
    DStart: Dual start value for simplex
    Lazy: Treat the constraint as a lazy constraint
    CTag: Tag of the constraint for the JSON solution

  SOS:
    IISSOS: Does the SOS constraint participate in the IIS?
    IISSOSForce: Force the SOS constraint into or out of the IIS

  Quadratic constraint attributes:
    QCSense: Quadratic constraint sense ('<', '>' or '=')
    QCRHS: Quadratic constraint right-hand side
    QCName: Quadratic constraint name
    IISQConstr: Does the quadratic constraint participate in the IIS?
    IISQConstrForce: Force the quadratic constraint into or out of the IIS
    QCPi: Dual value
    QCSlack: Slack value
    QCTag: Tag of the quadratic constraint for the JSON solution

  General constraints:
    GenConstrType: General constraint type
    GenConstrName: General constraint name
    IISGenConstr: Does the general constraint participate in the IIS?
    IISGenConstrForce: Force the general constraint into or out of the IIS
    Function constraints:
      FuncPieceError: Error allowed in the piecewise-linear approximation
      FuncPieceLength: Length of each piece of the approximation
      FuncPieceRatio: Placement of the approximation around the function
      FuncPieces: Strategy for the piecewise-linear approximation

  Solution quality:
    Solution quality attributes (constraint and bound violations, residuals and
    their indices) are not listed here.  Use Model.printQuality() to see them
    for the current solution.

  Multi-objectives:
    ObjN: Objective coefficient of the variable in the selected objective
    ObjNCon: Constant offset of the selected objective
    ObjNPriority: Priority of the selected objective
    ObjNWeight: Weight of the selected objective
    ObjNRelTol: Relative degradation allowed for the selected objective
    ObjNAbsTol: Absolute degradation allowed for the selected objective
    ObjNVal: Value of the selected objective in the current solution
    ObjNName: Name of the selected objective
    NumObj: Number of objectives

  Multi-scenarios:
    ScenNLB: Lower bound of the variable in the selected scenario
    ScenNUB: Upper bound of the variable in the selected scenario
    ScenNObj: Objective coefficient of the variable in the selected scenario
    ScenNRHS: Right-hand side of the constraint in the selected scenario
    ScenNName: Name of the selected scenario
    ScenNX: Solution value of the variable in the selected scenario
    ScenNObjBound: Objective bound of the selected scenario
    ScenNObjVal: Objective value of the selected scenario
    NumScenarios: Number of scenarios

  Batch objects:
    BatchErrorCode: Error code of the batch request
    BatchErrorMessage: Error message of the batch request
    BatchID: Identifier of the batch request
    BatchStatus: Status of the batch request
  """

    def __setattr__(self, name, value):
        raise VordalError(0, "Modifying Vordal attribute constant not allowed")

    NumConstrs = "NumConstrs"
    NumVars = "NumVars"
    NumSOS = "NumSOS"
    NumQConstrs = "NumQConstrs"
    NumGenConstrs = "NumGenConstrs"
    NumNZs = "NumNZs"
    DNumNZs = "DNumNZs"
    NumQNZs = "NumQNZs"
    NumQCNZs = "NumQCNZs"
    NumIntVars = "NumIntVars"
    NumBinVars = "NumBinVars"
    NumPWLObjVars = "NumPWLObjVars"
    ModelName = "ModelName"
    ModelSense = "ModelSense"
    ObjCon = "ObjCon"
    IsMIP = "IsMIP"
    IsQP = "IsQP"
    IsQCP = "IsQCP"
    IsMultiObj = "IsMultiObj"
    IISMinimal = "IISMinimal"
    Kappa = "Kappa"
    KappaExact = "KappaExact"
    MaxCoeff = "MaxCoeff"
    MinCoeff = "MinCoeff"
    MaxBound = "MaxBound"
    MinBound = "MinBound"
    MaxObjCoeff = "MaxObjCoeff"
    MinObjCoeff = "MinObjCoeff"
    MaxRHS = "MaxRHS"
    MinRHS = "MinRHS"
    MaxQCRHS = "MaxQCRHS"
    MinQCRHS = "MinQCRHS"
    MaxQCCoeff = "MaxQCCoeff"
    MinQCCoeff = "MinQCCoeff"
    MaxQCLCoeff = "MaxQCLCoeff"
    MinQCLCoeff = "MinQCLCoeff"
    MaxQObjCoeff = "MaxQObjCoeff"
    MinQObjCoeff = "MinQObjCoeff"
    ObjVal = "ObjVal"
    ObjBound = "ObjBound"
    ObjBoundC = "ObjBoundC"
    PoolObjBound = "PoolObjBound"
    PoolObjVal = "PoolObjVal"
    MIPGap = "MIPGap"
    Runtime = "Runtime"
    Work = "Work"
    Status = "Status"
    SolCount = "SolCount"
    IterCount = "IterCount"
    NodeCount = "NodeCount"
    BarIterCount = "BarIterCount"
    FarkasProof = "FarkasProof"
    NumStart = "NumStart"
    TuneResultCount = "TuneResultCount"
    Fingerprint = "Fingerprint"
    ConcurrentWinMethod = "ConcurrentWinMethod"
    LB = "LB"
    UB = "UB"
    Obj = "Obj"
    VType = "VType"
    VarName = "VarName"
    X = "X"
    RC = "RC"
    Xn = "Xn"
    BarX = "BarX"
    Start = "Start"
    VarHintVal = "VarHintVal"
    VarHintPri = "VarHintPri"
    BranchPriority = "BranchPriority"
    Partition = "Partition"
    VBasis = "VBasis"
    PWLObjCvx = "PWLObjCvx"
    PoolIgnore = "PoolIgnore"
    IISLB = "IISLB"
    IISUB = "IISUB"
    IISLBForce = "IISLBForce"
    IISUBForce = "IISUBForce"
    SAObjLow = "SAObjLow"
    SAObjUp = "SAObjUp"
    SALBLow = "SALBLow"
    SALBUp = "SALBUp"
    SAUBLow = "SAUBLow"
    SAUBUp = "SAUBUp"
    UnbdRay = "UnbdRay"
    PStart = "PStart"
    PreFixVal = "PreFixVal"
    VarPreStat = "VarPreStat"
    VTag = "VTag"
    Sense = "Sense"
    RHS = "RHS"
    ConstrName = "ConstrName"
    Pi = "Pi"
    Slack = "Slack"
    CBasis = "CBasis"
    IISConstr = "IISConstr"
    IISConstrForce = "IISConstrForce"
    SARHSLow = "SARHSLow"
    SARHSUp = "SARHSUp"
    FarkasDual = "FarkasDual"
    DStart = "DStart"
    Lazy = "Lazy"
    CTag = "CTag"
    IISSOS = "IISSOS"
    IISSOSForce = "IISSOSForce"
    QCSense = "QCSense"
    QCRHS = "QCRHS"
    QCName = "QCName"
    IISQConstr = "IISQConstr"
    IISQConstrForce = "IISQConstrForce"
    QCPi = "QCPi"
    QCSlack = "QCSlack"
    QCTag = "QCTag"
    GenConstrType = "GenConstrType"
    GenConstrName = "GenConstrName"
    IISGenConstr = "IISGenConstr"
    IISGenConstrForce = "IISGenConstrForce"
    FuncPieceError = "FuncPieceError"
    FuncPieceLength = "FuncPieceLength"
    FuncPieceRatio = "FuncPieceRatio"
    FuncPieces = "FuncPieces"
    MaxVio = "MaxVio"
    BoundVio = "BoundVio"
    BoundSVio = "BoundSVio"
    BoundVioIndex = "BoundVioIndex"
    BoundSVioIndex = "BoundSVioIndex"
    BoundVioSum = "BoundVioSum"
    BoundSVioSum = "BoundSVioSum"
    ConstrVio = "ConstrVio"
    ConstrSVio = "ConstrSVio"
    ConstrVioIndex = "ConstrVioIndex"
    ConstrSVioIndex = "ConstrSVioIndex"
    ConstrVioSum = "ConstrVioSum"
    ConstrSVioSum = "ConstrSVioSum"
    ConstrResidual = "ConstrResidual"
    ConstrSResidual = "ConstrSResidual"
    ConstrResidualIndex = "ConstrResidualIndex"
    ConstrSResidualIndex = "ConstrSResidualIndex"
    ConstrResidualSum = "ConstrResidualSum"
    ConstrSResidualSum = "ConstrSResidualSum"
    DualVio = "DualVio"
    DualSVio = "DualSVio"
    DualVioIndex = "DualVioIndex"
    DualSVioIndex = "DualSVioIndex"
    DualVioSum = "DualVioSum"
    DualSVioSum = "DualSVioSum"
    DualResidual = "DualResidual"
    DualSResidual = "DualSResidual"
    DualResidualIndex = "DualResidualIndex"
    DualSResidualIndex = "DualSResidualIndex"
    DualResidualSum = "DualResidualSum"
    DualSResidualSum = "DualSResidualSum"
    ComplVio = "ComplVio"
    ComplVioIndex = "ComplVioIndex"
    ComplVioSum = "ComplVioSum"
    IntVio = "IntVio"
    IntVioIndex = "IntVioIndex"
    IntVioSum = "IntVioSum"
    ObjN = "ObjN"
    ObjNCon = "ObjNCon"
    ObjNPriority = "ObjNPriority"
    ObjNWeight = "ObjNWeight"
    ObjNRelTol = "ObjNRelTol"
    ObjNAbsTol = "ObjNAbsTol"
    ObjNVal = "ObjNVal"
    ObjNName = "ObjNName"
    NumObj = "NumObj"
    ScenNLB = "ScenNLB"
    ScenNUB = "ScenNUB"
    ScenNObj = "ScenNObj"
    ScenNRHS = "ScenNRHS"
    ScenNName = "ScenNName"
    ScenNX = "ScenNX"
    ScenNObjBound = "ScenNObjBound"
    ScenNObjVal = "ScenNObjVal"
    NumScenarios = "NumScenarios"
    BatchErrorCode = "BatchErrorCode"
    BatchErrorMessage = "BatchErrorMessage"
    BatchID = "BatchID"
    BatchStatus = "BatchStatus"

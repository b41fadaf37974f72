__modelmap = {}


class CallbackClass(object):
    """Callbacks are user methods that are called by the Vordal solver
  during the optimization process.  To use a callback, define a function
  that takes two arguments, model and where, and pass it as the argument
  to Model.optimize().  The function is then called regularly during the
  solve, with the model being solved and a where code that tells which
  part of the solve is running.

  Possible values of where:

    POLLING: Regular polling callback - no user queries allowed
    PRESOLVE: In presolve
    SIMPLEX: In simplex
    BARRIER: In barrier
    MIP: In MIP
    MIPSOL: New MIP incumbent available
    MIPNODE: MIP node information available
    MULTIOBJ: In multi-objective optimization
    IIS: In IIS computation
    MESSAGE: Optimizer output a message

  Within the callback, model.cbGet(what) retrieves progress information.
  The legal what codes depend on where:

  where == PRESOLVE:
    PRE_COLDEL: Number of columns removed by presolve so far
    PRE_ROWDEL: Number of rows removed by presolve so far
    PRE_SENCHG: Number of constraint senses changed by presolve so far
    PRE_BNDCHG: Number of variable bounds changed by presolve so far
    PRE_COECHG: Number of coefficients changed by presolve so far

  where == SIMPLEX:
    SPX_ITRCNT: Current simplex iteration count
    SPX_OBJVAL: Current simplex objective value
    SPX_PRIMINF: Current primal infeasibility
    SPX_DUALINF: Current dual infeasibility
    SPX_ISPERT: Is the problem currently perturbed?

  where == BARRIER:
    BARRIER_ITRCNT: Current barrier iteration count
    BARRIER_PRIMOBJ: Primal objective value for current barrier iterate
    BARRIER_DUALOBJ: Dual objective value for current barrier iterate
    BARRIER_PRIMINF: Primal infeasibility for current barrier iterate
    BARRIER_DUALINF: Dual infeasibility for current barrier iterate
    BARRIER_COMPL: Complementarity violation for current barrier iterate

  where == MIP:
    MIP_OBJBST: Current best objective
    MIP_OBJBND: Current best objective bound
    MIP_NODCNT: Current explored node count
    MIP_SOLCNT: Current count of feasible solutions found
    MIP_CUTCNT: Current count of cutting planes applied
    MIP_NODLFT: Current unexplored node count
    MIP_ITRCNT: Current simplex iteration count
    MIP_OPENSCENARIOS: Number of scenarios that are still open
    MIP_PHASE: Current phase of the MIP solve

  where == MIPSOL:
    MIPSOL_SOL: Solution vector for the new incumbent (use cbGetSolution())
    MIPSOL_OBJ: Objective value for the new incumbent
    MIPSOL_OBJBST: Current best objective
    MIPSOL_OBJBND: Current best objective bound
    MIPSOL_NODCNT: Current explored node count
    MIPSOL_SOLCNT: Current count of feasible solutions found
    MIPSOL_OPENSCENARIOS: Number of scenarios that are still open
    MIPSOL_PHASE: Current phase of the MIP solve

  where == MIPNODE:
    MIPNODE_STATUS: Optimization status of the current node relaxation
    MIPNODE_REL: Node relaxation solution (use cbGetNodeRel())
    MIPNODE_OBJBST: Current best objective
    MIPNODE_OBJBND: Current best objective bound
    MIPNODE_NODCNT: Current explored node count
    MIPNODE_SOLCNT: Current count of feasible solutions found
    MIPNODE_BRVAR: Branching variable of the current node
    MIPNODE_OPENSCENARIOS: Number of scenarios that are still open
    MIPNODE_PHASE: Current phase of the MIP solve

  where == MESSAGE:
    MSG_STRING: The message that is being printed

  any where except POLLING:
    RUNTIME: Elapsed solver runtime (in seconds)
    WORK: Elapsed solver work (in work units)

  where == MULTIOBJ:
    MULTIOBJ_OBJCNT: Number of objectives already optimized
    MULTIOBJ_SOLCNT: Current count of feasible solutions found
    MULTIOBJ_SOL: Solution vector for the new solution (use cbGetSolution())

  where == IIS:
    IIS_CONSTRMIN: Minimum number of constraints in the IIS
    IIS_CONSTRMAX: Maximum number of constraints in the IIS
    IIS_CONSTRGUESS: Estimated number of constraints in the IIS
    IIS_BOUNDMIN: Minimum number of bounds in the IIS
    IIS_BOUNDMAX: Maximum number of bounds in the IIS
    IIS_BOUNDGUESS: Estimated number of bounds in the IIS

  Besides cbGet(), a callback may call these model methods: cbGetSolution(),
  cbGetNodeRel(), cbSetSolution(), cbUseSolution(), cbCut(), cbLazy(),
  cbProceed(), cbStopOneMultiObj(), message() and terminate().
  """

    POLLING = 0
    PRESOLVE = 1
    SIMPLEX = 2
    MIP = 3
    MIPSOL = 4
    MIPNODE = 5
    MESSAGE = 6
    BARRIER = 7
    MULTIOBJ = 8
    IIS = 9

    PRE_COLDEL = 1000
    PRE_ROWDEL = 1001
    PRE_SENCHG = 1002
    PRE_BNDCHG = 1003
    PRE_COECHG = 1004

    SPX_ITRCNT = 2000
    SPX_OBJVAL = 2001
    SPX_PRIMINF = 2002
    SPX_DUALINF = 2003
    SPX_ISPERT = 2004

    BARRIER_ITRCNT = 7001
    BARRIER_PRIMOBJ = 7002
    BARRIER_DUALOBJ = 7003
    BARRIER_PRIMINF = 7004
    BARRIER_DUALINF = 7005
    BARRIER_COMPL = 7006

    MIP_OBJBST = 3000
    MIP_OBJBND = 3001
    MIP_NODCNT = 3002
    MIP_SOLCNT = 3003
    MIP_CUTCNT = 3004
    MIP_NODLFT = 3005
    MIP_ITRCNT = 3006
    MIP_OPENSCENARIOS = 3007
    MIP_PHASE = 3008

    MIPSOL_SOL = 4001
    MIPSOL_OBJ = 4002
    MIPSOL_OBJBST = 4003
    MIPSOL_OBJBND = 4004
    MIPSOL_NODCNT = 4005
    MIPSOL_SOLCNT = 4006
    MIPSOL_OPENSCENARIOS = 4007
    MIPSOL_PHASE = 4008

    MIPNODE_STATUS = 5001
    MIPNODE_REL = 5002
    MIPNODE_OBJBST = 5003
    MIPNODE_OBJBND = 5004
    MIPNODE_NODCNT = 5005
    MIPNODE_SOLCNT = 5006
    MIPNODE_BRVAR = 5007
    MIPNODE_OPENSCENARIOS = 5008
    MIPNODE_PHASE = 5009

    MSG_STRING = 6001
    RUNTIME = 6002
    WORK = 6003

    MULTIOBJ_OBJCNT = 8001
    MULTIOBJ_SOLCNT = 8002
    MULTIOBJ_SOL = 8003

    IIS_CONSTRMIN = 9001
    IIS_CONSTRMAX = 9002
    IIS_CONSTRGUESS = 9003
    IIS_BOUNDMIN = 9004
    IIS_BOUNDMAX = 9005
    IIS_BOUNDGUESS = 9006

    def __init__(self, model, function):
        self.__cbfunc = function
        # Model is looked up when this runs; the constant namespace builds
        # one instance with no model at all.
        if isinstance(model, globals().get("Model", ())):
            self._n = model.getAttr("NumVars")

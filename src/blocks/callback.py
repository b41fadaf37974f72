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
            # Errors the user's function raised in this solve: each is
            # reported (printed, then as unraisable), and the log gets their
            # count at the end.
            self._errorcount = 0
            self._firsterror = None

    def callback(self, model, cbdata, where):
        """
    ROUTINE:
      callback(model, cbdata, where)

    PURPOSE:
      Handle one callback event of a running solve: the library calls it,
      not the user.  It keeps the event's data for the cb* methods, calls
      the user's callback function with the model and the where code, and
      then submits a solution the function gave with cbSetSolution.

    ARGUMENTS:
      model: The Model being solved.
      cbdata: The library's data of the event.
      where: The where code of the event (see help(VDL.Callback)).

    RETURN VALUE:
      None.
    """
        self._cbdata = cbdata
        self._where = where
        self._sol = None
        self._noderel = None
        self._setsol = None
        # Held for the event only: a failed submission names this model.
        self._model = model
        try:
            self.__cbfunc(model, where)
            self._sol = None
            self._noderel = None
            self._solnow()
        except BaseException as error:
            if not self._errorcount:
                self._firsterror = type(error).__name__
            self._errorcount += 1
            raise
        finally:
            self._model = None

    def _solnow(self):
        if self._setsol is None:
            return None
        # The bridge converts every entry before the library sees any: an
        # entry that is no number submits nothing and keeps the solution.
        code, objval = _bridge.VDLcbsolution(self._cbdata, self._setsol)
        self._setsol = None
        if code:
            raise VordalError(code, self._model)
        return objval


# The protocol of optimize and computeIIS around one long library call
# (`solve`): the model is marked busy from before its callback state changes
# until the callback is removed again.
def __solvewithcallback(model, callback, solve):
    if callback is not None:
        # The handles of a model read from a file are built on first need,
        # and they cannot be built while the model is busy: build them now
        # for the callback's queries.
        model._Model__setup()
    model.update()
    _bridge.markbusy(model._cmodel)
    try:
        if callback is not None:
            if not isinstance(callback, types.FunctionType):
                raise VordalError(-1, "Callback argument must be a function")
            model._callback = CallbackClass(model, callback)
        else:
            model._callback = None
        if model._callback is not None:
            __modelmap[_bridge.handlekey(model._cmodel)] = model
            code = _bridge.VDLsetcallbackfunc(model._cmodel, __capi__["callbackstub"], None)
            if code:
                raise VordalError(code, model)
        _bridge.VDLsetsignal(model._cmodel)
        code = solve(model._cmodel)
        if model._callback is None:
            if code:
                raise VordalError(code, model)
            return
        message = ""
        if code:
            message = __bytestostring(_bridge.VDLgetmerrormsg(model._cmodel))
        __modelmap[_bridge.handlekey(model._cmodel)] = None
        removed = _bridge.VDLsetcallbackfunc(model._cmodel, None, None)
        # The solve's own failure says more than a failed removal.
        if code:
            raise VordalError(code, message)
        if removed:
            raise VordalError(removed, model)
    finally:
        cb = model._callback
        if cb is not None:
            # The last event's values stay, but its callback data is dead:
            # no where code matches any more, so every callback method
            # refuses (and the library refuses the data itself).
            cb._where = -1
            if not hasattr(cb, "_cbdata"):
                cb._cbdata = None
        _bridge.unmarkbusy(model._cmodel)
        if cb is not None and cb._errorcount:
            model.message("Callback errors: %d (the first: %s)" % (cb._errorcount, cb._firsterror))


# One long library call without a callback (tuning, batch submission), with
# the model marked busy; the call's result is returned.
def __busycall(model, call):
    model.update()
    _bridge.markbusy(model._cmodel)
    try:
        _bridge.VDLsetsignal(model._cmodel)
        return call(model._cmodel)
    finally:
        _bridge.unmarkbusy(model._cmodel)


# An Env over one of the model's per-solve environments (the concurrent ones,
# or the multi-objective ones when `multiobj`), remembered in `handedout` so
# that it can be invalidated when the library drops the environment.  None
# when the library has no such environment; its other refusals (another
# thread solving the model, memory) are raised.
def __solveenv(model, num, multiobj, handedout):
    if num < 0:
        raise VordalError(-1, "Environment number must be non-negative")
    code, cenv = _bridge.VDLgetsolveenv(model._cmodel, multiobj, num)
    if code == VDL.ERROR_INVALID_ARGUMENT:
        return None
    if code:
        raise VordalError(code, model)
    env = Env(cenv=cenv)
    handedout.append(env)
    return env


def __dropsolveenvs(handedout):
    for env in handedout:
        env._cenv = None
    del handedout[:]


# The callback state the model's callback methods read.  Outside any solve
# with a user function there is none; they then get a state of no event,
# which no where test accepts and which gives the library no callback data,
# so each method raises its own error rather than failing on None.
def __cbstate(model):
    cb = model._callback
    if cb is None:
        cb = CallbackClass.__new__(CallbackClass)
        cb._where = cb._sol = cb._noderel = cb._setsol = None
        cb._n = 0
        # The model's own callback data, which the library refuses (with its
        # message on the model) outside a callback event.
        cb._cbdata = _bridge.VDLgetcallbackdata(model._cmodel)
    return cb


# The positions of the variables handed to a callback method, checked before
# it reads or adds anything: a variable of another model, a removed one or
# one not in the solved model raises VordalError(0, "Variable not in model").
# `vars` in any shape the vector queries take: a Var, an MVar, a dict, or a
# sequence of Var or of MVar (the first item decides, as for the values).
def __cbcolumns(model, cb, vars):
    matrix = globals().get("MVar", ())
    if isinstance(vars, (Var, matrix)):
        vars = [vars]
    items = list(vars.values()) if isinstance(vars, dict) else vars
    if len(items) and isinstance(items[0], matrix):
        items = [var for item in items for var in item._vararr.flat]
    return _bridge.cbcolumns(items, model._cmodel, cb._n)


# Column data of a vector item of the current event (one value per
# variable); `failure` is the message when the library has none.
def __cbcoldata(cb, what, failure):
    code, values = _bridge.VDLcbget(cb._cbdata, cb._where, what, cb._n)
    if code:
        raise VordalError(code, failure)
    return values


# The model's callback state when the current event's where code is one of
# `accepted` (names of VDL.Callback codes, tested in order); else the
# callback error with `text`.
def __cbwhere(model, accepted, text):
    cb = __cbstate(model)
    for name in accepted:
        if cb._where == getattr(VDL.Callback, name):
            return cb
    raise VordalError(VDL.ERROR_CALLBACK, text)


# A cut or lazy constraint as (left-hand side minus right-hand side, sense):
# a comparison brings its own sense and right-hand side.
def __cbrow(lhs, sense, rhs):
    if isinstance(lhs, TempConstr):
        return lhs._lhs - lhs._rhs, lhs._sense
    return lhs - rhs, sense

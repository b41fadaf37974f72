import types
import gc
import itertools
import re
import dis
import numbers
try:
    from StringIO import StringIO as VDLStringIO
except ImportError:
    from io import StringIO as VDLStringIO


class Model(object):
    """
  Vordal model object.  Commonly used methods on this object are:
    getConstrs(): Get a list of the constraints in the model
    getJSONSolution(): Get the current solution as a JSON string
    getParamInfo(): Get information about a parameter
    getVars(): Get a list of the variables in the model
    optimize(): Optimize the model
    printAttr(): Print attribute values
    printQuality(): Print solution quality statistics
    printStats(): Print model statistics
    read(): Read a file (MIP start, basis, etc.)
    reset(): Reset the model to an unsolved state
    resetParams(): Reset all parameters to their default values
    setParam(): Set a parameter to a new value
    write(): Write model, solution or other information to a file

  Commonly used attributes:
    NumConstrs: Number of constraints
    NumVars: Number of variables
    Status: Current optimization status
    ObjVal: Objective value of the current solution

  Use "print(VDL.attr)" for the complete list of attributes.

  Models are built with addVar(), addVars(), addConstr(), addConstrs()
  and setObjective(), and queried with getCol(), getRow(), getCoeff()
  and getObjective(), among others.

  Use "help(Model.method)" (e.g., help(Model.optimize)) for more
  information on a method.
  """

    def __init__(self, name="", env=None, cmodel=None):
        # _cmodel first: every later path, a failed construction included,
        # finds it without reaching the attribute hook.
        self._cmodel = None
        self._callback = None
        # Env objects handed out over the per-solve environments, invalidated
        # when the library drops those environments.
        self._concurrentenvs = []
        self._multiobjenvs = []
        self.__updatemode = -1
        self.__newranges = 0
        if cmodel is not None:
            self._cmodel = cmodel
        else:
            if env is None:
                env = vordal._getdefaultenv()
            code, newmodel = _bridge.VDLnewmodel(env._cenv, __stringtobytes(name), 0, None, None, None, None, None)
            if code:
                raise VordalError(code, env)
            self._cmodel = newmodel
        try:
            cenv = _bridge.VDLgetenv(self._cmodel)
            if cenv is None:
                raise VordalError(VDL.ERROR_INVALID_ARGUMENT, self)
        except BaseException:
            # Only a capsule that names no live model has no environment
            # copy: keep nothing of it.
            self._cmodel = None
            raise
        self._uenv = env
        self._env = Env(cenv=cenv)
        self.__vars = None
        self.__constrs = None
        self.__sos = None
        self.__qconstrs = None
        self.__genconstrs = None
        if cmodel is None:
            self.__setup(empty=True)
        if env is not None:
            env._modcnt += 1
        self.__dict__["Params"] = self.__dict__["params"] = ParamClass(self._env)
        code = _bridge.VDLsetlogcallbackfunc(self._cmodel, __capi__["logcallbackstub"], None)
        if code:
            raise VordalError(code, self)
        self.update()

    def __dir__(self):
        names = dir(type(self)) + list(self.__dict__) + __attrlist(self._cmodel, 0)
        return sorted(set(names))

    def __del__(self):
        self.close()

    def dispose(self):
        """
    ROUTINE:
      dispose()

    PURPOSE:
      Free all resources associated with this Model object.

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.dispose()

    NOTES:
      The Model object must not be used after this call.  Its variables and
      constraints are detached from it; using them, its parameters or its
      environment afterwards raises an error.
    """
        if self._cmodel is None:
            return
        _bridge.checkidle(self._cmodel)
        code = _bridge.VDLfreemodel(self._cmodel)
        if code:
            raise VordalError(code, self)
        # The library frees the per-solve environments with the model.
        __dropsolveenvs(self._concurrentenvs)
        __dropsolveenvs(self._multiobjenvs)
        # Handles, matrix handles, _env and Params keep these capsules: once
        # released, every library call through them raises instead of
        # reaching the freed model.
        _bridge.releasehandle(self._cmodel)
        _bridge.releasehandle(self._env._cenv)
        self._cmodel = None
        if self.__vars is not None:
            _bridge.detachhandles(1, self.__vars)
        self.__vars = None
        if self.__constrs is not None:
            _bridge.detachhandles(2, self.__constrs)
        self.__constrs = None
        if self.__sos is not None:
            _bridge.detachhandles(3, self.__sos)
        self.__sos = None
        if self.__qconstrs is not None:
            _bridge.detachhandles(4, self.__qconstrs)
        self.__qconstrs = None
        if self.__genconstrs is not None:
            _bridge.detachhandles(5, self.__genconstrs)
        self.__genconstrs = None
        if self._uenv is not None:
            self._uenv._modcnt -= 1
        self._uenv = None

    @property
    def _typename(self):
        return "Model"

    @property
    def _typeenum(self):
        return 0

    def close(self):
        """
    ROUTINE:
      close()

    PURPOSE:
      Free all resources associated with this Model object; a synonym of
      dispose().

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.close()
    """
        return self.dispose()

    def __enter__(self):
        return self

    def __exit__(self, exc_type, exc_value, traceback):
        self.close()
        return False

    def __repr__(self):
        if self._cmodel is None:
            return "<vordal.Model empty model>"
        kind = "MIP" if self.IsMIP == 1 else "Continuous"
        numconstrs = self.NumConstrs
        numvars = self.NumVars
        name = self.ModelName or "Unnamed"
        return ("<vordal.Model " + kind + " instance " + name + ": " + str(numconstrs) + " constrs, "
                + str(numvars) + " vars" + ", " + self.Params._getChangeList() + ">")

    # __indexname, __genexpr_key, __listify, _splitlongmessage and display
    # arrive with the model display.

    def __getattr__(self, name):
        return self.getAttr(name)

    def __setattr__(self, name, value):
        if name[0] == "_":
            super().__setattr__(name, value)
        else:
            self.setAttr(name, value)

    def __setup(self, empty=False):
        if self.__vars is not None:
            return
        if empty:
            counts = (0, 0, 0, 0, 0)
        else:
            counts = (self.NumVars, self.NumConstrs, self.NumSOS, self.NumQConstrs, self.NumGenConstrs)
        # One object per element: keep the collector from running over the
        # new handles again and again while they are made.
        threshold = gc.get_threshold()[0]
        gc.set_threshold(max(sum(counts), threshold))
        try:
            cmodel = self._cmodel
            lists = [_bridge.makehandles(cls, kind, cmodel, count)
                     for kind, cls, count in zip(range(1, 6), (Var, Constr, SOS, QConstr, GenConstr), counts)]
            self.__vars, self.__constrs, self.__sos, self.__qconstrs, self.__genconstrs = lists
            self.__livevars, self.__liveconstrs = counts[0], counts[1]
            self.__delvars = self.__delconstrs = False
            try:
                self.update()
            except BaseException:
                # Not built after all: the next call builds the lists anew.
                self.__vars = self.__constrs = self.__sos = self.__qconstrs = self.__genconstrs = None
                raise
        finally:
            gc.set_threshold(threshold)

    def __getVar(self, j):
        self.__setup()
        return self.__vars[j]

    def __getConstr(self, i):
        self.__setup()
        return self.__constrs[i]

    def __getSOS(self, s):
        self.__setup()
        return self.__sos[s]

    def __getQConstr(self, i):
        self.__setup()
        return self.__qconstrs[i]

    def __getGenConstr(self, i):
        self.__setup()
        return self.__genconstrs[i]

    def _owns(self, object):
        return object._cmodel == self._cmodel

    def __isAttrAvailable(self, attrname):
        return _bridge.VDLisattravailable(self._cmodel, __stringtobytes(attrname))

    def getVars(self):
        """
    ROUTINE:
      getVars()

    PURPOSE:
      Retrieve a list of all variables in the model.

    ARGUMENTS:
      None.

    RETURN VALUE:
      All variables in the model, in index order.

    EXAMPLE:
      vars = model.getVars()

    NOTES:
      Variables added since the last update are not included.
    """
        self.__setup()
        return self.__vars[:self.__livevars]

    def getConstrs(self):
        """
    ROUTINE:
      getConstrs()

    PURPOSE:
      Retrieve a list of all linear constraints in the model.

    ARGUMENTS:
      None.

    RETURN VALUE:
      All linear constraints in the model, in index order.

    EXAMPLE:
      constrs = model.getConstrs()

    NOTES:
      Constraints added since the last update are not included.
    """
        self.__setup()
        return self.__constrs[:self.__liveconstrs]

    def getJSONSolution(self):
        """
    ROUTINE:
      getJSONSolution()

    PURPOSE:
      Retrieve the current solution and related attributes as a JSON
      string.

    ARGUMENTS:
      None.

    RETURN VALUE:
      A JSON string.

    EXAMPLE:
      model.optimize()
      print(model.getJSONSolution())
    """
        code, text = _bridge.VDLgetjsonsolution(self._cmodel)
        if code:
            raise VordalError(code, self)
        return __bytestostring(text)

    # The SOS, quadratic and general constraint lists hold the elements of
    # the last update (those whose removal is pending included) first, then
    # the additions since, so the library's count of the last update cuts
    # the list where a test of every handle's index would.

    def getSOSs(self):
        """
    ROUTINE:
      getSOSs()

    PURPOSE:
      Retrieve a list of all SOS constraints in the model.

    ARGUMENTS:
      None.

    RETURN VALUE:
      All SOS constraints in the model.

    EXAMPLE:
      sos = model.getSOSs()
    """
        self.__setup()
        return self.__sos[:self.NumSOS]

    def getQConstrs(self):
        """
    ROUTINE:
      getQConstrs()

    PURPOSE:
      Retrieve a list of all quadratic constraints in the model.

    ARGUMENTS:
      None.

    RETURN VALUE:
      All quadratic constraints in the model.

    EXAMPLE:
      qconstrs = model.getQConstrs()
    """
        self.__setup()
        return self.__qconstrs[:self.NumQConstrs]

    def getGenConstrs(self):
        """
    ROUTINE:
      getGenConstrs()

    PURPOSE:
      Retrieve a list of all general constraints in the model.

    ARGUMENTS:
      None.

    RETURN VALUE:
      All general constraints in the model.

    EXAMPLE:
      genconstrs = model.getGenConstrs()
    """
        self.__setup()
        return self.__genconstrs[:self.NumGenConstrs]

    def getVarByName(self, name):
        """
    ROUTINE:
      getVarByName(name)

    PURPOSE:
      Retrieve a variable from its name.

    ARGUMENTS:
      name: Name of the desired variable.

    RETURN VALUE:
      The variable of that name, or None.

    EXAMPLE:
      x = model.getVarByName("x")
    """
        self.__setup()
        code, index = _bridge.VDLgetvarbyname(self._cmodel, __stringtobytes(name))
        if code:
            raise VordalError(code, self)
        return None if index < 0 else self.__vars[index]

    def getConstrByName(self, name):
        """
    ROUTINE:
      getConstrByName(name)

    PURPOSE:
      Retrieve a linear constraint from its name.

    ARGUMENTS:
      name: Name of the desired constraint.

    RETURN VALUE:
      The constraint of that name, or None.

    EXAMPLE:
      c = model.getConstrByName("c1")
    """
        self.__setup()
        code, index = _bridge.VDLgetconstrbyname(self._cmodel, __stringtobytes(name))
        if code:
            raise VordalError(code, self)
        return None if index < 0 else self.__constrs[index]

    def getConcurrentEnv(self, num):
        """
    ROUTINE:
      getConcurrentEnv(num)

    PURPOSE:
      Create or retrieve the environment of one concurrent solve, so that
      its parameters can be set apart from the model's own.

    ARGUMENTS:
      num: The number of the concurrent environment, from 0 to n-1 for n
        concurrent solves.

    RETURN VALUE:
      The concurrent environment (an Env object), or None.

    EXAMPLE:
      env0 = model.getConcurrentEnv(0)
      env1 = model.getConcurrentEnv(1)
      env0.setParam("Method", 0)
      env1.setParam("Method", 1)
      model.optimize()
      model.discardConcurrentEnvs()

    NOTES:
      Concurrent environments serve continuous models.  The Env object
      belongs to the model: it stops working when discardConcurrentEnvs()
      is called or the model is disposed, and disposing it frees nothing.
    """
        return __solveenv(self, num, _bridge.VDLgetconcurrentenv, self._concurrentenvs)

    def discardConcurrentEnvs(self):
        """
    ROUTINE:
      discardConcurrentEnvs()

    PURPOSE:
      Discard the concurrent environments of the model; later solves use
      the default behaviour again.

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.

    EXAMPLE:
      env = model.getConcurrentEnv(0)
      model.optimize()
      model.discardConcurrentEnvs()
    """
        _bridge.VDLdiscardconcurrentenvs(self._cmodel)
        __dropsolveenvs(self._concurrentenvs)

    def getMultiobjEnv(self, num):
        """
    ROUTINE:
      getMultiobjEnv(num)

    PURPOSE:
      Create or retrieve the environment of one pass of a multi-objective
      solve, so that its parameters can be set apart from the model's own.

    ARGUMENTS:
      num: The number of the multi-objective environment, from 0 to n-1
        for n objective priorities.

    RETURN VALUE:
      The multi-objective environment (an Env object), or None.

    EXAMPLE:
      env0 = model.getMultiobjEnv(0)
      env0.setParam("TimeLimit", 100)
      model.optimize()
      model.discardMultiobjEnvs()

    NOTES:
      The Env object belongs to the model: it stops working when
      discardMultiobjEnvs() is called or the model is disposed, and
      disposing it frees nothing.
    """
        return __solveenv(self, num, _bridge.VDLgetmultiobjenv, self._multiobjenvs)

    def discardMultiobjEnvs(self):
        """
    ROUTINE:
      discardMultiobjEnvs()

    PURPOSE:
      Discard the multi-objective environments of the model; later solves
      use the default behaviour again.

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.

    EXAMPLE:
      env = model.getMultiobjEnv(0)
      model.optimize()
      model.discardMultiobjEnvs()
    """
        _bridge.VDLdiscardmultiobjenvs(self._cmodel)
        __dropsolveenvs(self._multiobjenvs)

    def optimize(self, callback=None):
        """
    ROUTINE:
      optimize(callback=None)

    PURPOSE:
      Optimize the model.  The algorithm used depends on the model type
      (LP, MIP or QP) and on the parameter settings.  Pending model changes
      are applied first.

    ARGUMENTS:
      callback (optional): A function of two arguments, model and where,
        that the solver calls during the optimization.

    RETURN VALUE:
      None.  The outcome is read from attributes such as Status, ObjVal
      and X.

    EXAMPLE:
      model.optimize()
      if model.Status == VDL.OPTIMAL:
        print(model.ObjVal)

    NOTES:
      While the optimization runs, the model cannot be updated, changed,
      freed or optimized again (VordalError
      ERROR_OPTIMIZATION_IN_PROGRESS); terminate() may be called from
      another thread or from the callback.
    """
        __solvewithcallback(self, callback, _bridge.VDLoptimize)

    def optimizeBatch(self):
        """
    ROUTINE:
      optimizeBatch()

    PURPOSE:
      Submit a new batch optimization request for the model.  Pending model
      changes are applied first.

    ARGUMENTS:
      None.

    RETURN VALUE:
      The batch ID of the new request (a str), from which a Batch object
      opens it.

    EXAMPLE:
      batchID = model.optimizeBatch()
      batch = Batch(batchID)

    NOTES:
      The request is solved on a copy of the model; the model's own
      solution attributes do not change.
    """
        code, batchid = __busycall(self, _bridge.VDLoptimizebatch)
        if code:
            raise VordalError(code, self)
        return __bytestostring(batchid)

    def computeIIS(self, callback=None):
        """
    ROUTINE:
      computeIIS(callback=None)

    PURPOSE:
      Compute an Irreducible Inconsistent Subsystem (IIS) of an infeasible
      model: a subset of its constraints and bounds that is infeasible and
      becomes feasible when any one of them is dropped.

    ARGUMENTS:
      callback (optional): A function of two arguments, model and where,
        that is called during the computation.

    RETURN VALUE:
      None.  The IIS is read from the attributes IISConstr, IISLB, IISUB,
      IISSOS, IISQConstr and IISGenConstr.

    EXAMPLE:
      model.computeIIS()
      model.write("model.ilp")
    """
        __solvewithcallback(self, callback, _bridge.VDLcomputeIIS)

    def tune(self):
        """
    ROUTINE:
      tune()

    PURPOSE:
      Search for parameter settings that make the optimization of this
      model faster.  The TuneTimeLimit and TuneResults parameters bound the
      search.

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.  The attribute TuneResultCount counts the settings found;
      getTuneResult() loads one of them.

    EXAMPLE:
      model.tune()
      if model.TuneResultCount > 0:
        model.getTuneResult(0)
    """
        code = __busycall(self, _bridge.VDLtunemodel)
        if code:
            raise VordalError(code, self)

    def getTuneResult(self, i):
        """
    ROUTINE:
      getTuneResult(i)

    PURPOSE:
      Load the parameter settings of one tuning result into the model's
      parameters.

    ARGUMENTS:
      i: The number of the tuning result, 0 for the best.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.tune()
      model.getTuneResult(0)
      model.write("tune.prm")
    """
        code = _bridge.VDLgettuneresult(self._cmodel, i)
        if code:
            raise VordalError(code, self)

    def remove(self, items):
        """
    ROUTINE:
      remove(items)

    PURPOSE:
      Remove variables, linear constraints, SOS constraints, quadratic
      constraints or general constraints from the model.

    ARGUMENTS:
      items: The element to remove, or a list, tuple or dict of them (also
        nested), or a matrix variable or constraint.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.remove(model.getVars()[0])
      model.remove(model.getConstrs()[0:10])

    NOTES:
      The removal takes effect at the next update() or optimize().
    """
        if isinstance(items, (list, tuple)):
            for item in items:
                self.remove(item)
            return
        if isinstance(items, dict):
            for item in items.values():
                self.remove(item)
            return
        # The matrix classes are looked up when needed: their blocks may
        # not bind them.
        bound = globals().get
        for cls, arrayname in (("MConstr", "_constrarr"), ("MQConstr", "_qconstrarr"), ("MVar", "_vararr")):
            if isinstance(items, bound(cls, ())):
                for item in getattr(items, arrayname).flat:
                    self.remove(item)
                return
        self._removeone(items)

    def _removeone(self, item):
        if isinstance(item, Var):
            what, indexname = "a variable", "_colno"
        elif isinstance(item, Constr):
            what, indexname = "a constraint", "_rowno"
        elif isinstance(item, SOS):
            what, indexname = "an SOS", "_sosno"
        elif isinstance(item, QConstr):
            what, indexname = "a quadratic constraint", "_qconstrno"
        elif isinstance(item, GenConstr):
            what, indexname = "a general constraint", "_genconstrno"
        else:
            raise VordalError(-1, "Item to be removed not a Var, Constr, SOS, QConstr, or GenConstr")
        # A disposed model owns nothing, also not the handles it detached.
        if self._cmodel is None or item._cmodel != self._cmodel:
            raise VordalError(-1, "Item to be removed is not in model")
        _bridge.checkidle(self._cmodel)
        n = getattr(item, indexname)
        if n == -1:
            raise VordalError(-1, "Tried to remove " + what + " that does not exist")
        if n < -1:
            return
        setattr(item, indexname, -n - 3)
        if indexname == "_colno":
            self.__delvars = True
        elif indexname == "_rowno":
            self.__delconstrs = True

    def reset(self, clearall=0):
        """
    ROUTINE:
      reset(clearall=0)

    PURPOSE:
      Discard the solution information of the model, so that the next
      optimize() starts from scratch.

    ARGUMENTS:
      clearall (optional): When non-zero, also discard information that a
        solve uses as input, such as MIP starts, variable hints, branching
        priorities, lazy flags and partition information.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.reset()
      model.reset(1)
    """
        if self._cmodel is None:
            raise VordalError(0, "Model has already been freed")
        _bridge.checkidle(self._cmodel)
        text = "Discarded solution information"
        if clearall != 0:
            text += " including additional information"
        self.message(text)
        code = _bridge.VDLreset(self._cmodel, clearall)
        if code:
            raise VordalError(code, self)

    def update(self):
        """
    ROUTINE:
      update()

    PURPOSE:
      Apply the pending model changes: additions, removals and attribute
      changes.

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.update()
    """
        if self._cmodel is None:
            raise VordalError(0, "Model has already been freed")
        _bridge.checkidle(self._cmodel)
        for _ in range(self.__newranges):
            self.__vars.append(Var(self._cmodel, -1))
        if self.__vars is not None:
            self.__vars = _bridge.updatehandles(self, 1, self.__vars, self.__livevars, self.__delvars)
            self.__delvars = False
            self.__livevars = len(self.__vars)
            self.__constrs = _bridge.updatehandles(self, 2, self.__constrs, self.__liveconstrs, self.__delconstrs)
            self.__delconstrs = False
            self.__liveconstrs = len(self.__constrs)
            self.__sos = _bridge.updatehandles(self, 3, self.__sos, 0, False)
            self.__qconstrs = _bridge.updatehandles(self, 4, self.__qconstrs, 0, False)
            self.__genconstrs = _bridge.updatehandles(self, 5, self.__genconstrs, 0, False)
        self.__newranges = 0
        self.__updatemode = -1
        code = _bridge.VDLupdatemodel(self._cmodel)
        if code:
            raise VordalError(code, self)

    # copy to read arrive with the model parameters, files and copies.

    def getAttr(self, attrname, objs=None):
        """
    ROUTINE:
      getAttr(attrname, objs=None)

    PURPOSE:
      Get the value of an attribute: of the model, or of a list or dict of
      variables or constraints.

    ARGUMENTS:
      attrname: The attribute being queried.
      objs (optional): A list or dict of elements (variables, linear,
        SOS, quadratic or general constraints) whose attribute values are
        wanted.  Without it, a model attribute gives its value and an
        element attribute the values of all elements of its kind.

    RETURN VALUE:
      The value of a model attribute; a list of values (for a list of
      elements, or no objs) or a tupledict (for a dict of elements).

    EXAMPLE:
      print(model.getAttr("NumVars"))
      print(model.getAttr(VDL.Attr.ObjVal))
      print(model.getAttr("X", model.getVars()))
      print(model.getAttr("Pi", constrdict))

    NOTES:
      Model attributes can also be read directly: print(model.NumVars).
      Every element must belong to the model and be of the attribute's kind.
    """
        if self._cmodel is None:
            raise VordalError(0, "Model has already been freed")
        attrtype, attrsize, settable = __getattrinfo(self, attrname)
        if objs is None:
            getters = {1: self.getVars, 2: self.getConstrs, 3: self.getSOSs,
                       4: self.getQConstrs, 5: self.getGenConstrs}
            if attrsize not in getters:
                return __getattr(self, attrname)
            objs = getters[attrsize]()
        if isinstance(objs, dict):
            # Values taken by key, so that each value is paired with its key
            # whatever order the dict's values() would give.
            keys = list(objs.keys())
            indices = _bridge.attrindices(list(map(objs.__getitem__, keys)), self._cmodel, attrsize, attrname)
            return tupledict(zip(keys, __gettypedattrlist(self, attrname, attrtype, indices)))
        if isinstance(objs, Iterable):
            indices = _bridge.attrindices(objs, self._cmodel, attrsize, attrname)
            return __gettypedattrlist(self, attrname, attrtype, indices)
        raise VordalError(-1, "Unrecognized argument to getAttr")

    def setAttr(self, attrname, arg1, arg2=None):
        """
    ROUTINE:
      setAttr(attrname, newval)
      setAttr(attrname, objs, newvals)

    PURPOSE:
      Change the value of an attribute: of the model, or of a list or dict
      of variables or constraints.

    ARGUMENTS:
      attrname: The attribute being modified.
      newval: The new value of a model attribute.
      objs: A list or dict of elements (or a single element) whose
        attribute is changed.
      newvals: One value for all of them, or a list of values (one per
        element) or, for a dict of elements, a dict with the same keys.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.setAttr("ModelSense", -1)
      model.setAttr("LB", model.getVars(), [0.0] * model.NumVars)
      model.setAttr("UB", vardict, 1.0)

    NOTES:
      The settable model attributes are modelName and modelSense (and the
      objective constant ObjCon).  Model attributes can also be set
      directly: model.ModelSense = -1.  Attribute changes take effect at
      the next update() or optimize().
    """
        if self._cmodel is None:
            raise VordalError(0, "Model has already been freed")
        attrtype, attrsize, settable = __getattrinfo(self, attrname)
        if attrtype < 0:
            raise AttributeError("No attribute named '%s'" % (attrname,))
        if arg2 is None and attrsize != 0:
            raise AttributeError("Attribute '%s' is not a Model attribute" % (attrname,))
        if settable == 0:
            raise AttributeError("Attribute '%s' cannot be set" % (attrname,))
        if arg2 is None:
            __setattr(self, attrname, arg1)
            return
        single = __isscalar(arg2) or isinstance(arg2, str)
        if isinstance(arg1, dict):
            keys = list(arg1.keys())
            objs = list(map(arg1.__getitem__, keys))
            if single:
                values = [arg2] * len(objs)
            elif isinstance(arg2, (dict, Iterable)):
                values = list(map(arg2.__getitem__, keys))
            else:
                raise AttributeError("Attribute '%s' argument types do not match" % (attrname,))
        else:
            try:
                objs = arg1
                n = len(arg1)
            except TypeError:
                objs = [arg1]
                n = 1
            if single:
                values = [arg2] * n
            elif len(arg2) == n:
                values = arg2
            else:
                raise AttributeError("Attribute '%s' inconsistent lengths of both arguments" % (attrname,))
        indices = _bridge.attrindices(objs, self._cmodel, attrsize, attrname)
        __settypedattrlist(self, attrname, attrtype, indices, values)

    def prefetchAttr(self, attrname):
        if self._cmodel is None:
            raise VordalError(0, "Model has already been freed")
        __prefetchattr(self, attrname)

    def message(self, msg):
        """
    ROUTINE:
      message(msg)

    PURPOSE:
      Write a message to the log of the model's environment.

    ARGUMENTS:
      msg: The text of the message.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.message("New message")
    """
        _bridge.VDLmsg(_bridge.VDLgetenv(self._cmodel), __stringtobytes(msg + "\n"))

    # The derived models, the reports, the building methods and the queries
    # arrive with their own issues.

    def terminate(self):
        """
    ROUTINE:
      terminate()

    PURPOSE:
      Stop a running optimization soon.  It may be called from a callback
      or from another thread; the optimization then ends with status
      INTERRUPTED.

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.

    EXAMPLE:
      def mycallback(model, where):
        if where == VDL.Callback.MIP and model.cbGet(VDL.Callback.RUNTIME) > 10:
          model.terminate()
    """
        _bridge.VDLterminate(self._cmodel)

    def cbProceed(self):
        """
    ROUTINE:
      cbProceed()

    PURPOSE:
      From a callback, ask the solver to move on to its next phase.

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.

    EXAMPLE:
      def mycallback(model, where):
        if where == VDL.Callback.MIP:
          model.cbProceed()

    NOTES:
      The HiGHS engine has no phases to move between: the request is
      refused with a VordalError.
    """
        code = _bridge.VDLcbproceed(self._callback._cbdata)
        if code:
            raise VordalError(code, self)

    def cbStopOneMultiObj(self, objnum):
        """
    ROUTINE:
      cbStopOneMultiObj(objnum)

    PURPOSE:
      From a callback, stop the pass of one objective of a multi-objective
      optimization and go on with the next.

    ARGUMENTS:
      objnum: The number of the objective whose pass is stopped.

    RETURN VALUE:
      None.

    EXAMPLE:
      def mycallback(model, where):
        if where == VDL.Callback.MULTIOBJ:
          model.cbStopOneMultiObj(0)
    """
        code = _bridge.VDLcbstoponemultiobj(self._cmodel, self._callback._cbdata, objnum)
        if code:
            raise VordalError(code, self)

    def cbGet(self, what):
        """
    ROUTINE:
      cbGet(what)

    PURPOSE:
      From a callback, query a progress value of the running optimization.

    ARGUMENTS:
      what: The code of the value (e.g. VDL.Callback.MIP_OBJBST); see
        help(VDL.Callback) for the codes of each where value.

    RETURN VALUE:
      The value: an int, a float or a str.

    EXAMPLE:
      def mycallback(model, where):
        if where == VDL.Callback.MIPSOL:
          print(model.cbGet(VDL.Callback.MIPSOL_OBJ))
    """
        cb = self._callback
        code, valtype, isarray = _bridge.VDLgetcbwhatinfo(cb._cbdata, what)
        if code:
            raise VordalError(code, self)
        if isarray == 1:
            raise VordalError(0, "Array data requested from cbGet()")
        code, value = _bridge.VDLcbget(cb._cbdata, cb._where, what, 0)
        if code:
            raise VordalError(code, "Callback error")
        return __bytestostring(value)

    @staticmethod
    def _map_coldata_to_vars(coldata, v, dtype=None):
        if isinstance(v, Var):
            return coldata[v.__cindex__()]
        if isinstance(v, globals().get("MVar", ())):
            return v._indexed_data(coldata, dtype)
        items = list(v.values()) if isinstance(v, dict) else v
        if len(items) == 0:
            results = []
        elif isinstance(items[0], Var):
            results = [coldata[var.__cindex__()] for var in items]
        else:
            results = [item._indexed_data(coldata, dtype) for item in items]
        if isinstance(v, dict):
            return tupledict(zip(v.keys(), results))
        return results

    def cbGetNodeRel(self, vars):
        """
    ROUTINE:
      cbGetNodeRel(vars)

    PURPOSE:
      From a MIPNODE callback, retrieve the values of the node relaxation
      solution at the current node.

    ARGUMENTS:
      vars: A variable, a list or dict of variables, or a matrix variable.

    RETURN VALUE:
      The values, in the shape of vars: a float, a list, a tupledict or a
      NumPy array.

    EXAMPLE:
      def mycallback(model, where):
        if where == VDL.Callback.MIPNODE:
          print(model.cbGetNodeRel(model._vars))

    NOTES:
      The HiGHS engine delivers no MIPNODE events.
    """
        cb = self._callback
        if cb._where != VDL.Callback.MIPNODE:
            raise VordalError(VDL.ERROR_CALLBACK, "where != VDL.Callback.MIPNODE")
        if cb._noderel is None:
            cb._noderel = __cbcoldata(cb, VDL.Callback.MIPNODE_REL, "Node relaxation not available")
        return self._map_coldata_to_vars(cb._noderel, vars, "d")

    def cbGetSolution(self, vars):
        """
    ROUTINE:
      cbGetSolution(vars)

    PURPOSE:
      From a MIPSOL (or MULTIOBJ) callback, retrieve the values of the new
      solution.

    ARGUMENTS:
      vars: A variable, a list or dict of variables, or a matrix variable.

    RETURN VALUE:
      The values, in the shape of vars: a float, a list, a tupledict or a
      NumPy array.

    EXAMPLE:
      def mycallback(model, where):
        if where == VDL.Callback.MIPSOL:
          print(model.cbGetSolution(model._vars))
    """
        cb = self._callback
        if cb._where != VDL.Callback.MIPSOL and cb._where != VDL.Callback.MULTIOBJ:
            raise VordalError(VDL.ERROR_CALLBACK, "where != VDL.Callback.MIPSOL")
        if cb._sol is None:
            what = VDL.Callback.MIPSOL_SOL if cb._where == VDL.Callback.MIPSOL else VDL.Callback.MULTIOBJ_SOL
            cb._sol = __cbcoldata(cb, what, "Failed to retrieve solution in callback")
        return self._map_coldata_to_vars(cb._sol, vars, "d")

    def cbSetSolution(self, vars, solution):
        """
    ROUTINE:
      cbSetSolution(vars, solution)

    PURPOSE:
      From a MIP, MIPNODE or MIPSOL callback, give values of a heuristic
      solution.  They are handed to the solver when the callback returns,
      or at once by cbUseSolution().

    ARGUMENTS:
      vars: A variable, a list of variables or a dict of variables.
      solution: The value for a variable; for a list, values in the same
        order; for a dict, values under the same keys.

    RETURN VALUE:
      None.

    EXAMPLE:
      def mycallback(model, where):
        if where == VDL.Callback.MIP:
          model.cbSetSolution(model._vars, [1.0, 0.0, 1.0])
    """
        cb = __cbwhere(self, ("MIP", "MIPNODE", "MIPSOL"),
                         "where != VDL.Callback.MIP, VDL.Callback.MIPNODE, or VDL.Callback.MIPSOL")
        if cb._setsol is None:
            cb._setsol = [VDL.UNDEFINED] * cb._n
        if isinstance(vars, Var):
            cb._setsol[vars.__cindex__()] = solution
        elif isinstance(vars, dict):
            for key in vars.keys():
                value = solution[key]
                cb._setsol[vars[key].__cindex__()] = value
        else:
            for i in range(len(vars)):
                value = solution[i]
                cb._setsol[vars[i].__cindex__()] = value

    def cbUseSolution(self):
        """
    ROUTINE:
      cbUseSolution()

    PURPOSE:
      From a MIP, MIPNODE or MIPSOL callback, hand the values given with
      cbSetSolution() to the solver at once.

    ARGUMENTS:
      None.

    RETURN VALUE:
      The objective value of the solution (VDL.INFINITY when it is
      incomplete or infeasible), or None when no values were given.

    EXAMPLE:
      def mycallback(model, where):
        if where == VDL.Callback.MIP:
          model.cbSetSolution(model._vars, [1.0, 0.0, 1.0])
          objval = model.cbUseSolution()
    """
        cb = __cbwhere(self, ("MIP", "MIPNODE", "MIPSOL"),
                         "where != VDL.Callback.MIP, VDL.Callback.MIPNODE, or VDL.Callback.MIPSOL")
        return cb._solnow()

    def cbCut(self, lhs, sense=None, rhs=None):
        """
    ROUTINE:
      cbCut(lhs, sense=None, rhs=None)

    PURPOSE:
      From a MIPNODE callback, add a cutting plane to the MIP model.

    ARGUMENTS:
      lhs: A constraint built with a comparison (x + y <= 1), or the
        left-hand side expression.
      sense: The sense ('<', '>' or '='), when lhs is an expression.
      rhs: The right-hand side, when lhs is an expression.

    RETURN VALUE:
      None.

    EXAMPLE:
      def mycallback(model, where):
        if where == VDL.Callback.MIPNODE:
          model.cbCut(x + y <= 1)

    NOTES:
      The HiGHS engine takes no cuts from callbacks: the library refuses
      them with ERROR_NOT_SUPPORTED.
    """
        __cbwhere(self, ("MIPNODE",), "where != VDL.Callback.MIPNODE")
        self.__cbCutOrLazy(*__cbrow(lhs, sense, rhs), True)

    def cbLazy(self, lhs, sense=None, rhs=None):
        """
    ROUTINE:
      cbLazy(lhs, sense=None, rhs=None)

    PURPOSE:
      From a MIPNODE or MIPSOL callback, add a lazy constraint to the MIP
      model.

    ARGUMENTS:
      lhs: A constraint built with a comparison (x + y <= 1), or the
        left-hand side expression.
      sense: The sense ('<', '>' or '='), when lhs is an expression.
      rhs: The right-hand side, when lhs is an expression.

    RETURN VALUE:
      None.

    EXAMPLE:
      def mycallback(model, where):
        if where == VDL.Callback.MIPSOL:
          model.cbLazy(x + y <= 1)

    NOTES:
      The HiGHS engine takes no lazy constraints from callbacks: the
      library refuses them with ERROR_NOT_SUPPORTED.
    """
        __cbwhere(self, ("MIPNODE", "MIPSOL"), "where != VDL.Callback.MIPNODE or VDL.Callback.MIPSOL")
        self.__cbCutOrLazy(*__cbrow(lhs, sense, rhs), False)

    def __cbCutOrLazy(self, lhs, sense, isCut):
        if not isinstance(lhs, LinExpr):
            raise TypeError("Cannot convert %.200s to %.200s" % (type(lhs).__name__, LinExpr.__name__))
        cb = self._callback
        lhs._flatten()
        nz = lhs.size()
        ind = [0] * nz
        val = [0.0] * nz
        for i in range(nz):
            var = lhs.getVar(i)
            ind[i] = var.__cindex__()
            if not self._owns(var) or ind[i] < 0:
                raise VordalError(0, "Variable not in model")
            val[i] = lhs.getCoeff(i)
        nz, ind, val = _bridge.VDLclean2(nz, ind, val)
        rhs = -lhs.getConstant()
        add = _bridge.VDLcbcut if isCut else _bridge.VDLcblazy
        code = add(cb._cbdata, nz, ind, val, ord(sense[0]), rhs)
        if code:
            raise VordalError(code, self)

    def __getupdatemode(self):
        if self.__updatemode == -1:
            self.__updatemode = self.params.updatemode
        return self.__updatemode

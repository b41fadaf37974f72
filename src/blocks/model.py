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
        vordal._open.add(self)
        self._uenv = env
        if env is not None:
            env._modcnt += 1
        self._env = Env(cenv=cenv)
        self.__vars = None
        self.__constrs = None
        self.__sos = None
        self.__qconstrs = None
        self.__genconstrs = None
        if cmodel is None:
            self.__setup(empty=True)
        self.__dict__["Params"] = self.__dict__["params"] = ParamClass(self._env)
        code = _bridge.VDLsetlogcallbackfunc(self._cmodel, __capi__["logcallbackstub"], None)
        if code:
            raise VordalError(code, self)
        self.update()

    def __dir__(self):
        names = dir(type(self)) + list(self.__dict__) + __attrlist(self._cmodel, 0)
        return sorted(set(names))

    def __del__(self):
        try:
            self.close()
        except VordalError:
            # Refused for a library model freed through another Model
            # object over it: this one is left disposed, with nothing to
            # report at its collection.
            if self.__dict__.get("_cmodel") is not None:
                raise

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
        # A model whose constructor never ran has nothing to free.
        if self.__dict__.get("_cmodel") is None:
            return
        cmodel = self._cmodel
        _bridge.checkidle(cmodel)
        try:
            code = _bridge.VDLfreemodel(cmodel)
        except VordalError:
            # Freed already through another Model object over the same
            # library model, which released the shared capsule (it names no
            # model any more): refused, and this object is left disposed too.
            if _bridge.handlekey(cmodel) == 0:
                self.__detach()
            raise
        if code:
            raise VordalError(code, self)
        self.__detach()

    def __detach(self):
        # The library frees the per-solve environments with the model.
        __dropsolveenvs(self._concurrentenvs)
        __dropsolveenvs(self._multiobjenvs)
        # Handles, matrix handles, _env and Params keep these capsules: once
        # released, every library call through them raises instead of
        # reaching the freed model.
        # A model whose constructor failed half-way lacks the later members.
        _bridge.releasehandle(self._cmodel)
        self._cmodel = None
        env = self.__dict__.get("_env")
        if env is not None:
            _bridge.releasehandle(env._cenv)
        for kind, member in enumerate(("_Model__vars", "_Model__constrs", "_Model__sos", "_Model__qconstrs",
                                       "_Model__genconstrs"), 1):
            handles = self.__dict__.get(member)
            if handles is not None:
                _bridge.detachhandles(kind, handles)
            self.__dict__[member] = None
        uenv = self.__dict__.get("_uenv")
        if uenv is not None:
            uenv._modcnt -= 1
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

    @staticmethod
    def __indexname(name, index):
        return _bridge.indexname(name, index)

    @staticmethod
    def __genexpr_key(x):
        f = x.gi_frame
        c = f.f_code
        # The loop variables: the hidden iterator argument comes first.
        myvars = c.co_cellvars + c.co_varnames[1:]
        if len(myvars) < 2:
            return lambda: _bridge.loopkey(f, (myvars[0],))
        # A generator stores each loop variable when its for clause begins,
        # so the first instruction naming a variable gives its place.
        varorder = []
        pats = {v: re.compile("\\(%s\\)$" % v) for v in myvars}
        strout = VDLStringIO()
        dis.disassemble(c, file=strout)
        for line in strout.getvalue().split("\n"):
            if "MAKE_CELL" in line:
                continue
            for v, pat in pats.items():
                if pat.search(line):
                    varorder.append(v)
                    del pats[v]
                    break
        strout.close()
        varorder = tuple(varorder)
        return lambda: _bridge.loopkey(f, varorder)

    class __listify(object):
        def __init__(self, *indexes, **kwargs):
            # An int n stands for 0 to n - 1, as shared position ints.
            xidx = [_bridge.positions(x) if type(x) is int else x for x in indexes]
            if len(xidx) < 2:
                self.index = list(xidx[0])
            else:
                sets = [list(x) for x in xidx]
                keys = itertools.product(*sets)
                if tuple in set(map(type, itertools.chain.from_iterable(sets))):
                    # Tuple members are spliced into the key, one level deep.
                    keys = (tuple(itertools.chain.from_iterable(m if type(m) is tuple else (m,) for m in key))
                            for key in keys)
                self.index = list(keys)
            self.kwargs = kwargs
            self.len = len(self.index)

        def flatten(self, x):
            if any(map(isinstance, x, itertools.repeat(str))):
                return x
            try:
                l = list(itertools.chain(*x))
                if l == x:
                    return x
                return self.flatten(l)
            except TypeError:
                return x

        def listify(self, arg, default):
            val = self.kwargs.get(arg, default)
            if isinstance(val, dict):
                return list(map(val.get, self.index, itertools.repeat(default)))
            if isinstance(val, str):
                return [val] * self.len
            if isinstance(val, Iterable):
                return self.flatten(list(val))
            return [val] * self.len

    def _splitlongmessage(self, longstring, sep=" ", length=90):
        # Writes a text as log lines of fewer than `length` characters, each
        # cut where its window holds the last separator.
        if length < 1:
            raise ValueError("length must be positive")
        start = 0
        end = length
        while end < len(longstring):
            cut = max([longstring.rfind(s, start, end) for s in sep])
            if cut <= start:
                # No separator past the window's first character: cut hard at
                # the window's end, so that a long name still moves on.
                cut = end
            self.message(longstring[start:cut].strip())
            start = cut
            end = cut + length
        if start < len(longstring):
            self.message(longstring[start:])

    def display(self, obj=None):
        """
    ROUTINE:
      display(obj=None)

    PURPOSE:
      Print the model, or one linear or quadratic constraint, to the log
      in a readable algebraic form.

    ARGUMENTS:
      obj (optional): A linear or quadratic constraint.  Without it, the
        whole model is printed: objective, constraints, bounds and the
        binary and general integer variables.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.display()
      model.display(model.getConstrs()[0])

    NOTES:
      The model is shown as of the last update.
    """
        if obj is None:
            self.message("Maximize" if self.modelsense == VDL.MAXIMIZE else "Minimize")
            self._splitlongmessage("  %s" % (self.getObjective(),), "+-")
            self.message("Subject To")
            for constr in self.getConstrs():
                self.display(constr)
            for qconstr in self.getQConstrs():
                self.display(qconstr)
            binaries, generals, bds = [], [], []
            for var in self.getVars():
                vtype = var.vType
                if vtype == VDL.BINARY:
                    binaries.append(var.varName)
                    bounded = var.lb != 0 or var.ub != 1
                elif vtype == VDL.INTEGER:
                    generals.append(var.varName)
                    bounded = var.lb != 0 or var.ub < 1e9
                else:
                    bounded = var.lb != 0 or var.ub < 1e30
                if bounded:
                    bds.append(var)
            if bds:
                self.message("Bounds")
                for var in bds:
                    lb, ub = var.lb, var.ub
                    if lb == ub:
                        self.message("  %s = %g" % (var.varName, lb))
                    elif lb <= -1e30 and ub >= 1e30:
                        self.message("  %s free" % (var.varName,))
                    else:
                        self.message("  %g <= %s <= %g" % (lb, var.varName, ub))
            for title, names in (("Binaries", binaries), ("General Integers", generals)):
                if names:
                    self.message(title)
                    self._splitlongmessage("  %s" % (names,))
            return
        if isinstance(obj, Constr):
            sense = obj.sense
            name, lhs, rhs = obj.constrName, self.getRow(obj), obj.rhs
        elif isinstance(obj, QConstr):
            sense = obj.qcsense
            name, lhs, rhs = obj.qcName, self.getQCRow(obj), obj.qcrhs
        else:
            return
        sense = "=" if sense == VDL.EQUAL else "<=" if sense == VDL.LESS_EQUAL else ">="
        self._splitlongmessage("  %s: %s %s %g" % (name, lhs, sense, rhs))

    def __getattr__(self, name):
        # Private state is never a library attribute; a half-built copy
        # lacking it must not recurse through getAttr.
        if name[0] == "_":
            raise AttributeError("'vordalpy.%s' object has no attribute '%s'" % (self._typename, name))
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
        return __solveenv(self, num, 0, self._concurrentenvs)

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
        code = _bridge.VDLdiscardconcurrentenvs(self._cmodel)
        if code:
            raise VordalError(code, self)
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
      The multi-objective environment (an Env object), or None for a num
      at or past the model's number of objectives.

    EXAMPLE:
      env0 = model.getMultiobjEnv(0)
      env0.setParam("TimeLimit", 100)
      model.optimize()
      model.discardMultiobjEnvs()

    NOTES:
      Pass num is the num-th objective priority solved, from the highest.
      The parameters set on its environment apply to that pass; the
      others follow the model's.  A limit set there (TimeLimit,
      SolutionLimit, ...) ends that pass only, keeping its best point.
      The Env object belongs to the model: it stops working when
      discardMultiobjEnvs() is called or the model is disposed, and
      disposing it frees nothing.  Called from another thread while the
      model is solved, it raises ERROR_OPTIMIZATION_IN_PROGRESS, as do the
      discard calls.
    """
        return __solveenv(self, num, 1, self._multiobjenvs)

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
        code = _bridge.VDLdiscardmultiobjenvs(self._cmodel)
        if code:
            raise VordalError(code, self)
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
      another thread or from the callback.  An exception raised in the
      callback does not reach the caller and does not stop the
      optimization (a SystemExit neither): each is printed as an uncaught
      exception is (sys.last_value holds it) and handed to
      sys.unraisablehook, and the log counts them when the optimization
      ends.  A KeyboardInterrupt
      raised there stops the optimization as Ctrl-C does.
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
      The call returns at once, with the request submitted to the batch
      store named by the QSManager parameter ("sqlite:PATH", by default a
      per-user store); a batch worker solves it meanwhile.  The model's own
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
        # The matrix classes are looked up when needed: their blocks may
        # not bind them.
        bound = globals().get
        matrices = tuple((cls, arrayname)
                         for cls, arrayname in ((bound("MConstr"), "_constrarr"), (bound("MQConstr"), "_qconstrarr"),
                                                (bound("MVar"), "_vararr"))
                         if cls is not None)
        _bridge.removeitems(self, items, (Var, Constr, SOS, QConstr, GenConstr), matrices)

    def _removeone(self, item):
        _bridge.removeone(self, item, (Var, Constr, SOS, QConstr, GenConstr))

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
        # Under update mode 1 every handle made since the last update holds
        # its position already (range variables are counted only then): the
        # numbering starts past them.
        numbered = self.__updatemode == 1
        if self.__newranges:
            for _ in range(self.__newranges):
                self.__vars.append(Var(self._cmodel, len(self.__vars)))
            self.__newranges = 0
        # The handle lists change only when something was added or removed:
        # an update after attribute changes alone (a re-solve loop) stores
        # nothing here.
        if self.__vars is not None:
            live = len(self.__vars) if numbered else self.__livevars
            handles = _bridge.updatehandles(self, 1, self.__vars, live, self.__delvars)
            if handles is not self.__vars or self.__delvars or self.__livevars != len(handles):
                self.__vars, self.__delvars, self.__livevars = handles, False, len(handles)
            live = len(self.__constrs) if numbered else self.__liveconstrs
            handles = _bridge.updatehandles(self, 2, self.__constrs, live, self.__delconstrs)
            if handles is not self.__constrs or self.__delconstrs or self.__liveconstrs != len(handles):
                self.__constrs, self.__delconstrs, self.__liveconstrs = handles, False, len(handles)
            handles = _bridge.updatehandles(self, 3, self.__sos, 0, False)
            if handles is not self.__sos:
                self.__sos = handles
            handles = _bridge.updatehandles(self, 4, self.__qconstrs, 0, False)
            if handles is not self.__qconstrs:
                self.__qconstrs = handles
            handles = _bridge.updatehandles(self, 5, self.__genconstrs, 0, False)
            if handles is not self.__genconstrs:
                self.__genconstrs = handles
        if self.__updatemode != -1:
            self.__updatemode = -1
        code = _bridge.VDLupdatemodel(self._cmodel)
        if code:
            raise VordalError(code, self)

    def copy(self):
        """
    ROUTINE:
      copy()

    PURPOSE:
      Create an exact copy of the model.

    ARGUMENTS:
      None.

    RETURN VALUE:
      The copy, a new Model object.

    EXAMPLE:
      model2 = model.copy()

    NOTES:
      The copy is independent of the model: later changes to either one,
      parameters included, do not reach the other.  Changes still pending
      in the model are applied in the copy, not in the model.
    """
        _bridge.checkidle(self._cmodel)
        cmodel = _bridge.VDLcopymodel(self._cmodel)
        if cmodel is None:
            raise VordalError(-1, "Failed to create copy")
        return Model(cmodel=cmodel, env=self._uenv)

    def write(self, filename):
        """
    ROUTINE:
      write(filename)

    PURPOSE:
      Write model data to a file.

    ARGUMENTS:
      filename: Name of the file to write.  The suffix chooses what is
        written: ".lp" or ".mps" the model, ".mst" the current solution as
        a MIP start, ".bas" the current simplex basis, ".prm" the modified
        parameters.  A model file may end in ".gz" or ".bz2" as well, to be
        compressed.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.write("out.mps")
      model.write("out.lp.gz")
      model.write("out.prm")

    NOTES:
      Writing a model or attribute file applies the pending model changes
      first.  A model file keeps every name as given, so that it reads back
      as the same model; a name the format cannot hold (with a blank, or
      shared by two variables or two constraints) refuses the write, and
      ".rlp" and ".rew" files are written with generic names instead.
    """
        filename = __filenametobytes(filename)
        if _bridge.VDLismodelfile(filename) or _bridge.VDLisattrfile(filename):
            self.update()
        code = _bridge.VDLwrite(self._cmodel, filename)
        if code:
            raise VordalError(code, self)

    def getParamInfo(self, paramname):
        """
    ROUTINE:
      getParamInfo(paramname)

    PURPOSE:
      Get information about a parameter of the model.

    ARGUMENTS:
      paramname: String containing the name of the parameter (any case),
        or a pattern with the wildcards '*' and '?'.

    RETURN VALUE:
      A tuple (name, type, current value, minimum, maximum, default), or
      None when the pattern matches several parameters or none; their
      names are then written to the log.

    EXAMPLE:
      (name, type, curr, min, max, default) = model.getParamInfo("Threads")
      model.getParamInfo("Heu*")
    """
        names = self._env._paramlist(paramname)
        if len(names) > 1:
            self._splitlongmessage("Matching parameters:" + str(names))
            return None
        if not names:
            self.message("No parameters matching '" + paramname + "' found")
            return None
        return self._env._getParamInfo(names[0])[:6]

    def setObjective(self, expr, sense=None):
        """
    ROUTINE:
      setObjective(expr, sense=None)

    PURPOSE:
      Set the model objective equal to a LinExpr or QuadExpr

    ARGUMENTS:
      expr: The new objective: a number, a Var, a LinExpr or a QuadExpr,
        or a matrix expression (MVar, MLinExpr, MQuadExpr) of one element.
      sense (optional): VDL.MINIMIZE or VDL.MAXIMIZE.  The default, None,
        leaves the sense to the ModelSense attribute.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.setObjective(x + 2 * y, VDL.MAXIMIZE)
      model.setObjective(x * x + 2 * x * y + 3)

    NOTES:
      The whole objective is replaced, including any piecewise-linear
      terms.  Every variable must belong to this model and be placed (an
      update may be needed after adding it).
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        # The matrix classes come from their own blocks; a class not built
        # into this module matches nothing.
        bound = globals().get
        mlinexpr, mquadexpr = bound("MLinExpr", ()), bound("MQuadExpr", ())
        if isinstance(expr, mlinexpr) and expr._is_compact:
            A, x, b = expr._extract_Axb()
            constant = float(b.item())
            if A is not None:
                A = A.toarray()[0]
            return self.setMObjective(None, A, constant, xc=x, sense=sense)
        if isinstance(expr, mquadexpr) and expr._is_compact:
            xQ_L, Q, xQ_R = expr._extract_xQy()
            A, x, constant = self.__linearrow(expr._ndle)
            return self.setMObjective(Q, A, float(constant), xQ_L, xQ_R, x, sense)
        if isinstance(expr, mquadexpr):
            expr = expr._ndle.item() + expr._qearr.item()
        elif isinstance(expr, (mlinexpr, bound("MVar", ()))):
            expr = __simpleexpr(expr)
        _bridge.setobjective(self, expr, sense)

    # The one element of a matrix linear expression as (coefficients, MVar,
    # constant), the coefficients and variables None without a term.
    def __linearrow(self, linear):
        import numpy
        if linear._is_compact:
            A, x, b = linear._extract_Axb()
            return (None if A is None else A.toarray().reshape(-1)), x, b.item()
        le = linear.item()
        if not isinstance(le, LinExpr):
            raise TypeError("Expected LinExpr, got " + type(le).__name__)
        # Normalized only once every variable passed: merging keys the terms
        # by position, where a variable of another model would be folded
        # into one of this model.
        coeffs, variables, constant = _bridge.normalizedterms(self, le)
        return numpy.array(coeffs, dtype=numpy.float64), MVar.fromlist(variables), constant

    def setObjectiveN(self, expr, index, priority=0, weight=1.0, abstol=1e-06, reltol=0.0, name=""):
        """
    ROUTINE:
      setObjectiveN(expr, index, priority, weight, abstol, reltol, name)

    PURPOSE:
      Set the model objective equal to a LinExpr or QuadExpr

    ARGUMENTS:
      expr: The objective, a linear expression: a number, a Var, a
        LinExpr, or an MVar or MLinExpr of one element.
      index (int): Which objective of a multi-objective model to set.
      priority (int): The objective's priority (default 0).
      weight (float): The objective's weight (default 1.0).
      abstol (float): Absolute tolerance on the objective (default 1e-6).
      reltol (float): Relative tolerance on the objective (default 0.0).
      name (string): The objective's name (default is no name).

    RETURN VALUE:
      None.

    EXAMPLE:
      model.setObjectiveN(x + y, 0, priority=2)
      model.setObjectiveN(2 * x - z, 1, weight=0.5, name="cost")
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        bound = globals().get
        if isinstance(expr, (QuadExpr, bound("MQuadExpr", ()))):
            raise VordalError(-1, "Objective must be linear for multi-objective model")
        if isinstance(expr, (bound("MVar", ()), bound("MLinExpr", ()))):
            expr = __simpleexpr(expr)
        _bridge.setobjectiven(self, expr, index, priority, weight, abstol, reltol, name)

    def getObjective(self, index=None):
        """
    ROUTINE:
      getObjective(index=None)

    PURPOSE:
      Query the model objective

    ARGUMENTS:
      index (optional): The number of one objective of a multi-objective
        model; None (the default) gives the model objective.

    RETURN VALUE:
      A new LinExpr, or a new QuadExpr when the objective read has
      quadratic terms.  Changing it does not change the model.

    EXAMPLE:
      obj = model.getObjective()
      print(obj.getValue())
      second = model.getObjective(1)
    """
        allvars = self.getVars()
        if index is None:
            linobj = LinExpr(self.getAttr("ObjCon"))
            coeffs = self.getAttr("Obj", allvars)
        else:
            saved = self.params.objNumber
            self.setParam("objNumber", index)
            try:
                linobj = LinExpr(self.getAttr("ObjNCon"))
                coeffs = self.getAttr("ObjN", allvars)
            finally:
                self.setParam("objNumber", saved)
        # One term per variable with a coefficient, in index order.
        used = list(map(bool, coeffs))
        linobj.addTerms(list(itertools.compress(coeffs, used)), list(itertools.compress(allvars, used)))
        if index is not None and index > 0:
            return linobj
        if self.getAttr("NumQNZs") == 0:
            return linobj
        quadobj = QuadExpr()
        quadobj.add(linobj)
        code, qnz, qrow, qcol, qval = _bridge.VDLgetq(self._cmodel)
        if code:
            raise VordalError(code, self)
        column = self.__vars.__getitem__
        quadobj.addTerms(qval, list(map(column, qrow)), list(map(column, qcol)))
        return quadobj

    def setPWLObj(self, var, x, y):
        """
    ROUTINE:
      setPWLObj(var, x, y)

    PURPOSE:
      Set a piecewise-linear objective for a variable

    ARGUMENTS:
      var (Var): The variable whose objective term is set.
      x: The x values of the breakpoints, in non-decreasing order (a list,
        tuple or array of numbers).
      y: The objective values at the breakpoints, as many as x values.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.setPWLObj(v, [1, 2, 3], [1, 2, 4])

    NOTES:
      The term replaces the variable's linear objective coefficient, which
      becomes 0; setting the variable's Obj attribute, or a new objective,
      removes the term again.
    """
        _bridge.checkidle(self._cmodel)
        if not isinstance(var, Var):
            raise VordalError(-1, "First argument must be a Var")
        if len(x) != len(y):
            raise VordalError(-1, "Arguments x and y must have the same length")
        col = _extract_varlike_cindex(var, self)
        code = _bridge.VDLsetpwlobj(self._cmodel, col, len(x), x, y)
        if code:
            raise VordalError(code, self)

    def getPWLObj(self, var):
        """
    ROUTINE:
      getPWLObj(var)

    PURPOSE:
      Retrieves the piecewise-linear objective for a variable

    ARGUMENTS:
      var (Var): The variable whose objective term is read.

    RETURN VALUE:
      A list of (x, y) tuples of floats, one per breakpoint; empty when
      the variable has no piecewise-linear objective.

    EXAMPLE:
      points = model.getPWLObj(v)
    """
        if not isinstance(var, Var):
            raise VordalError(-1, "First argument must be a Var")
        self.__setup()
        col = _extract_varlike_cindex(var, self, self.__livevars)
        code, npoints, cx, cy = _bridge.VDLgetpwlobj(self._cmodel, col)
        if code:
            raise VordalError(code, self)
        return list(zip(cx, cy))

    def setParam(self, paramname, newval):
        """
    ROUTINE:
      setParam(paramname, newval)

    PURPOSE:
      Set a parameter of the model to a new value.

    ARGUMENTS:
      paramname: String containing the name of the parameter to set.  The
        name may contain the wildcards '*' and '?'; case is ignored.
      newval: Desired new value for the parameter.  The string "default"
        returns the parameter to its default value.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.setParam("TimeLimit", 100)
      model.setParam("TimeLimit", "default")

    NOTES:
      The change applies to this model only: the environment the model was
      created on keeps its value.
    """
        self._env.setParam(paramname, newval)

    def fixTuneParam(self, paramname):
        """
    ROUTINE:
      fixTuneParam(paramname)

    PURPOSE:
      Keep a parameter of the model at its current value while tune()
      tries other values for the rest.

    ARGUMENTS:
      paramname: String containing the name of the parameter; case is
        ignored.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.setParam("Method", 1)
      model.fixTuneParam("Method")
      model.tune()
    """
        self._env.fixTuneParam(paramname)

    def resetParams(self):
        """
    ROUTINE:
      resetParams()

    PURPOSE:
      Reset all parameters of the model to their default values.

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.resetParams()
    """
        self._env.resetParams()
        if vordal._vordal__interactive and self._uenv is vordal._getdefaultenv(create=False):
            # A model of the shell keeps logging to the shell's log file.
            self._env.setParam("LogFile", "vordal.log")

    def read(self, filename):
        """
    ROUTINE:
      read(filename)

    PURPOSE:
      Import data from a file into the model.

    ARGUMENTS:
      filename: Name of the file to read.  The suffix chooses what is read:
        ".mst" a MIP start, ".hnt" variable hints, ".bas" a simplex basis,
        ".ord" branching priorities, ".attr" attribute values, ".prm"
        parameter settings.  The name may contain the wildcards '*' and
        '?'; the first matching file is then read.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.read("start.mst")
      model.read("settings.prm")

    NOTES:
      Model files (".mps", ".lp", ...) are read as new models, with
      vordalpy.read().  A file that cannot be read changes nothing.
    """
        if filename.find("*") != -1 or filename.find("?") != -1:
            __filenametobytes(filename)
            matches = glob.glob(filename)
            if not matches:
                self.message("No file matching '" + filename + "' found")
                return None
            filename = matches[0]
        code = _bridge.VDLread(self._cmodel, __filenametobytes(filename))
        if code:
            raise VordalError(code, self)
        for suffix, what in ((".mst", "MIP start"), (".prm", "parameters"), (".ord", "branching order"),
                             (".bas", "basis")):
            if filename.find(suffix) != -1:
                self.message("Read " + what + " from file " + filename)
                break
        return None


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
            indices = _bridge.attrindices(list(map(objs.__getitem__, keys)), self._cmodel, attrsize, attrname, False)
            return tupledict(zip(keys, __gettypedattrlist(self, attrname, attrtype, indices)))
        if isinstance(objs, Iterable):
            indices = _bridge.attrindices(objs, self._cmodel, attrsize, attrname, False)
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
        indices = _bridge.attrindices(objs, self._cmodel, attrsize, attrname, False)
        __settypedattrlist(self, attrname, attrtype, indices, values)

    def prefetchAttr(self, attrname):
        """
    ROUTINE:
      prefetchAttr(attrname)

    PURPOSE:
      Ask the library to fetch an attribute ahead of reading it.  The
      library reads every attribute directly, so this only checks that the
      attribute exists and raises AttributeError if not.

    ARGUMENTS:
      attrname: The attribute name.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.prefetchAttr("X")
    """
        if self._cmodel is None:
            raise VordalError(0, "Model has already been freed")
        __prefetchattr(self, attrname)

    def message(self, msg):
        """
    ROUTINE:
      message(msg)

    PURPOSE:
      Write a message to the log of the model.

    ARGUMENTS:
      msg: The message, a string; one line is written.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.message("New message")
    """
        line = __stringtobytes(msg + "\n")
        _bridge.VDLmsg(_bridge.VDLgetenv(self._cmodel), line)

    def relax(self):
        """
    ROUTINE:
      relax()

    PURPOSE:
      Create the continuous relaxation of a MIP model: integrality
      restrictions are dropped, SOS and general constraints removed.

    ARGUMENTS:
      None.

    RETURN VALUE:
      The relaxed model, a new Model object.

    EXAMPLE:
      r = model.relax()
      r.optimize()

    NOTES:
      The model is not changed.  Changes not yet applied by update() are
      part of the relaxation, as they are of copy().
    """
        cmodel = _bridge.derivemodel(self, _bridge.VDLrelaxmodel, "Failed to create relaxation")
        return Model(cmodel=cmodel, env=self._uenv)

    def fixed(self):
        """
    ROUTINE:
      fixed()

    PURPOSE:
      Create the fixed model of a MIP model: every integer variable is
      fixed at its value in the current solution, which leaves a
      continuous model whose solve gives dual values.

    ARGUMENTS:
      None.

    RETURN VALUE:
      The fixed model, a new Model object.

    EXAMPLE:
      model.optimize()
      f = model.fixed()
      f.optimize()
      print(f.getAttr("Pi"))

    NOTES:
      The model must have a solution.
    """
        cmodel = _bridge.derivemodel(self, _bridge.VDLfixmodel, "Failed to create fixed model")
        return Model(cmodel=cmodel, env=self._uenv)

    def presolve(self):
        """
    ROUTINE:
      presolve()

    PURPOSE:
      Create the presolved version of a model.

    ARGUMENTS:
      None.

    RETURN VALUE:
      The presolved model, a new Model object.

    EXAMPLE:
      p = model.presolve()
      p.printStats()

    NOTES:
      The model is updated first.
    """
        self.update()
        cmodel = _bridge.derivemodel(self, _bridge.VDLpresolvemodel, "Unable to create presolved model")
        return Model(cmodel=cmodel, env=self._uenv)

    def dualize(self):
        """
    ROUTINE:
      dualize()

    PURPOSE:
      Create the dual of a linear program.

    ARGUMENTS:
      None.

    RETURN VALUE:
      The dual model, a new Model object.  Its optimal objective value
      equals that of the model.

    EXAMPLE:
      d = model.dualize()
      d.optimize()

    NOTES:
      The model is updated first.  Only models with continuous variables,
      linear constraints and a linear objective can be dualized.
    """
        self.update()
        cmodel = _bridge.derivemodel(self, _bridge.VDLdualmodel, "Unable to create dual model")
        return Model(cmodel=cmodel, env=self._uenv)

    def feasibility(self):
        """
    ROUTINE:
      feasibility()

    PURPOSE:
      Create the feasibility version of a model: the same variables and
      constraints without an objective.

    ARGUMENTS:
      None.

    RETURN VALUE:
      The feasibility model, a new Model object.

    EXAMPLE:
      f = model.feasibility()
      f.optimize()
    """
        cmodel = _bridge.derivemodel(self, _bridge.VDLfeasibility, "Failed to create feasibility model")
        return Model(cmodel=cmodel, env=self._uenv)

    def linearize(self):
        """
    ROUTINE:
      linearize()

    PURPOSE:
      Create a linearized version of a MIQP or MIQCP model: products of a
      binary variable with a binary or bounded variable are replaced by a
      new variable and linear constraints.

    ARGUMENTS:
      None.

    RETURN VALUE:
      The linearized model, a new Model object.

    EXAMPLE:
      l = model.linearize()
      l.optimize()
    """
        cmodel = _bridge.derivemodel(self, _bridge.VDLlinearizemodel, "Failed to create linearized model")
        return Model(cmodel=cmodel, env=self._uenv)

    def singleScenarioModel(self):
        """
    ROUTINE:
      singleScenarioModel()

    PURPOSE:
      Create the model of one scenario of a multi-scenario model: the
      scenario that the ScenarioNumber parameter selects.

    ARGUMENTS:
      None.

    RETURN VALUE:
      The scenario's model, a new Model object.

    EXAMPLE:
      model.Params.ScenarioNumber = 0
      s = model.singleScenarioModel()
    """
        cmodel = _bridge.derivemodel(self, _bridge.VDLsinglescenariomodel, "Failed to create single scenario model")
        return Model(cmodel=cmodel, env=self._uenv)

    def __feasrelax(self, relaxobjtype, minrelax, vlen, clen, vars, lbpen, ubpen, constrs, rhspen):
        numvars = self.NumVars
        numconstrs = self.NumConstrs
        code, value = _bridge.feasrelax(self._cmodel, relaxobjtype, minrelax, numvars, numconstrs,
                                        vlen, vars, lbpen, ubpen, clen, constrs, rhspen)
        self.__vars = self.__constrs = self.__sos = self.__qconstrs = self.__genconstrs = None
        if code:
            raise VordalError(code, self)
        self.__setup()
        return value

    def feasRelaxS(self, relaxobjtype, minrelax, vrelax, crelax):
        """
    ROUTINE:
      feasRelaxS(relaxobjtype, minrelax, vrelax, crelax)

    PURPOSE:
      Modify the model into its feasibility relaxation: every variable
      bound and/or every linear constraint may be violated, at a unit
      penalty.

    ARGUMENTS:
      relaxobjtype: The penalty of the relaxation: 0 for the sum of the
        violations, 1 for the sum of their squares, 2 for the number of
        violated bounds and constraints.
      minrelax: When True, the model is changed to find the solution with
        the best original objective among the minimal relaxations;
        otherwise its objective becomes the penalty.
      vrelax: Whether variable bounds may be violated.
      crelax: Whether linear constraints may be violated.

    RETURN VALUE:
      The objective value of the relaxation model when minrelax is True,
      0 otherwise.  With vrelax and crelax both False nothing is relaxed:
      the model is left as it is, its objective included, and 0 is
      returned.

    EXAMPLE:
      model.feasRelaxS(0, False, False, True)
      model.optimize()

    NOTES:
      The model is updated first and changed in place: new variables (and
      constraints for relaxed bounds) are added.
    """
        self.update()
        if relaxobjtype < 0 or relaxobjtype > 2:
            raise VordalError(0, "Invalid argument of relaxobjtype")
        vlen = -1 if vrelax else 0
        clen = -1 if crelax else 0
        if vlen == 0 and clen == 0:
            return 0
        return self.__feasrelax(relaxobjtype, minrelax, vlen, clen, None, None, None, None, None)

    def feasRelax(self, relaxobjtype, minrelax, vars, lbpen, ubpen, constrs, rhspen):
        """
    ROUTINE:
      feasRelax(relaxobjtype, minrelax, vars, lbpen, ubpen, constrs, rhspen)

    PURPOSE:
      Modify the model into its feasibility relaxation: the bounds of the
      listed variables and the listed linear constraints may be violated,
      at the given penalties.

    ARGUMENTS:
      relaxobjtype: The penalty of the relaxation: 0 for the weighted sum
        of the violations, 1 for the weighted sum of their squares, 2 for
        the weighted count of violated bounds and constraints.
      minrelax: When True, the model is changed to find the solution with
        the best original objective among the minimal relaxations;
        otherwise its objective becomes the penalty.
      vars: The variables whose bounds may be violated, or None.
      lbpen: Penalties of lower bound violations, one per variable in vars,
        or None (lower bounds stay).  A penalty of INFINITY keeps the bound.
      ubpen: Penalties of upper bound violations, likewise.
      constrs: The linear constraints that may be violated, or None.
      rhspen: Penalties of their violations, one per constraint, or None.

    RETURN VALUE:
      The objective value of the relaxation model when minrelax is True,
      0 otherwise.  With no variables and no constraints given (None or
      empty lists) nothing is relaxed: the model is left as it is, its
      objective included, and 0 is returned.

    EXAMPLE:
      model.feasRelax(0, True, None, None, None, constrs, [1.0] * len(constrs))
      model.optimize()

    NOTES:
      The model is updated first and changed in place: new variables (and
      constraints for relaxed bounds) are added.
    """
        self.update()
        if relaxobjtype < 0 or relaxobjtype > 2:
            raise VordalError(0, "Invalid argument of relaxobjtype")
        vlen = 0 if vars is None else len(vars)
        if lbpen is not None and len(lbpen) != vlen:
            raise VordalError(0, "Length of penalty list differs from length of variable list")
        if ubpen is not None and len(ubpen) != vlen:
            raise VordalError(0, "Length of penalty list differs from length of variable list")
        clen = 0 if constrs is None else len(constrs)
        if rhspen is not None and len(rhspen) != clen:
            raise VordalError(0, "Length of penalty list differs from length of constraint list")
        if vlen == 0 and clen == 0:
            return 0
        return self.__feasrelax(relaxobjtype, minrelax, vlen, clen, vars, lbpen, ubpen, constrs, rhspen)

    def printAttr(self, attrname, filter="*"):
        """
    ROUTINE:
      printAttr(attrname, filter="*")

    PURPOSE:
      Print the values of one or more attributes as a table: one row of
      model attributes, or one row per variable or constraint.

    ARGUMENTS:
      attrname: The name of an attribute, or a list of names.  All of them
        must be attributes of the same kind (model, variable, linear, SOS,
        quadratic or general constraint).
      filter (optional): A wildcard pattern on element names; only the
        elements whose names match are printed.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.printAttr("X")
      model.printAttr(["LB", "UB"], "x*")

    NOTES:
      Element rows whose numeric values are all zero (not above 1e-6 in
      absolute value) are left out.
    """
        if isinstance(attrname, str):
            names = [attrname]
        elif isinstance(attrname, Iterable):
            names = attrname
        else:
            raise VordalError(0, "Invalid argument")
        numeric = {}
        kind = 0
        for i in range(len(names)):
            attrtype, attrkind, settable = __getattrinfo(self, names[i])
            numeric[names[i]] = attrtype in (1, 2)
            if i == 0:
                kind = attrkind
            elif attrkind != kind:
                raise VordalError(0, "Attribute types are not compatible")

        def cells(items, values):
            return "".join(("%12g " if numeric[item] else "%12s ") % (value,) for item, value in zip(items, values))

        header = "".join("%12s " % (name,) for name in names)
        width = 13 * len(names) - 1
        if kind != 0:
            header = "%12s " % (("Variable", "Constraint", "SOS", "QConstraint", "GenConstr")[kind - 1],) + header
            width += 13
        self.message("")
        self.message(header)
        self.message("-" * width)
        if kind == 0:
            self.message(cells(names, [self.getAttr(name) for name in names]))
            return
        elems = (self.getVars, self.getConstrs, self.getSOSs, self.getQConstrs, self.getGenConstrs)[kind - 1]()
        if kind == 3:
            elemnames = ["SOS%d" % (elem.__cindex__(),) for elem in elems]
        else:
            elemnames = self.getAttr(("VarName", "ConstrName", None, "QCName", "GenConstrName")[kind - 1], elems)
        columns = [self.getAttr(name, elems) for name in names]
        for pos in range(len(elems)):
            if not fnmatch.fnmatch(elemnames[pos], filter):
                continue
            row = [column[pos] for column in columns]
            if any(not numeric[name] or abs(value) > 1e-6 for name, value in zip(names, row)):
                self.message("%12s " % (elemnames[pos],) + cells(names, row))

    def _getConstrName(self, index):
        numconstrs = self.NumConstrs
        if index < numconstrs:
            return self.getConstrs()[index].ConstrName or "R%d" % (index,)
        index -= numconstrs
        numqconstrs = self.NumQConstrs
        if index < numqconstrs:
            return self.getQConstrs()[index].QCName or "QC%d" % (index,)
        index -= numqconstrs
        numsos = self.NumSOS
        if index < numsos:
            return "SOS%d" % (index,)
        index -= numsos
        return self.getGenConstrs()[index].GenConstrName or "GC%d" % (index,)

    def printQuality(self):
        """
    ROUTINE:
      printQuality()

    PURPOSE:
      Print the largest violations of the current solution: of the bounds,
      the constraints and integrality (integer models), or of the bounds,
      the constraints, dual feasibility and complementarity (continuous
      models), each with the element where it occurs.

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.optimize()
      model.printQuality()
    """
        self.message("")
        name = self.ModelName or "Unnamed"
        self.message("Solution quality statistics for model " + name + " :")

        def varname(indexattr):
            return self.getVars()[getattr(self, indexattr)].varName

        def report(label, width, values, suffix, pad=""):
            line = "    %s : %s" % (label.ljust(width), " / ".join("%.8e" % (value,) for value in values))
            if values[0] > 0:
                try:
                    line += "%s (%s)" % (pad, suffix())
                except Exception:
                    pass
            self.message(line)

        def constrsuffix():
            return self._getConstrName(self.ConstrVioIndex)

        if self.IsMIP == 1:
            if self.SolCount == 0:
                raise VordalError(0, "No solution information available")
            boundvio, constrvio, intvio = self.BoundVio, self.ConstrVio, self.IntVio
            self.message("  Maximum violation:")
            report("Bound", 11, (boundvio,), lambda: varname("BoundVioIndex"))
            report("Constraint", 11, (constrvio,), constrsuffix)
            report("Integrality", 11, (intvio,), lambda: varname("IntVioIndex"))
            return
        try:
            bound = (self.BoundVio, self.BoundSVio)
            constr = (self.ConstrVio, self.ConstrSVio)
        except Exception:
            raise VordalError(0, "No solution information available")
        try:
            dual = (self.DualVio, self.DualSVio)
        except Exception:
            dual = (-1,)
        try:
            complvio = self.ComplVio
        except Exception:
            complvio = 0
        self.message("  Maximum violation (unscaled/scaled):")
        report("Bound", 15, bound, lambda: varname("BoundVioIndex"))
        report("Constraint", 15, constr, constrsuffix)
        if dual[0] > -1:
            report("Dual", 15, dual, lambda: self.getConstrs()[self.DualVioIndex].constrName)
        if complvio > 1e-12:
            # Blanks where the scaled value of the lines above stands.
            report("Complementarity", 15, (complvio,), lambda: varname("ComplVioIndex"), " %16s" % ("",))

    def printStats(self):
        """
    ROUTINE:
      printStats()

    PURPOSE:
      Print statistics of the model: its size, variable types, special
      constraints and the ranges of its coefficients.

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.

    EXAMPLE:
      model.printStats()
    """
        numconstrs, numvars, numnzs = self.NumConstrs, self.NumVars, self.NumNZs
        numbinvars, numintvars = self.NumBinVars, self.NumIntVars
        numsos, numqconstrs, numgenconstrs = self.NumSOS, self.NumQConstrs, self.NumGenConstrs
        numqcnzs, numpwlobjvars = self.NumQCNZs, self.NumPWLObjVars
        name = self.ModelName or "Unnamed"
        coeffs = (self.MinCoeff, self.MaxCoeff)
        objcoeffs = (self.MinObjCoeff, self.MaxObjCoeff)
        rhs = (self.MinRHS, self.MaxRHS)
        bounds = (self.MinBound, self.MaxBound)
        self.message("")
        self.message("Statistics for model " + name + ":")
        self.message("  Linear constraint matrix    : %d Constrs, %d Vars, %d NZs" % (numconstrs, numvars, numnzs))
        if numbinvars + numintvars > 0:
            self.message("  Variable types              : %d Continuous," % (numvars - numintvars,))
            if numbinvars > 0:
                self.message("%d Integer (%d Binary)" % (numintvars, numbinvars))
            else:
                self.message("%d Integer" % (numintvars,))
        if numpwlobjvars > 0:
            self.message("  PWL Objective variables     : %d" % (numpwlobjvars,))
        if numsos > 0:
            self.message("  SOS constraints             : %d" % (numsos,))
        if numqconstrs > 0:
            self.message("  Quadratic constraints       : %d Constrs, %d NZs" % (numqconstrs, numqcnzs))
        if numgenconstrs > 0:
            self.message("  General constraints         : %d Constrs" % (numgenconstrs,))
        self.message("  Matrix coefficient range    : [ %g, %g ]" % coeffs)
        self.message("  Objective coefficient range : [ %g, %g ]" % objcoeffs)
        self.message("  Variable bound range        : [ %g, %g ]" % bounds)
        self.message("  RHS coefficient range       : [ %g, %g ]" % rhs)

    def addVar(self, lb=0.0, ub=1e100, obj=0.0, vtype="C", name="", column=None):
        """
    ROUTINE:
      addVar(lb, ub, obj, vtype, name, column)

    PURPOSE:
      Add a variable to the model.

    ARGUMENTS:
      lb (float): Lower bound (default is zero)
      ub (float): Upper bound (default is infinite)
      obj (float): Objective coefficient (default is zero)
      vtype (string): Variable type (default is VDL.CONTINUOUS)
      name (string): Variable name (default is no name)
      column (Column): Initial coefficients for column (default is None)

    RETURN VALUE:
      The created Var object.

    EXAMPLE:
      v = model.addVar(ub=2.0, name="NewVar")
    """
        # Without a column, a set-up model adds the variable and its handle
        # in one native step; every other case comes back as None.
        var = _bridge.addvarstep(self, column, lb, ub, obj, vtype, name)
        if var is not None:
            return var
        _bridge.checkidle(self._cmodel)
        self.__setup()
        if column is not None:
            column._normalize()
        _bridge.addvar(self, column, lb, ub, obj, vtype, name)
        var, = _bridge.makehandles(Var, 1, self._cmodel, 1, len(self.__vars) if self.__getupdatemode() == 1 else -1)
        self.__vars.append(var)
        return var

    def addVars(self, *indexes, **kwargs):
        """
    ROUTINE:
      addVars(*indexes, lb=0.0, ub=VDL.INFINITY, obj=0.0,
              vtype=VDL.CONTINUOUS, name="")

    PURPOSE:
      Add a group of variables to the model, one for each key of the
      given index sets.

    ARGUMENTS:
      indexes: Index sets: an int n stands for 0 to n-1, any other
        iterable for its members; several sets give the keys of their
        Cartesian product.
      lb, ub, obj, vtype, name: Options of the new variables.
        Options must be given by keyword.
        Each option may be a scalar (the same for every variable), a list
        in the order of the index set, or a dict indexed by key.
        A scalar string name is subscripted automatically by each key.

    RETURN VALUE:
      A tupledict mapping each key to its new Var object.

    EXAMPLE:
      x = model.addVars(3, 4, ub=1.0, name="x")
      y = model.addVars(["a", "b"], obj=[1.0, 2.0], vtype=VDL.BINARY)
    """
        if self._cmodel is None:
            raise VordalError(0, "Model has already been freed")
        _bridge.checkidle(self._cmodel)
        unexpected = [key for key in kwargs if key not in ("lb", "ub", "obj", "vtype", "name")]
        if unexpected:
            raise TypeError("addVars() got unexpected keyword argument(s) " + str(unexpected))
        f = self.__listify(*indexes, **kwargs)
        if f.len == 0:
            return tupledict()
        self.__setup()
        base = names = None
        name = kwargs.get("name", "")
        if isinstance(name, str):
            if name != "":
                base = name
        elif name is not None:
            names = f.listify("name", "")
            if len(names) != f.len:
                raise AssertionError("addVars option 'name' holds %d values for %d variables" % (len(names), f.len))
            if names[0] and names[0] == names[-1]:
                base, names = names[0], None
        # A scalar of the option's own type serves every key; anything else
        # becomes one value per key.
        values = []
        for option, default, scalar in (("lb", 0.0, float), ("ub", VDL.INFINITY, float), ("obj", 0.0, float),
                                        ("vtype", VDL.CONTINUOUS, str)):
            value = kwargs.get(option, default)
            values.append(value if isinstance(value, scalar) else f.listify(option, default))
        _bridge.addvars(self, f.index, *values, base, names)
        start = len(self.__vars) if self.__getupdatemode() == 1 else -1
        newvars = _bridge.makehandles(Var, 1, self._cmodel, f.len, start)
        self.__vars.extend(newvars)
        # tupledict(zip(keys, handles)) ordered by setord(keys), sized once.
        return _bridge.orderedtupledict(tupledict, f.index, newvars)

    def addMVar(self, shape, lb=None, ub=None, obj=None, vtype=None, name=None):
        """
    ROUTINE:
      addMVar(shape, lb=None, ub=None, obj=None, vtype=None, name=None)

    PURPOSE:
      Add an n-dimensional array of variables to the model in one call.

    ARGUMENTS:
      shape: A tuple of dimensions, or one dimension.
      lb, ub, obj: Lower bounds, upper bounds and objective coefficients: a
        number, or a list or array that broadcasts to the shape (default:
        0, infinity and 0).
      vtype: Variable types, one character or an array of them that
        broadcasts to the shape (default: continuous).
      name: A prefix (each variable is named prefix[i,j,...]) or an array of
        names of the shape (default: no names).

    RETURN VALUE:
      An MVar of the new variables.

    EXAMPLE:
      x = model.addMVar((3, 4), ub=1.0, name="x")
    """
        import numpy
        if self._cmodel is None:
            raise VordalError(0, "Model has already been freed")
        if type(shape) is not tuple:
            shape = (shape,)
        numel = 1
        for dim in shape:
            numel *= int(dim)
            if not -2 ** 31 <= numel < 2 ** 31:
                raise OverflowError("value too large to convert to int")
        if numel == 0:
            return MVar(numpy.empty(shape, dtype="O"))

        def flat(values, dtype):
            # A C-ordered array of the shape is read where it is: the library
            # copies what it keeps.
            if values is None:
                return None
            return numpy.ascontiguousarray(numpy.broadcast_to(numpy.asarray(values, dtype=dtype), shape)).reshape(-1)

        clb, cub, cobj = flat(lb, numpy.float64), flat(ub, numpy.float64), flat(obj, numpy.float64)
        ctype = None if vtype is None else flat(vtype, "S1").tobytes()
        names = None
        if isinstance(name, str):
            names = Model._nd_indexed_names(name, shape)
        elif name is not None:
            namearr = numpy.array(name, dtype=str)
            if namearr.shape != shape:
                raise ValueError("name argument has incompatible shape")
            names = namearr.flatten(order="C").tolist()
        self.__setup()
        self.__getupdatemode()
        vararr = numpy.empty(shape, dtype="O")
        _bridge.addmvar(self, vararr, clb, cub, cobj, ctype, names)
        # The new array is the MVar's own: no copy of it.
        mvar = MVar.__new__(MVar)
        mvar._vararr, mvar._cmodel = vararr, self._cmodel
        return mvar

    def addLConstr(self, lhs, sense=None, rhs=None, name=""):
        """
    ROUTINE:
      addLConstr(lhs, sense, rhs, name)

    PURPOSE:
      Add a linear constraint to the model.

    ARGUMENTS:
      lhs (float, Var, LinExpr or TempConstr): Left-hand side
      sense (str): Constraint sense (e.g., VDL.LESS_EQUAL)
      rhs (float, Var, or LinExpr): Right-hand side
      name (string): Constraint name (default is no name)

    RETURN VALUE:
      The created Constr object.

    EXAMPLE:
      c = model.addLConstr(x + y <= 1)
      c = model.addLConstr(LinExpr([1.0,1.0], [x,y]), VDL.LESS_EQUAL, 1)
      c = model.addLConstr(lhs=5 * x + y, sense=VDL.LESS_EQUAL, rhs=3 * z, name="C1")
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        try:
            _bridge.addlconstr(self, lhs, sense, rhs, name)
            index = len(self.__constrs) if self.__getupdatemode() == 1 else -1
            constr, = _bridge.makehandles(Constr, 2, self._cmodel, 1, index)
        except Exception:
            # One error for every failure, the underlying one (a library
            # refusal, a variable not in the model) attached as its context.
            raise VordalError(0, "Invalid argument to Model.addLConstr")
        self.__constrs.append(constr)
        return constr

    def __addConstr(self, expr, sense, lower, upper, name):
        _bridge.checkidle(self._cmodel)
        self.__setup()
        kind = _bridge.addrow(self, expr, sense, lower, upper, name)
        if kind == 3:
            qconstr, = _bridge.makehandles(QConstr, 4, self._cmodel, 1)
            self.__qconstrs.append(qconstr)
            return qconstr
        numbered = self.__getupdatemode() == 1
        # A range row whose bounds are both finite or both infinite gets a
        # range variable at the next update under update mode 1; the count
        # is kept here, where the bounds the library received are known.
        if kind == 2 and numbered:
            self.__newranges += 1
        constr, = _bridge.makehandles(Constr, 2, self._cmodel, 1, len(self.__constrs) if numbered else -1)
        self.__constrs.append(constr)
        return constr

    def _addNDConstr(self, ndle, sense, name):
        import numpy
        # addMConstr names the rows, or leaves them unnamed by its default.
        naming = (self._nd_indexed_names(str(name), ndle.shape),) if name else ()
        shape = ndle.shape
        if ndle._is_compact and ndle._extract_Axb()[0] is not None:
            A, x, b = ndle._extract_Axb()
            constrs = self.addMConstr(A, x, sense, -b.reshape(-1), *naming)
            return MConstr(constrs._constrarr.reshape(shape))
        # The elements of a full expression (or of a compact one of
        # constants only) go in as addLConstr takes each, in one call: read
        # as one matrix whose column k stands for the variable of term k, so
        # that every row keeps its terms as they are.  A failure adds nothing
        # and is reported as addLConstr reports it.
        _bridge.checkidle(self._cmodel)
        self.__setup()
        try:
            learr = ndle._to_full()._learr if ndle._is_compact else ndle._learr
            indptr, data, variables, constants = __linexprrows(learr)
            A = __csr(data, numpy.arange(data.size), indptr, (indptr.size - 1, data.size))
            constrs = self.addMConstr(A, MVar(variables), sense, -constants.reshape(-1), *naming)
        except Exception:
            raise VordalError(0, "Invalid argument to Model.addLConstr")
        return MConstr(constrs._constrarr.reshape(shape))

    def _addNDQConstr(self, ndqe, sense, name):
        import numpy
        shape = ndqe.shape
        if ndqe.size == 0:
            return MQConstr(numpy.empty(shape=shape, dtype="O"))
        names = self._nd_indexed_names(str(name), shape) if name else None
        result = numpy.empty(shape=shape, dtype="O")
        if ndqe._is_compact:
            x, Q, y = ndqe._extract_xQy()
            assert ndqe._ndle.shape in ((), (1,), (1, 1))
            coeffs, xc, constant = self.__linearrow(ndqe._ndle)
            rhs = -float(constant)
            if name:
                result[...] = self.addMQConstr(Q, coeffs, sense, rhs, x, y, xc, names[0])
            else:
                result[...] = self.addMQConstr(Q, coeffs, sense, rhs, x, y, xc)
            return MQConstr(result)
        ndqe._ndle._convert_to_full()
        _bridge.checkidle(self._cmodel)
        self.__setup()
        rownames = numpy.empty(ndqe.size, dtype="O")
        rownames[:] = names if name else ""
        added, error = _bridge.addqrows(self, numpy.ascontiguousarray(ndqe._qearr).reshape(-1),
                                        numpy.ascontiguousarray(ndqe._ndle._learr).reshape(-1), sense, rownames)
        # Rows the library took before a failure get their handles too, so
        # that the handle list stays in step with the library's rows.
        handles = _bridge.makehandles(QConstr, 4, self._cmodel, added)
        self.__qconstrs.extend(handles)
        if error is not None:
            raise error
        _bridge.storeobjects(result.reshape(-1), handles)
        return MQConstr(result)

    def addConstr(self, lhs, sense=None, rhs=None, name=""):
        """
    ROUTINE:
      addConstr(constr, name="")

    PURPOSE:
      Add a constraint written with Python operators: linear, quadratic,
      range, general (z == max_(x, y) and kin) or indicator
      ((b == 1) >> (x + y <= 1)).

    ARGUMENTS:
      constr (TempConstr or bool): The comparison.  A bool adds a row
        that always holds (True) or never holds (False).
      name (string, optional): Constraint name.  For a linear or
        quadratic comparison it may also be given as the second
        positional argument.

    RETURN VALUE:
      The new constraint: a Constr, QConstr or GenConstr (an MConstr or
      MQConstr for a matrix comparison).

    EXAMPLE:
      c = model.addConstr(x + 2 * y <= 4, "c0")
      r = model.addConstr(x + y == [1, 2])
      g = model.addConstr(z == max_(x, y), name="m")
      i = model.addConstr((b == 1) >> (x + y <= 1))

    NOTES:
      The form addConstr(lhs, sense, rhs, name) still works but is
      deprecated: pass a comparison or use addLConstr.
    """
        # A linear comparison is added in one native step; every other case
        # comes back as None, untouched, for the general path below.
        constr = _bridge.addconstr(self, lhs, sense, name)
        if constr is not None:
            return constr
        _bridge.checkidle(self._cmodel)
        if isinstance(lhs, TempConstr):
            left, right = lhs._lhs, lhs._rhs
            # The matrix and general-expression classes come from other
            # blocks; a class this module does not bind matches nothing.
            bound = globals().get
            if isinstance(left, bound("MLinExpr", ())):
                return self._addNDConstr(left, lhs._sense, name)
            if isinstance(left, bound("MQuadExpr", ())):
                return self._addNDQConstr(left, lhs._sense, name)
            genexpr = bound("GenExpr", ())
            if isinstance(left, genexpr):
                raise VordalError(VDL.ERROR_INVALID_ARGUMENT,
                                  "General expressions can only appear on the right hand side of a constraint")
            if isinstance(right, genexpr):
                # A constant beside the variable would be lost on the way to
                # the result variable: such a side is no single variable.
                if (lhs._sense == VDL.EQUAL and isinstance(left, LinExpr) and left.size() == 1
                        and isinstance(left.getVar(0), Var) and abs(left.getCoeff(0) - 1.0) < 1e-06
                        and left.getConstant() == 0.0):
                    return right._addAsConstr(self, left.getVar(0), name=name)
                raise VordalError(VDL.ERROR_INVALID_ARGUMENT, "General expressions can only be equal to a single var")
            if lhs._sense == "I":
                if isinstance(left, TempConstr):
                    trigger, value = left._lhs, left._rhs
                    # A matrix antecedent arrives as (b - value == 0.0).
                    if isinstance(trigger, bound("MLinExpr", ())):
                        trigger = trigger.item()
                    if (isinstance(trigger, LinExpr) and trigger.size() == 1 and isinstance(trigger.getVar(0), Var)
                            and left._sense == VDL.EQUAL and abs(trigger.getCoeff(0) - 1.0) < 1e-06):
                        # b + c == v triggers at b == v - c.
                        constant = trigger.getConstant()
                        if constant != 0.0:
                            value = value - constant
                        return self.addGenConstrIndicator(trigger.getVar(0), value, right, name=name)
                raise VordalError(VDL.ERROR_INVALID_ARGUMENT,
                                  "Indicator constraints can only be triggered by a single binary variable at a given "
                                  "value")
            if lhs._sense == VDL.EQUAL and isinstance(right, (tuple, list)):
                if isinstance(right, tuple):
                    raise VordalError(VDL.ERROR_INVALID_ARGUMENT, "Range constraint requires a list [lb,ub]")
                if len(right) != 2:
                    raise VordalError(VDL.ERROR_INVALID_ARGUMENT, "Range constraint requires two values")
                for value in right:
                    if not isinstance(value, numbers.Real):
                        raise VordalError(VDL.ERROR_INVALID_ARGUMENT, "Range constraint requires numeric values")
                return self.addRange(left, right[0], right[1], name)
            expr = left - right
            # With a comparison, a second positional argument is the name.
            if sense is not None:
                name = sense
            sense = lhs._sense
        elif isinstance(lhs, bool):
            if rhs is not None or (sense is not None and name != ""):
                raise VordalError(0, "Invalid argument to Model.addConstr")
            # True is the row 0 <= 0, False the row 1 <= 0.
            expr = LinExpr(0 if lhs else 1)
            if sense is not None:
                name = sense
            sense = VDL.LESS_EQUAL
        else:
            if lhs is None:
                raise VordalError(VDL.ERROR_INVALID_ARGUMENT, "Invalid None value for lhs when calling Model.addConstr")
            expr = lhs - rhs
            import warnings
            warnings.warn("Deprecated, pass a TempConstr or use Model.addLConstr", DeprecationWarning)
        return self.__addConstr(expr, sense, -VDL.INFINITY, 0.0, name)

    def addQConstr(self, lhs, sense=None, rhs=None, name=""):
        """
    ROUTINE:
      addQConstr(constr, name="")

    PURPOSE:
      Add a quadratic constraint (a linear comparison gives a linear
      constraint).

    ARGUMENTS:
      constr (TempConstr or bool): The comparison, or lhs, sense and rhs
        given separately.
      name (string, optional): Constraint name.  With a comparison it may
        also be given as the second positional argument.

    RETURN VALUE:
      The new QConstr (a Constr for a linear comparison or a bool).

    EXAMPLE:
      q = model.addQConstr(x * x + y * y <= 1, "disc")
      q = model.addQConstr(x * x, VDL.LESS_EQUAL, 2)
    """
        _bridge.checkidle(self._cmodel)
        if isinstance(lhs, TempConstr):
            expr = lhs._lhs - lhs._rhs
            if sense is not None:
                name = sense
            sense = lhs._sense
        elif isinstance(lhs, bool):
            expr = LinExpr(0 if lhs else 1)
            sense = VDL.LESS_EQUAL
        elif lhs is None:
            raise VordalError(VDL.ERROR_INVALID_ARGUMENT, "Invalid None value for lhs when calling Model.addQConstr")
        else:
            expr = lhs - rhs
        return self.__addConstr(expr, sense, -VDL.INFINITY, 0.0, name)

    def addRange(self, expr, lower, upper, name=""):
        """
    ROUTINE:
      addRange(expr, lower, upper, name="")

    PURPOSE:
      Add the range constraint lower <= expr <= upper.

    ARGUMENTS:
      expr (Var or LinExpr): The linear expression.
      lower (float): Lower bound; -1e25 or below counts as infinite.
      upper (float): Upper bound; 1e25 or above counts as infinite.
      name (string, optional): Constraint name.

    RETURN VALUE:
      The new Constr.

    EXAMPLE:
      r = model.addRange(x + 2 * y, 1.0, 4.0, "r0")

    NOTES:
      Under UpdateMode 1 a range whose bounds are both finite or both
      infinite gets a range variable at the next update.  A quadratic
      expression is refused: a quadratic constraint has one side only.
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        if isinstance(expr, QuadExpr):
            raise VordalError(VDL.ERROR_INVALID_ARGUMENT,
                              "Range constraints take a linear expression: a quadratic constraint has one "
                              "right-hand side only")
        # __addConstr counts the range variable on the bounds the library
        # receives, once the row was added.
        lower = -1e25 if -1e25 > lower else lower
        upper = 1e25 if 1e25 < upper else upper
        return self.__addConstr(expr, VDL.LESS_EQUAL, lower, upper, name)

    def addConstrs(self, constrs, name=""):
        """
    ROUTINE:
      addConstrs(generator, name="")

    PURPOSE:
      Add one constraint for each comparison of a generator expression,
      keyed by the values of its loop variables.

    ARGUMENTS:
      generator: A generator expression yielding comparisons (anything
        addConstr accepts), such as (x[i] <= 1 for i in I).
      name (string or dict, optional): A name prefix (the constraint of
        key (1, 2) is named name[1,2]), a dict giving each key's name, or
        "_" to use each key itself as the name.

    RETURN VALUE:
      A tupledict mapping each key to its new constraint.

    EXAMPLE:
      c = model.addConstrs((x[i] + y[i] <= 1 for i in range(3)), name="c")
      d = model.addConstrs((x[i] + y[j] <= 1 for i in I for j in J if i != j))

    NOTES:
      A list comprehension has no loop variables left to read: pass a
      generator expression.
    """
        _bridge.checkidle(self._cmodel)
        try:
            key = self.__genexpr_key(constrs)
        except AttributeError:
            raise KeyError("Missing constraint index") from None
        # The loop runs natively; a linear comparison goes straight to the
        # native step of addConstr unless a subclass has its own addConstr.
        keys, added = _bridge.addconstrs(self, constrs, key, name, type(self).addConstr is Model.addConstr)
        return _bridge.orderedtupledict(tupledict, keys, added)

    def _createX(self, x):
        if isinstance(x, MVar):
            return x
        if x == None:  # noqa: E711 (an equality test, as the argument decides)
            self.__setup()
            return MVar.fromlist(self.__vars)
        return MVar.fromlist(x)

    @staticmethod
    def _nd_indexed_names(prefix, shape):
        return _bridge.ndindexednames(prefix, shape)

    def addMConstr(self, A, x, sense, b, name=""):
        """
    ROUTINE:
      addMConstr(A, x, sense, b, name="")

    PURPOSE:
      Add the linear constraints A @ x (sense) b, one per row of A.

    ARGUMENTS:
      A: The constraint matrix: a 2-D NumPy array or a SciPy sparse matrix.
      x: The variables of the columns of A: an MVar, a list of Var, or None
        for all variables of the model.
      sense: One sense for every row ("<", ">" or "="), or one per row.
      b: The right-hand sides, one per row.
      name: A prefix (rows are named prefix[i]) or a list of names, one per
        row (default: no names).

    RETURN VALUE:
      An MConstr of the new constraints, in row order.

    EXAMPLE:
      c = model.addMConstr(A, x, "<", b, name="c")

    NOTES:
      The stored entries of a sparse A are passed as they are (explicit
      zeros and repeated positions included); the library merges them.
    """
        import numpy
        if self._cmodel is None:
            raise VordalError(0, "Model has already been freed")
        m, n = A.shape
        x = self._createX(x)
        self.__setup()
        if x.shape[0] != n:
            raise VordalError(-1, "Incompatible no. columns in argument 'A'")
        if not __isstr(sense) and len(sense) != m:
            raise VordalError(-1, "Incompatible 'sense' argument length")
        if len(b) != m:
            raise VordalError(-1, "Incompatible 'rhs' argument length")
        A = __as_csr(A)
        if x.ndim != 1:
            raise ValueError("Buffer has wrong number of dimensions (expected 1, got %d)" % x.ndim)
        colmap = __indexarray(x._vararr, 1, self._cmodel)
        added, code = _bridge.addmconstr(self, numpy.ascontiguousarray(A.indptr), numpy.ascontiguousarray(A.indices),
                                         numpy.ascontiguousarray(A.data), colmap, sense, b, name)
        # Rows go to the library one by one; after a refusal the rows it
        # took get their handles, so that the handle list stays in step
        # with its rows.
        self.__getupdatemode()
        constrarr = numpy.empty(added, dtype="O")
        _bridge.listhandles(self, Constr, 2, constrarr)
        if code:
            raise VordalError(code, self)
        return MConstr(constrarr)

    def addMQConstr(self, Q, c, sense, rhs, xQ_L=None, xQ_R=None, xc=None, name=""):
        """
    ROUTINE:
      addMQConstr(Q, c, sense, rhs, xQ_L=None, xQ_R=None, xc=None, name="")

    PURPOSE:
      Add the quadratic constraint xQ_L' Q xQ_R + c' xc (sense) rhs.

    ARGUMENTS:
      Q: The quadratic coefficients: a 2-D NumPy array or a SciPy sparse
        matrix, or None for no quadratic part.
      c: The linear coefficients, a 1-D NumPy array, or None for no linear
        part.
      sense: The constraint sense: VDL.LESS_EQUAL, VDL.GREATER_EQUAL or
        VDL.EQUAL.
      rhs (float): The right-hand side.
      xQ_L, xQ_R: The variables of the rows and columns of Q: MVar objects
        or lists of Var; None stands for all variables of the model.
      xc: The variables of c, as xQ_L; None for all variables.
      name (string, optional): The constraint name.

    RETURN VALUE:
      The new QConstr.

    EXAMPLE:
      x = model.addMVar(2)
      y = model.addMVar(3)
      qc = model.addMQConstr(numpy.ones((2, 3)), None, VDL.LESS_EQUAL, 1.0, x, y, None)
    """
        import numpy
        if isinstance(rhs, numpy.ndarray):
            rhs = rhs.item()
        rhs = float(rhs)
        if self._cmodel is None:
            raise VordalError(0, "Model has already been freed")
        self.__setup()
        lcols, lvals, qparts = self.__matrixterms(Q, c, xQ_L, xQ_R, xc)
        _bridge.addmqconstr(self, lcols, lvals, *qparts, sense, rhs, name)
        qconstr, = _bridge.makehandles(QConstr, 4, self._cmodel, 1)
        self.__qconstrs.append(qconstr)
        return qconstr

    def getA(self):
        """
    ROUTINE:
      getA()

    PURPOSE:
      The linear constraint matrix of the model.

    RETURN VALUE:
      A SciPy CSR matrix with one row per linear constraint and one column
      per variable.

    EXAMPLE:
      A = model.getA()

    NOTES:
      Pending changes are applied first (update()).
    """
        import numpy
        import scipy.sparse
        self.update()
        rows, cols, nnz = self.numConstrs, self.numVars, self.numNzs
        beg = numpy.zeros(rows + 1, dtype=numpy.int32)
        ind = numpy.empty(nnz, dtype=numpy.int32)
        val = numpy.empty(nnz, dtype=numpy.float64)
        if nnz > 0:
            beg[rows] = _bridge.getconstrs(self, beg, ind, val)
        return scipy.sparse.csr_matrix((val, ind, beg), shape=(rows, cols), copy=False)

    def getQ(self):
        """
    ROUTINE:
      getQ()

    PURPOSE:
      The quadratic objective terms of the model.

    RETURN VALUE:
      A SciPy COO matrix with one row and one column per variable, one
      entry per quadratic objective term.

    EXAMPLE:
      Q = model.getQ()
    """
        import scipy.sparse
        cols = self.numVars
        val, row, col = _bridge.getq(self)
        return scipy.sparse.coo_matrix((val, (row, col)), shape=(cols, cols))

    def _v811_setMObjective(self, Q, c):
        return self.setMObjective(Q, c, 0)

    def setMObjective(self, Q, c, constant, xQ_L=None, xQ_R=None, xc=None, sense=None):
        """
    ROUTINE:
      setMObjective(Q, c, constant, xQ_L=None, xQ_R=None, xc=None, sense=None)

    PURPOSE:
      Set the model objective equal to xQ_L' Q xQ_R + c' xc + constant.

    ARGUMENTS:
      Q: The quadratic coefficients: a 2-D NumPy array or a SciPy sparse
        matrix, or None for no quadratic part.
      c: The linear coefficients, a 1-D NumPy array, or None for no linear
        part.
      constant: The objective constant.
      xQ_L, xQ_R: The variables of the rows and columns of Q: MVar objects
        or lists of Var; None stands for all variables of the model.
      xc: The variables of c, as xQ_L; None for all variables.
      sense (optional): VDL.MINIMIZE or VDL.MAXIMIZE; None (the default)
        leaves the sense to the ModelSense attribute.

    RETURN VALUE:
      None.

    EXAMPLE:
      x = model.addMVar(2)
      y = model.addMVar(3)
      model.setMObjective(numpy.ones((2, 3)), None, 0.0, x, y, None)
    """
        if self._cmodel is None:
            raise VordalError(0, "Model has already been freed")
        self.__setup()
        sense = 0 if sense is None else int(sense)
        lcols, lvals, qparts = self.__matrixterms(Q, c, xQ_L, xQ_R, xc)
        _bridge.setmobjective(self, sense, constant, lcols, lvals, *qparts)

    # The linear and quadratic parts of setMObjective and addMQConstr checked
    # and mapped onto the model's columns: (lcols, lvals, (qrow, qcol, qval,
    # lcodes, rcodes)), None for an absent part.
    def __matrixterms(self, Q, c, xQ_L, xQ_R, xc):
        import numpy
        lcols = lvals = None
        if c is not None:
            if len(c.shape) != 1:
                raise VordalError(-1, "'c' argument must be a 1-D array")
            xc = self.__objectivevector(xc)
            if xc.shape[0] != c.shape[0]:
                raise VordalError(-1, "Incompatible 'c' argument length")
            lcols = __indexarray(xc._vararr, 1, self._cmodel)
            lvals = numpy.ascontiguousarray(c, dtype=numpy.float64)
        qparts = (None,) * 5
        if Q is not None:
            xQ_L = self._createX(xQ_L)
            xQ_R = self._createX(xQ_R)
            # A dense Q goes to the kernel as it is (a copy only to make it a
            # C-ordered float64 matrix), which reads its nonzeros itself.
            # Without SciPy loaded no sparse matrix of its own exists: none
            # is loaded for a dense Q, nor for a compact expression's.
            dense = type(Q) is not __Coo and not __is_scipy_sparse(Q) and numpy.ndim(Q) <= 2
            if dense:
                Q = numpy.ascontiguousarray(numpy.atleast_2d(Q), dtype=numpy.float64)
            elif type(Q) is not __Coo:
                import scipy.sparse
                Q = scipy.sparse.coo_matrix(Q, dtype=numpy.float64, copy=False)
            m, n = Q.shape
            if m != xQ_L.shape[0] or n != xQ_R.shape[0]:
                raise VordalError(-1, "Q and x dimensions do not match")
            if (numpy.count_nonzero(Q) if dense else Q.nnz) > 0:
                lcodes = __indexarray(self.__objectivevector(xQ_L)._vararr, 1, self._cmodel)
                rcodes = __indexarray(self.__objectivevector(xQ_R)._vararr, 1, self._cmodel)
                if dense:
                    qparts = (None, None, Q, lcodes, rcodes)
                else:
                    qparts = (numpy.ascontiguousarray(Q.row), numpy.ascontiguousarray(Q.col),
                              numpy.ascontiguousarray(Q.data), lcodes, rcodes)
        return lcols, lvals, qparts

    # A variable vector of the objective: one-dimensional, every variable of
    # this model (another model's column code would name a different one).
    def __objectivevector(self, x):
        x = self._createX(x)
        if x.ndim != 1:
            raise ValueError("Buffer has wrong number of dimensions (expected 1, got %d)" % x.ndim)
        return x

    def addSOS(self, type, vars, wts=None):
        """
    ROUTINE:
      addSOS(type, vars, wts=None)

    PURPOSE:
      Add a special-ordered-set constraint of type 1 (at most one member
      nonzero) or type 2 (at most two members nonzero, adjacent in the
      order of their weights).

    ARGUMENTS:
      type (int): VDL.SOS_TYPE1 or VDL.SOS_TYPE2.
      vars (list of Var): The members.
      wts (list of float, optional): The members' weights; 1, 2, ... by
        default.

    RETURN VALUE:
      The new SOS.

    EXAMPLE:
      s = model.addSOS(VDL.SOS_TYPE2, [x, y, z], [1, 2, 4])
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        _bridge.addsos(self, type, vars, wts)
        sos = SOS(self._cmodel, -1)
        self.__sos.append(sos)
        return sos

    def addGenConstrMax(self, resvar, vars, constant=None, name=""):
        """
    ROUTINE:
      addGenConstrMax(resvar, vars, constant=None, name="")

    PURPOSE:
      Add the general constraint resvar = max(vars, constant).

    ARGUMENTS:
      resvar (Var): The result variable.
      vars (list of Var, or tupledict): The arguments; numbers among them
        are folded into the constant.
      constant (float, optional): A constant argument (none by default).
      name (string, optional): Constraint name.

    RETURN VALUE:
      The new GenConstr.

    EXAMPLE:
      g = model.addGenConstrMax(z, [x, y, 3], name="maxc")
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        resind = _extract_varlike_cindex(resvar, model=self)
        if isinstance(vars, tupledict):
            vars = vars.values()
        _bridge.addgenlist(self, VDL.GENCONSTR_MAX, name, resind, vars, constant)
        genconstr = GenConstr(self._cmodel, -1)
        self.__genconstrs.append(genconstr)
        return genconstr

    def addGenConstrMin(self, resvar, vars, constant=None, name=""):
        """
    ROUTINE:
      addGenConstrMin(resvar, vars, constant=None, name="")

    PURPOSE:
      Add the general constraint resvar = min(vars, constant).

    ARGUMENTS:
      resvar (Var): The result variable.
      vars (list of Var, or tupledict): The arguments; numbers among them
        are folded into the constant.
      constant (float, optional): A constant argument (none by default).
      name (string, optional): Constraint name.

    RETURN VALUE:
      The new GenConstr.

    EXAMPLE:
      g = model.addGenConstrMin(z, [x, y], constant=10, name="minc")
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        resind = _extract_varlike_cindex(resvar, model=self)
        if isinstance(vars, tupledict):
            vars = vars.values()
        _bridge.addgenlist(self, VDL.GENCONSTR_MIN, name, resind, vars, constant)
        genconstr = GenConstr(self._cmodel, -1)
        self.__genconstrs.append(genconstr)
        return genconstr

    def addGenConstrAbs(self, resvar, argvar, name=""):
        """
    ROUTINE:
      addGenConstrAbs(resvar, argvar, name="")

    PURPOSE:
      Add the general constraint resvar = |argvar|.

    ARGUMENTS:
      resvar (Var): The result variable.
      argvar (Var): The argument variable.
      name (string, optional): Constraint name.

    RETURN VALUE:
      The new GenConstr.

    EXAMPLE:
      g = model.addGenConstrAbs(z, x, "absc")
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        resind = _extract_varlike_cindex(resvar, model=self)
        argind = _extract_varlike_cindex(argvar, model=self)
        _bridge.addgenabs(self, name, resind, argind)
        genconstr = GenConstr(self._cmodel, -1)
        self.__genconstrs.append(genconstr)
        return genconstr

    def addGenConstrAnd(self, resvar, vars, name=""):
        """
    ROUTINE:
      addGenConstrAnd(resvar, vars, name="")

    PURPOSE:
      Add the general constraint resvar = and(vars) over binary
      variables.

    ARGUMENTS:
      resvar (Var): The binary result variable.
      vars (list of Var, or tupledict): The binary arguments.
      name (string, optional): Constraint name.

    RETURN VALUE:
      The new GenConstr.

    EXAMPLE:
      g = model.addGenConstrAnd(r, [b1, b2], "andc")
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        resind = _extract_varlike_cindex(resvar, model=self)
        if isinstance(vars, tupledict):
            vars = vars.values()
        _bridge.addgenlist(self, VDL.GENCONSTR_AND, name, resind, vars, None)
        genconstr = GenConstr(self._cmodel, -1)
        self.__genconstrs.append(genconstr)
        return genconstr

    def addGenConstrOr(self, resvar, vars, name=""):
        """
    ROUTINE:
      addGenConstrOr(resvar, vars, name="")

    PURPOSE:
      Add the general constraint resvar = or(vars) over binary
      variables.

    ARGUMENTS:
      resvar (Var): The binary result variable.
      vars (list of Var, or tupledict): The binary arguments.
      name (string, optional): Constraint name.

    RETURN VALUE:
      The new GenConstr.

    EXAMPLE:
      g = model.addGenConstrOr(r, [b1, b2], "orc")
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        resind = _extract_varlike_cindex(resvar, model=self)
        if isinstance(vars, tupledict):
            vars = vars.values()
        _bridge.addgenlist(self, VDL.GENCONSTR_OR, name, resind, vars, None)
        genconstr = GenConstr(self._cmodel, -1)
        self.__genconstrs.append(genconstr)
        return genconstr

    def addGenConstrNorm(self, resvar, vars, which, name=""):
        """
    ROUTINE:
      addGenConstrNorm(resvar, vars, which, name="")

    PURPOSE:
      Add the general constraint resvar = norm(vars).

    ARGUMENTS:
      resvar (Var): The result variable.
      vars (list of Var, tupledict, or 1-dim MVar): The arguments.
      which (float): The norm: 0, 1, 2, or VDL.INFINITY (or more) for the
        maximum norm.
      name (string, optional): Constraint name.

    RETURN VALUE:
      The new GenConstr.

    EXAMPLE:
      g = model.addGenConstrNorm(z, [x, y], 2.0, "normc")
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        resind = _extract_varlike_cindex(resvar, model=self)
        if isinstance(vars, tupledict):
            vars = vars.values()
        elif isinstance(vars, globals().get("MVar", ())):
            if vars.ndim != 1:
                raise TypeError("Applicable only to 1-dim MVar")
            vars = vars.tolist()
        _bridge.addgenlist(self, VDL.GENCONSTR_NORM, name, resind, vars, which)
        genconstr = GenConstr(self._cmodel, -1)
        self.__genconstrs.append(genconstr)
        return genconstr

    def addGenConstrIndicator(self, binvar, binval, lhs, sense=None, rhs=None, name=""):
        """
    ROUTINE:
      addGenConstrIndicator(binvar, binval, lhs, sense=None, rhs=None,
                            name="")

    PURPOSE:
      Add an indicator constraint: when the binary variable binvar takes
      the value binval, the linear constraint must hold.

    ARGUMENTS:
      binvar (Var): The binary antecedent variable.
      binval (int): The value (0 or 1) that activates the constraint.
      lhs (float, Var, LinExpr or TempConstr): The left-hand side of the
        linear constraint, or the whole linear comparison.
      sense (char, optional): VDL.LESS_EQUAL, VDL.EQUAL or
        VDL.GREATER_EQUAL; only with a left-hand side.
      rhs (float, optional): The right-hand side; only with a left-hand
        side.
      name (string, optional): Constraint name.

    RETURN VALUE:
      The new GenConstr.

    EXAMPLE:
      g = model.addGenConstrIndicator(b, 1, x + y <= 4, name="ind")
      g = model.addGenConstrIndicator(b, 0, x + y, VDL.GREATER_EQUAL, 2)
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        matrix = globals().get
        mvar, mlinexpr = matrix("MVar", ()), matrix("MLinExpr", ())
        if __isscalar(lhs) or isinstance(lhs, (Var, LinExpr, mvar, mlinexpr)):
            if isinstance(lhs, (mvar, mlinexpr)):
                lhs = lhs.item()
            expr = LinExpr(lhs)
            rhs -= expr.getConstant()
            if sense != VDL.LESS_EQUAL and sense != VDL.EQUAL and sense != VDL.GREATER_EQUAL:
                raise VordalError(VDL.ERROR_INVALID_ARGUMENT,
                                  "Invalid sense argument for general constraint of indicator type")
            if not __isscalar(rhs):
                raise VordalError(VDL.ERROR_INVALID_ARGUMENT,
                                  "Invalid rhs argument for general constraint of indicator type")
        elif isinstance(lhs, TempConstr):
            difference = lhs._lhs - lhs._rhs
            expr = difference.item() if isinstance(difference, mlinexpr) else LinExpr(difference)
            if sense is not None:
                raise VordalError(VDL.ERROR_INVALID_ARGUMENT,
                                  "Additional sense argument provided for general constraint of indicator type")
            if rhs is not None:
                raise VordalError(VDL.ERROR_INVALID_ARGUMENT,
                                  "Additional rhs argument provided for general constraint of indicator type")
            sense = lhs._sense
            rhs = -expr.getConstant()
        else:
            raise VordalError(VDL.ERROR_INVALID_ARGUMENT,
                              "Invalid lhs argument for general constraint of indicator type")
        binind = _extract_varlike_cindex(binvar, model=self)
        _bridge.addindicator(self, name, binind, binval, expr, sense, rhs)
        genconstr = GenConstr(self._cmodel, -1)
        self.__genconstrs.append(genconstr)
        return genconstr

    def addGenConstrPWL(self, xvar, yvar, xpts, ypts, name=""):
        """
    ROUTINE:
      addGenConstrPWL(xvar, yvar, xpts, ypts, name="")

    PURPOSE:
      Add the piecewise-linear constraint yvar = f(xvar), f given by its
      breakpoints (xpts[i], ypts[i]); the first and last pieces continue
      beyond them.

    ARGUMENTS:
      xvar (Var): The argument variable.
      yvar (Var): The result variable.
      xpts (list of float): The breakpoints' x values, never decreasing
        (a repeated value makes a jump).
      ypts (list of float): The breakpoints' y values.
      name (string, optional): Constraint name.

    RETURN VALUE:
      The new GenConstr.

    EXAMPLE:
      g = model.addGenConstrPWL(x, y, [0, 1, 2], [1.5, 0, 3], "pwl")
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        xind = _extract_varlike_cindex(xvar, model=self)
        yind = _extract_varlike_cindex(yvar, model=self)
        if xpts is None:
            raise VordalError(VDL.ERROR_INVALID_ARGUMENT, "xpts is None")
        if ypts is None:
            raise VordalError(VDL.ERROR_INVALID_ARGUMENT, "ypts is None")
        if len(xpts) != len(ypts):
            raise VordalError(-1, "Arguments xpts and ypts must have the same length")
        if len(xpts) < 2:
            raise VordalError(VDL.ERROR_INVALID_ARGUMENT, "Less than 2 points for PWL constraint")
        _bridge.addgenpwl(self, name, xind, yind, xpts, ypts)
        genconstr = GenConstr(self._cmodel, -1)
        self.__genconstrs.append(genconstr)
        return genconstr

    def addGenConstrPoly(self, xvar, yvar, p, name="", options=""):
        """
    ROUTINE:
      addGenConstrPoly(xvar, yvar, p, name="", options="")

    PURPOSE:
      Add the polynomial constraint yvar = p[0] xvar^d + ... + p[d]; it
      is solved by a piecewise-linear approximation on the bounds of xvar.

    ARGUMENTS:
      xvar (Var): The argument variable, with finite bounds.
      yvar (Var): The result variable.
      p (list of float): The coefficients, highest power first.
      name (string, optional): Constraint name.
      options (string, optional): Approximation options of this
        constraint, such as "FuncPieces=-1 FuncPieceError=1e-4".

    RETURN VALUE:
      The new GenConstr.

    EXAMPLE:
      g = model.addGenConstrPoly(x, y, [2, 0, -1], "poly")
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        xind = _extract_varlike_cindex(xvar, model=self)
        yind = _extract_varlike_cindex(yvar, model=self)
        if len(p) == 0:
            raise VordalError(-1, "Error: empty polynomial function")
        _bridge.addgenpoly(self, name, xind, yind, p, options)
        genconstr = GenConstr(self._cmodel, -1)
        self.__genconstrs.append(genconstr)
        return genconstr

    def addGenConstrExp(self, xvar, yvar, name="", options=""):
        """
    ROUTINE:
      addGenConstrExp(xvar, yvar, name="", options="")

    PURPOSE:
      Add the function constraint yvar = exp(xvar); it is solved by a
      piecewise-linear approximation on the bounds of xvar.

    ARGUMENTS:
      xvar (Var): The argument variable, with finite bounds.
      yvar (Var): The result variable.
      name (string, optional): Constraint name.
      options (string, optional): Approximation options of this
        constraint, such as "FuncPieces=-1 FuncPieceError=1e-4".

    RETURN VALUE:
      The new GenConstr.

    EXAMPLE:
      g = model.addGenConstrExp(x, y, name="f")
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        _bridge.addgenfunc(self, VDL.GENCONSTR_EXP, xvar, yvar, None, name, options)
        genconstr = GenConstr(self._cmodel, -1)
        self.__genconstrs.append(genconstr)
        return genconstr

    def addGenConstrLogistic(self, xvar, yvar, name="", options=""):
        """
    ROUTINE:
      addGenConstrLogistic(xvar, yvar, name="", options="")

    PURPOSE:
      Add the function constraint yvar = 1 / (1 + exp(-xvar)); it is solved by a
      piecewise-linear approximation on the bounds of xvar.

    ARGUMENTS:
      xvar (Var): The argument variable, with finite bounds.
      yvar (Var): The result variable.
      name (string, optional): Constraint name.
      options (string, optional): Approximation options of this
        constraint, such as "FuncPieces=-1 FuncPieceError=1e-4".

    RETURN VALUE:
      The new GenConstr.

    EXAMPLE:
      g = model.addGenConstrLogistic(x, y, name="f")
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        _bridge.addgenfunc(self, VDL.GENCONSTR_LOGISTIC, xvar, yvar, None, name, options)
        genconstr = GenConstr(self._cmodel, -1)
        self.__genconstrs.append(genconstr)
        return genconstr

    def addGenConstrExpA(self, xvar, yvar, a, name="", options=""):
        """
    ROUTINE:
      addGenConstrExpA(xvar, yvar, a, name="", options="")

    PURPOSE:
      Add the function constraint yvar = a^xvar; it is solved by a
      piecewise-linear approximation on the bounds of xvar.

    ARGUMENTS:
      xvar (Var): The argument variable, with finite bounds.
      yvar (Var): The result variable.
      a (float): The base.
      name (string, optional): Constraint name.
      options (string, optional): Approximation options of this
        constraint, such as "FuncPieces=-1 FuncPieceError=1e-4".

    RETURN VALUE:
      The new GenConstr.

    EXAMPLE:
      g = model.addGenConstrExpA(x, y, 2.0, name="f")
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        _bridge.addgenfunc(self, VDL.GENCONSTR_EXPA, xvar, yvar, a, name, options)
        genconstr = GenConstr(self._cmodel, -1)
        self.__genconstrs.append(genconstr)
        return genconstr

    def addGenConstrLog(self, xvar, yvar, name="", options=""):
        """
    ROUTINE:
      addGenConstrLog(xvar, yvar, name="", options="")

    PURPOSE:
      Add the function constraint yvar = ln(xvar); it is solved by a
      piecewise-linear approximation on the bounds of xvar.

    ARGUMENTS:
      xvar (Var): The argument variable, with finite bounds.
      yvar (Var): The result variable.
      name (string, optional): Constraint name.
      options (string, optional): Approximation options of this
        constraint, such as "FuncPieces=-1 FuncPieceError=1e-4".

    RETURN VALUE:
      The new GenConstr.

    EXAMPLE:
      g = model.addGenConstrLog(x, y, name="f")
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        _bridge.addgenfunc(self, VDL.GENCONSTR_LOG, xvar, yvar, None, name, options)
        genconstr = GenConstr(self._cmodel, -1)
        self.__genconstrs.append(genconstr)
        return genconstr

    def addGenConstrLogA(self, xvar, yvar, a, name="", options=""):
        """
    ROUTINE:
      addGenConstrLogA(xvar, yvar, a, name="", options="")

    PURPOSE:
      Add the function constraint yvar = log_a(xvar); it is solved by a
      piecewise-linear approximation on the bounds of xvar.

    ARGUMENTS:
      xvar (Var): The argument variable, with finite bounds.
      yvar (Var): The result variable.
      a (float): The base.
      name (string, optional): Constraint name.
      options (string, optional): Approximation options of this
        constraint, such as "FuncPieces=-1 FuncPieceError=1e-4".

    RETURN VALUE:
      The new GenConstr.

    EXAMPLE:
      g = model.addGenConstrLogA(x, y, 2.0, name="f")
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        _bridge.addgenfunc(self, VDL.GENCONSTR_LOGA, xvar, yvar, a, name, options)
        genconstr = GenConstr(self._cmodel, -1)
        self.__genconstrs.append(genconstr)
        return genconstr

    def addGenConstrPow(self, xvar, yvar, a, name="", options=""):
        """
    ROUTINE:
      addGenConstrPow(xvar, yvar, a, name="", options="")

    PURPOSE:
      Add the function constraint yvar = xvar^a; it is solved by a
      piecewise-linear approximation on the bounds of xvar.

    ARGUMENTS:
      xvar (Var): The argument variable, with finite bounds.
      yvar (Var): The result variable.
      a (float): The exponent.
      name (string, optional): Constraint name.
      options (string, optional): Approximation options of this
        constraint, such as "FuncPieces=-1 FuncPieceError=1e-4".

    RETURN VALUE:
      The new GenConstr.

    EXAMPLE:
      g = model.addGenConstrPow(x, y, 2.0, name="f")
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        _bridge.addgenfunc(self, VDL.GENCONSTR_POW, xvar, yvar, a, name, options)
        genconstr = GenConstr(self._cmodel, -1)
        self.__genconstrs.append(genconstr)
        return genconstr

    def addGenConstrSin(self, xvar, yvar, name="", options=""):
        """
    ROUTINE:
      addGenConstrSin(xvar, yvar, name="", options="")

    PURPOSE:
      Add the function constraint yvar = sin(xvar); it is solved by a
      piecewise-linear approximation on the bounds of xvar.

    ARGUMENTS:
      xvar (Var): The argument variable, with finite bounds.
      yvar (Var): The result variable.
      name (string, optional): Constraint name.
      options (string, optional): Approximation options of this
        constraint, such as "FuncPieces=-1 FuncPieceError=1e-4".

    RETURN VALUE:
      The new GenConstr.

    EXAMPLE:
      g = model.addGenConstrSin(x, y, name="f")
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        _bridge.addgenfunc(self, VDL.GENCONSTR_SIN, xvar, yvar, None, name, options)
        genconstr = GenConstr(self._cmodel, -1)
        self.__genconstrs.append(genconstr)
        return genconstr

    def addGenConstrCos(self, xvar, yvar, name="", options=""):
        """
    ROUTINE:
      addGenConstrCos(xvar, yvar, name="", options="")

    PURPOSE:
      Add the function constraint yvar = cos(xvar); it is solved by a
      piecewise-linear approximation on the bounds of xvar.

    ARGUMENTS:
      xvar (Var): The argument variable, with finite bounds.
      yvar (Var): The result variable.
      name (string, optional): Constraint name.
      options (string, optional): Approximation options of this
        constraint, such as "FuncPieces=-1 FuncPieceError=1e-4".

    RETURN VALUE:
      The new GenConstr.

    EXAMPLE:
      g = model.addGenConstrCos(x, y, name="f")
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        _bridge.addgenfunc(self, VDL.GENCONSTR_COS, xvar, yvar, None, name, options)
        genconstr = GenConstr(self._cmodel, -1)
        self.__genconstrs.append(genconstr)
        return genconstr

    def addGenConstrTan(self, xvar, yvar, name="", options=""):
        """
    ROUTINE:
      addGenConstrTan(xvar, yvar, name="", options="")

    PURPOSE:
      Add the function constraint yvar = tan(xvar); it is solved by a
      piecewise-linear approximation on the bounds of xvar.

    ARGUMENTS:
      xvar (Var): The argument variable, with finite bounds.
      yvar (Var): The result variable.
      name (string, optional): Constraint name.
      options (string, optional): Approximation options of this
        constraint, such as "FuncPieces=-1 FuncPieceError=1e-4".

    RETURN VALUE:
      The new GenConstr.

    EXAMPLE:
      g = model.addGenConstrTan(x, y, name="f")
    """
        _bridge.checkidle(self._cmodel)
        self.__setup()
        _bridge.addgenfunc(self, VDL.GENCONSTR_TAN, xvar, yvar, None, name, options)
        genconstr = GenConstr(self._cmodel, -1)
        self.__genconstrs.append(genconstr)
        return genconstr

    def getCoeff(self, constr, var):
        """
    ROUTINE:
      getCoeff(constr, var)

    PURPOSE:
      Retrieve the coefficient of a variable in a linear constraint.

    ARGUMENTS:
      constr: The linear constraint.
      var: The variable.

    RETURN VALUE:
      The coefficient, a float (0.0 when the constraint does not hold the
      variable).

    EXAMPLE:
      coeff = model.getCoeff(constr, var)

    NOTES:
      The model is read as of the last update.
    """
        self.__setup()
        colno = _extract_varlike_cindex(var, self, self.__livevars)
        rowno = _extract_constrlike_cindex(constr, self, Constr, self.__liveconstrs)
        code, value = _bridge.VDLgetcoeff(self._cmodel, rowno, colno)
        if code:
            raise VordalError(code, self)
        return value

    def chgCoeff(self, constr, var, newvalue):
        """
    ROUTINE:
      chgCoeff(constr, var, newvalue)

    PURPOSE:
      Change the coefficient of a variable in a linear constraint.

    ARGUMENTS:
      constr: The linear constraint.
      var: The variable.
      newvalue: The new coefficient (0.0 removes the variable from the
        constraint).

    RETURN VALUE:
      None.

    EXAMPLE:
      model.chgCoeff(constr, var, 2.0)

    NOTES:
      The change takes effect at the next model update.
    """
        _bridge.checkidle(self._cmodel)
        colno = _extract_varlike_cindex(var, self)
        rowno = _extract_constrlike_cindex(constr, self, Constr)
        code = _bridge.VDLchgcoeffs(self._cmodel, 1, (rowno,), (colno,), (newvalue,))
        if code:
            raise VordalError(code, self)

    def getCol(self, var):
        """
    ROUTINE:
      getCol(var)

    PURPOSE:
      Retrieve the linear constraints that a variable takes part in, with
      its coefficients in them.

    ARGUMENTS:
      var: The variable.

    RETURN VALUE:
      A Column object.

    EXAMPLE:
      col = model.getCol(var)
    """
        self.__setup()
        col = _extract_varlike_cindex(var, self, self.__livevars)
        return _bridge.getcol(self, col, self.__constrs)

    def getRow(self, constr):
        """
    ROUTINE:
      getRow(constr)

    PURPOSE:
      Retrieve the left-hand side of a linear constraint.

    ARGUMENTS:
      constr: The linear constraint.

    RETURN VALUE:
      A LinExpr object; the sense and right-hand side are not part of it.

    EXAMPLE:
      lhs = model.getRow(constr)
    """
        row = _extract_constrlike_cindex(constr, self, Constr)
        self.__setup()
        return _bridge.getrow(self, row, self.__vars)

    def getSOS(self, sos):
        """
    ROUTINE:
      getSOS(sos)

    PURPOSE:
      Retrieve the type, members and weights of an SOS constraint.

    ARGUMENTS:
      sos: The SOS constraint.

    RETURN VALUE:
      A tuple (type, vars, weights): the SOS type, the list of member
      variables and the list of their weights.

    EXAMPLE:
      (sostype, vars, weights) = model.getSOS(sos)
    """
        sosno = sos.__cindex__()
        if sosno < 0 or not self._owns(sos):
            raise VordalError(VDL.ERROR_NOT_IN_MODEL, "SOS not in model")
        self.__setup()
        return _bridge.getsos(self, sosno, self.__vars)

    def getQCRow(self, qc):
        """
    ROUTINE:
      getQCRow(qc)

    PURPOSE:
      Retrieve the left-hand side of a quadratic constraint.

    ARGUMENTS:
      qc: The quadratic constraint.

    RETURN VALUE:
      A QuadExpr object; the sense and right-hand side are not part of it.

    EXAMPLE:
      lhs = model.getQCRow(qc)
    """
        qcindex = _extract_constrlike_cindex(qc, model=self, kind=QConstr)
        self.__setup()
        return _bridge.getqcrow(self, qcindex, self.__vars)

    def __genconstrdata(self, kind, genconstr):
        # A handle without a position (added since the last update, removed,
        # or of a disposed model) or of another model is refused before
        # anything else is read.
        genconstrno = genconstr.__cindex__()
        if genconstrno < 0 or not self._owns(genconstr):
            raise VordalError(VDL.ERROR_NOT_IN_MODEL, "general constraint not in model")
        self.__setup()
        return _bridge.getgenconstr(self, kind, genconstrno, self.__vars)

    def getGenConstrMax(self, genconstr):
        """
    ROUTINE:
      getGenConstrMax(genconstr)

    PURPOSE:
      Retrieve the data of a general constraint of type MAX.

    ARGUMENTS:
      genconstr: The general constraint.

    RETURN VALUE:
      A tuple (resvar, vars, constant): the resultant variable, the list
      of operand variables and the constant.

    EXAMPLE:
      (resvar, vars, constant) = model.getGenConstrMax(genconstr)
    """
        return self.__genconstrdata(VDL.GENCONSTR_MAX, genconstr)

    def getGenConstrMin(self, genconstr):
        """
    ROUTINE:
      getGenConstrMin(genconstr)

    PURPOSE:
      Retrieve the data of a general constraint of type MIN.

    ARGUMENTS:
      genconstr: The general constraint.

    RETURN VALUE:
      A tuple (resvar, vars, constant): the resultant variable, the list
      of operand variables and the constant.

    EXAMPLE:
      (resvar, vars, constant) = model.getGenConstrMin(genconstr)
    """
        return self.__genconstrdata(VDL.GENCONSTR_MIN, genconstr)

    def getGenConstrAbs(self, genconstr):
        """
    ROUTINE:
      getGenConstrAbs(genconstr)

    PURPOSE:
      Retrieve the data of a general constraint of type ABS.

    ARGUMENTS:
      genconstr: The general constraint.

    RETURN VALUE:
      A tuple (resvar, argvar): the resultant variable and the argument
      variable.

    EXAMPLE:
      (resvar, argvar) = model.getGenConstrAbs(genconstr)
    """
        return self.__genconstrdata(VDL.GENCONSTR_ABS, genconstr)

    def getGenConstrAnd(self, genconstr):
        """
    ROUTINE:
      getGenConstrAnd(genconstr)

    PURPOSE:
      Retrieve the data of a general constraint of type AND.

    ARGUMENTS:
      genconstr: The general constraint.

    RETURN VALUE:
      A tuple (resvar, vars): the resultant variable and the list of
      operand variables.

    EXAMPLE:
      (resvar, vars) = model.getGenConstrAnd(genconstr)
    """
        return self.__genconstrdata(VDL.GENCONSTR_AND, genconstr)

    def getGenConstrOr(self, genconstr):
        """
    ROUTINE:
      getGenConstrOr(genconstr)

    PURPOSE:
      Retrieve the data of a general constraint of type OR.

    ARGUMENTS:
      genconstr: The general constraint.

    RETURN VALUE:
      A tuple (resvar, vars): the resultant variable and the list of
      operand variables.

    EXAMPLE:
      (resvar, vars) = model.getGenConstrOr(genconstr)
    """
        return self.__genconstrdata(VDL.GENCONSTR_OR, genconstr)

    def getGenConstrNorm(self, genconstr):
        """
    ROUTINE:
      getGenConstrNorm(genconstr)

    PURPOSE:
      Retrieve the data of a general constraint of type NORM.

    ARGUMENTS:
      genconstr: The general constraint.

    RETURN VALUE:
      A tuple (resvar, vars, which): the resultant variable, the list of
      operand variables and the norm (0, 1, 2 or inf).

    EXAMPLE:
      (resvar, vars, which) = model.getGenConstrNorm(genconstr)
    """
        return self.__genconstrdata(VDL.GENCONSTR_NORM, genconstr)

    def getGenConstrIndicator(self, genconstr):
        """
    ROUTINE:
      getGenConstrIndicator(genconstr)

    PURPOSE:
      Retrieve the data of a general constraint of type INDICATOR.

    ARGUMENTS:
      genconstr: The general constraint.

    RETURN VALUE:
      A tuple (binvar, binval, expr, sense, rhs): the indicator
      variable, its triggering value (0 or 1), the left-hand side as a
      LinExpr, the sense and the right-hand side.

    EXAMPLE:
      (binvar, binval, expr, sense, rhs) = model.getGenConstrIndicator(genconstr)
    """
        return self.__genconstrdata(VDL.GENCONSTR_INDICATOR, genconstr)

    def getGenConstrPWL(self, genconstr):
        """
    ROUTINE:
      getGenConstrPWL(genconstr)

    PURPOSE:
      Retrieve the data of a general constraint of type PWL.

    ARGUMENTS:
      genconstr: The general constraint.

    RETURN VALUE:
      A tuple (xvar, yvar, xpts, ypts): the x and y variables and the
      lists of breakpoint coordinates.

    EXAMPLE:
      (xvar, yvar, xpts, ypts) = model.getGenConstrPWL(genconstr)
    """
        return self.__genconstrdata(VDL.GENCONSTR_PWL, genconstr)

    def getGenConstrPoly(self, genconstr):
        """
    ROUTINE:
      getGenConstrPoly(genconstr)

    PURPOSE:
      Retrieve the data of a general constraint of type POLY.

    ARGUMENTS:
      genconstr: The general constraint.

    RETURN VALUE:
      A tuple (xvar, yvar, p): the x and y variables and the list of
      polynomial coefficients.

    EXAMPLE:
      (xvar, yvar, p) = model.getGenConstrPoly(genconstr)
    """
        return self.__genconstrdata(VDL.GENCONSTR_POLY, genconstr)

    def getGenConstrExp(self, genconstr):
        """
    ROUTINE:
      getGenConstrExp(genconstr)

    PURPOSE:
      Retrieve the data of a general constraint of type EXP.

    ARGUMENTS:
      genconstr: The general constraint.

    RETURN VALUE:
      A tuple (xvar, yvar): the x and y variables.

    EXAMPLE:
      (xvar, yvar) = model.getGenConstrExp(genconstr)
    """
        return self.__genconstrdata(VDL.GENCONSTR_EXP, genconstr)

    def getGenConstrExpA(self, genconstr):
        """
    ROUTINE:
      getGenConstrExpA(genconstr)

    PURPOSE:
      Retrieve the data of a general constraint of type EXPA.

    ARGUMENTS:
      genconstr: The general constraint.

    RETURN VALUE:
      A tuple (xvar, yvar, a): the x and y variables and the base a.

    EXAMPLE:
      (xvar, yvar, a) = model.getGenConstrExpA(genconstr)
    """
        return self.__genconstrdata(VDL.GENCONSTR_EXPA, genconstr)

    def getGenConstrLog(self, genconstr):
        """
    ROUTINE:
      getGenConstrLog(genconstr)

    PURPOSE:
      Retrieve the data of a general constraint of type LOG.

    ARGUMENTS:
      genconstr: The general constraint.

    RETURN VALUE:
      A tuple (xvar, yvar): the x and y variables.

    EXAMPLE:
      (xvar, yvar) = model.getGenConstrLog(genconstr)
    """
        return self.__genconstrdata(VDL.GENCONSTR_LOG, genconstr)

    def getGenConstrLogA(self, genconstr):
        """
    ROUTINE:
      getGenConstrLogA(genconstr)

    PURPOSE:
      Retrieve the data of a general constraint of type LOGA.

    ARGUMENTS:
      genconstr: The general constraint.

    RETURN VALUE:
      A tuple (xvar, yvar, a): the x and y variables and the base a.

    EXAMPLE:
      (xvar, yvar, a) = model.getGenConstrLogA(genconstr)
    """
        return self.__genconstrdata(VDL.GENCONSTR_LOGA, genconstr)

    def getGenConstrPow(self, genconstr):
        """
    ROUTINE:
      getGenConstrPow(genconstr)

    PURPOSE:
      Retrieve the data of a general constraint of type POW.

    ARGUMENTS:
      genconstr: The general constraint.

    RETURN VALUE:
      A tuple (xvar, yvar, a): the x and y variables and the exponent a.

    EXAMPLE:
      (xvar, yvar, a) = model.getGenConstrPow(genconstr)
    """
        return self.__genconstrdata(VDL.GENCONSTR_POW, genconstr)

    def getGenConstrLogistic(self, genconstr):
        """
    ROUTINE:
      getGenConstrLogistic(genconstr)

    PURPOSE:
      Retrieve the data of a general constraint of type LOGISTIC.

    ARGUMENTS:
      genconstr: The general constraint.

    RETURN VALUE:
      A tuple (xvar, yvar): the x and y variables.

    EXAMPLE:
      (xvar, yvar) = model.getGenConstrLogistic(genconstr)
    """
        return self.__genconstrdata(VDL.GENCONSTR_LOGISTIC, genconstr)

    def getGenConstrSin(self, genconstr):
        """
    ROUTINE:
      getGenConstrSin(genconstr)

    PURPOSE:
      Retrieve the data of a general constraint of type SIN.

    ARGUMENTS:
      genconstr: The general constraint.

    RETURN VALUE:
      A tuple (xvar, yvar): the x and y variables.

    EXAMPLE:
      (xvar, yvar) = model.getGenConstrSin(genconstr)
    """
        return self.__genconstrdata(VDL.GENCONSTR_SIN, genconstr)

    def getGenConstrCos(self, genconstr):
        """
    ROUTINE:
      getGenConstrCos(genconstr)

    PURPOSE:
      Retrieve the data of a general constraint of type COS.

    ARGUMENTS:
      genconstr: The general constraint.

    RETURN VALUE:
      A tuple (xvar, yvar): the x and y variables.

    EXAMPLE:
      (xvar, yvar) = model.getGenConstrCos(genconstr)
    """
        return self.__genconstrdata(VDL.GENCONSTR_COS, genconstr)

    def getGenConstrTan(self, genconstr):
        """
    ROUTINE:
      getGenConstrTan(genconstr)

    PURPOSE:
      Retrieve the data of a general constraint of type TAN.

    ARGUMENTS:
      genconstr: The general constraint.

    RETURN VALUE:
      A tuple (xvar, yvar): the x and y variables.

    EXAMPLE:
      (xvar, yvar) = model.getGenConstrTan(genconstr)
    """
        return self.__genconstrdata(VDL.GENCONSTR_TAN, genconstr)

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
        if where == VDL.Callback.PRESOLVE:
          model.cbProceed()

    NOTES:
      In a PRESOLVE event of the SCIP engine (a MIP optimized with a
      callback), presolve ends after its current round.  Elsewhere the
      request is refused with a VordalError.
    """
        code = _bridge.VDLcbproceed(__cbstate(self)._cbdata)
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
        code = _bridge.VDLcbstoponemultiobj(self._cmodel, __cbstate(self)._cbdata, objnum)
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
        cb = __cbstate(self)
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
      MIPNODE events come from the SCIP engine, which solves every MIP
      optimized with a callback when it can be loaded.
    """
        cb = __cbstate(self)
        if cb._where != VDL.Callback.MIPNODE:
            raise VordalError(VDL.ERROR_CALLBACK, "where != VDL.Callback.MIPNODE")
        __cbcolumns(self, cb, vars)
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
        cb = __cbstate(self)
        if cb._where != VDL.Callback.MIPSOL and cb._where != VDL.Callback.MULTIOBJ:
            raise VordalError(VDL.ERROR_CALLBACK, "where != VDL.Callback.MIPSOL")
        __cbcolumns(self, cb, vars)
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
        # The variables are checked first: one of another model refuses the
        # call before any value is set.  Values are then set one by one, so
        # that a missing value (KeyError, IndexError) keeps those set before it.
        if isinstance(vars, Var):
            keys, variables = None, [vars]
        elif isinstance(vars, dict):
            keys = list(vars.keys())
            variables = [vars[key] for key in keys]
        else:
            keys = range(len(vars))
            variables = [vars[i] for i in keys]
        positions = __cbcolumns(self, cb, variables)
        if cb._setsol is None:
            cb._setsol = [VDL.UNDEFINED] * cb._n
        if keys is None:
            cb._setsol[positions[0]] = solution
        else:
            for key, position in zip(keys, positions):
                cb._setsol[position] = solution[key]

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
      Cuts are taken by the SCIP engine, which solves every MIP optimized
      with a callback when it can be loaded; elsewhere they are refused
      with ERROR_NOT_SUPPORTED.  A cut is checked as a lazy row is (see
      cbLazy).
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
      Lazy rows cut off the solution they are handed in for.  The SCIP
      engine takes them during its search; when it cannot be loaded,
      HiGHS solves again with the rows added until its optimum violates
      none of them.  A row is checked here as addConstr checks one (its
      right-hand side must be finite too) and against the largest values
      the engine takes; a refused row raises VordalError.
    """
        __cbwhere(self, ("MIPNODE", "MIPSOL"), "where != VDL.Callback.MIPNODE or VDL.Callback.MIPSOL")
        self.__cbCutOrLazy(*__cbrow(lhs, sense, rhs), False)

    def __cbCutOrLazy(self, lhs, sense, isCut):
        if not isinstance(lhs, LinExpr):
            raise TypeError("Cannot convert %.200s to %.200s" % (type(lhs).__name__, LinExpr.__name__))
        cb = __cbstate(self)
        lhs._flatten()
        nz = lhs.size()
        ind = __cbcolumns(self, cb, [lhs.getVar(i) for i in range(nz)])
        val = [lhs.getCoeff(i) for i in range(nz)]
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

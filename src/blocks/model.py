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
        _bridge.VDLfreemodel(self._cmodel)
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
            return lambda: f.f_locals[myvars[0]]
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
        return lambda: tuple(f.f_locals[v] for v in varorder)

    class __listify(object):
        def __init__(self, *indexes, **kwargs):
            xidx = [range(x) if type(x) is int else x for x in indexes]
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

    # _splitlongmessage and display arrive with the model display.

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

    # getConcurrentEnv to getTuneResult arrive with the solve entry points.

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

    # reset arrives with the solve entry points.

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

    # message, the derived models and the reports arrive with their own
    # issues.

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
        self.__setup()
        if column is not None:
            column._normalize()
        _bridge.addvar(self, column, lb, ub, obj, vtype, name)
        var = Var(self._cmodel, len(self.__vars) if self.__getupdatemode() == 1 else -1)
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
                raise AssertionError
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
        result = tupledict(zip(f.index, newvars))
        self.__vars.extend(newvars)
        result.setord(f.index)
        return result

    # addMVar arrives with the matrix building.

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
        self.__setup()
        try:
            _bridge.addlconstr(self, lhs, sense, rhs, name)
            constr = Constr(self._cmodel, len(self.__constrs) if self.__getupdatemode() == 1 else -1)
        except Exception as error:
            # One error for every failure, the underlying one attached as its
            # context; a variable that is not in the model keeps its code.
            missing = isinstance(error, VordalError) and error.errno == VDL.ERROR_NOT_IN_MODEL
            raise VordalError(VDL.ERROR_NOT_IN_MODEL if missing else 0, "Invalid argument to Model.addLConstr")
        self.__constrs.append(constr)
        return constr

    def __addConstr(self, expr, sense, lower, upper, name):
        self.__setup()
        kind = _bridge.addrow(self, expr, sense, lower, upper, name)
        if kind == 3:
            qconstr = QConstr(self._cmodel, -1)
            self.__qconstrs.append(qconstr)
            return qconstr
        numbered = self.__getupdatemode() == 1
        # A range row whose bounds are both finite or both infinite gets a
        # range variable at the next update under update mode 1; the count
        # is kept here, where the bounds the library received are known.
        if kind == 2 and numbered:
            self.__newranges += 1
        constr = Constr(self._cmodel, len(self.__constrs) if numbered else -1)
        self.__constrs.append(constr)
        return constr

    # _addNDConstr to __cbCutOrLazy, the queries and the callback methods
    # arrive with their own issues; addRange leaves the counting of range
    # variables to __addConstr.

    def __getupdatemode(self):
        if self.__updatemode == -1:
            self.__updatemode = self.params.updatemode
        return self.__updatemode

class ParamClass(object):
    """
  Vordal parameters are used to control the optimization process.  All of
  them have default values; the current values can be queried and changed
  through Model.Params:

    >>> print(model.Params.TimeLimit)
    >>> model.Params.MIPGap = 0.01

  The parameters fall into these categories:

    Termination: when an optimize() call stops (TimeLimit, NodeLimit,
      SolutionLimit, IterationLimit, BestObjStop, Cutoff, ...)
    Tolerances: allowed feasibility and optimality violations (MIPGap,
      FeasibilityTol, IntFeasTol, OptimalityTol, ...)
    Simplex and Barrier: the continuous algorithms (Method, Crossover,
      ScaleFlag, SimplexPricing, BarConvTol, ...)
    MIP: the MIP search (MIPFocus, Heuristics, Symmetry, NodeMethod, ...)
    MIP cuts: generation of cutting planes (Cuts, CliqueCuts, ...)
    Presolve: the presolve reductions (Presolve, Aggregate, PrePasses, ...)
    Tuning: the tuning tool (TuneTimeLimit, TuneCriterion, ...)
    Multiple solutions: the solution pool (PoolSolutions, PoolSearchMode,
      PoolGap, ...)
    Remote services: remote solving and batches (QuellixServer, QSRouter,
      ServerPassword, ...)
    Other: logging, threads and the rest (OutputFlag, LogFile,
      LogToConsole, Threads, Seed, UpdateMode, ...)

  Use paramHelp() for the complete list with one line per parameter, and
  paramHelp("name") for details on one parameter; the name may contain the
  wildcards '*' and '?'.
  """

    def __init__(self, env):
        self.__env = env

    def __repr__(self):
        return "<vordalpy.ParamClass: " + self._getChangeList() + ">"

    def __dir__(self):
        names = [str(name) for name in self.__env._paramlist("*")]
        return sorted(set(dir(type(self)) + list(self.__dict__) + names))

    def __getattr__(self, name):
        # Read through the instance dict: before __init__ has run (a copy
        # being made) the environment is missing and the lookup must not
        # come back here.
        env = self.__dict__.get("_ParamClass__env")
        paraminfo = None if env is None else env._getParamInfo(name)
        if paraminfo is None:
            raise AttributeError("No parameter named '{}'".format(name))
        return paraminfo[2]

    def __setattr__(self, name, value):
        if name[0] == "_":
            self.__dict__[name] = value
        else:
            self.__env.setParam(name, value)

    def _getChangeList(self):
        changes = []
        for name in self.__env._paramlist("*"):
            paraminfo = self.__env._getParamInfo(name)
            flags = int(paraminfo[6]) & 0xFFFFFFFF
            if paraminfo[2] != paraminfo[5] and not flags & 0x10:
                changes.append((name, "(user-defined)" if flags & 0x20 else paraminfo[2]))
        if not changes:
            return "No parameter changes"
        text = "Parameter changes: "
        for name, value in changes:
            text += name + "=" + str(value) + ", "
        return text[:-2]

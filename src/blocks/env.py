class Env(object):
    """
  Vordal environment object.  Methods on this object are:
    readParams(): Read parameter settings from a file
    resetParams(): Reset all parameters to their default values
    setParam(): Set a parameter to a new value
    writeParams(): Write non-default parameter settings to a file

  Env(logfilename="", empty=False, params=None) makes a new environment:
    logfilename: the log file ("" for none), the parameter LogFile.
    empty: True leaves the environment unstarted, so that parameters can
      be set before it starts; start() starts it.  Until then no model
      can be made on it.
    params: a dict of parameter names and values, set before the start
      (e.g., Env(params={"OutputFlag": 0, "TimeLimit": 60})).
  Use it as a context manager ("with Env() as env:") or call dispose() to
  free it.

  Type "help(Env.setParam)" (or any other method) for more information on a
  method, and "help(VDL.param)" for the list of all parameters.
  """

    def __init__(self, logfilename="", empty=False, params=None, cenv=None, isDefault=False):
        self._default = False
        self._cenv = None
        self._user = True
        self._modcnt = 0
        self._empty = False
        if cenv is not None:
            self._cenv = cenv
            self._user = False
            return
        self._empty = True
        code, cenv = _bridge.VDLemptyenvadvinternal(
            0, VDL.VERSION_MAJOR, VDL.VERSION_MINOR, VDL.VERSION_TECHNICAL,
            None, None, None, None, None, None, None)
        # Kept also on failure: it carries the message and is freed with self.
        self._cenv = cenv
        vordal._open.add(self)
        if code:
            raise VordalError(code, self)
        code = _bridge.VDLsetstrparam(self._cenv, b"LogFile", __filenametobytes(logfilename))
        if code:
            raise VordalError(code, self)
        code = _bridge.VDLsetlogcallbackfuncenv(self._cenv, __capi__["logcallbackstub"], None)
        if code:
            raise VordalError(code, self)
        if params is not None:
            for name, value in params.items():
                self.setParam(name, value)
        if empty:
            return
        self._empty = False
        code = _bridge.VDLstartenv(self._cenv)
        if code:
            raise VordalError(code, self)
        if isDefault:
            self._default = True

    def __del__(self):
        self.close()

    def __repr__(self):
        if self._cenv is None:
            return "<vordalpy.Env, invalid or closed state>"
        return "<vordalpy.Env, " + ParamClass(self)._getChangeList() + ">"

    def __enter__(self):
        return self

    def __exit__(self, exc_type, exc_value, traceback):
        self.close()
        return False

    def _paramlist(self, paramname):
        if not isinstance(paramname, str):
            return []
        if _bridge.VDLgetparamtype(self._cenv, __stringtobytes(paramname)) >= 0:
            return [paramname]
        count = _bridge.VDLgetnumparams(self._cenv)
        pattern = paramname.upper()
        names = []
        for index in range(count):
            name = __bytestostring(_bridge.VDLgetparamname(self._cenv, index)[1])
            if fnmatch.fnmatch(name.upper(), pattern):
                names.append(name)
        return names

    def _message(self, msg):
        if self._empty:
            if self._getParamInfo("outputflag")[2] != 0:
                print(msg)
        else:
            _bridge.VDLmsg(self._cenv, __stringtobytes(msg + "\n"))

    def _getParamInfo(self, paramname):
        name = __stringtobytes(paramname)
        flags = _bridge.VDLgetparamflags(self._cenv, name)[1]
        paramtype = _bridge.VDLgetparamtype(self._cenv, name)
        if paramtype == 1:
            _, current, minimum, maximum, default = _bridge.VDLgetintparaminfo(self._cenv, name)
            return (paramname, int, current, minimum, maximum, default, flags)
        if paramtype == 2:
            values = _bridge.VDLgetdblparaminfo(self._cenv, name)[1:]
            infinity = VDL.INFINITY
            current, minimum, maximum, default = [
                float("inf") if v >= infinity else float("-inf") if v <= -infinity else v
                for v in values]
            return (paramname, float, current, minimum, maximum, default, flags)
        if paramtype == 3:
            default = _bridge.VDLgetstrparaminfo(self._cenv, name)[1]
            _, current, length = _bridge.VDLgetlongstrparam(self._cenv, name, 512)
            if length >= 512:
                _, current, length = _bridge.VDLgetlongstrparam(self._cenv, name, length + 1)
            return (paramname, str, __bytestostring(current), "", "",
                    __bytestostring(default), flags)
        return None

    def _getCommStats(self):
        values = _bridge.VDLgetcommstats(self._cenv)[1:]
        keys = ("recvtime", "recvbytes", "recvmsgs", "sendtime", "sendbytes", "sendmsgs")
        return dict(zip(keys, values))

    def __setone(self, paraminfo, newval):
        if isinstance(newval, str) and newval.upper() == "DEFAULT":
            newval = paraminfo[5]
        name = __stringtobytes(paraminfo[0])
        if paraminfo[1] == int:
            code = _bridge.VDLsetintparam(self._cenv, name, newval)
        elif paraminfo[1] == float:
            code = _bridge.VDLsetdblparam(self._cenv, name, newval)
        elif paraminfo[1] == str:
            # The library reads a text up to its first NUL: a log file name
            # holding one would name another file.
            convert = __filenametobytes if paraminfo[0].lower() == "logfile" else __stringtobytes
            code = _bridge.VDLsetstrparam(self._cenv, name, convert(newval))
        else:
            return False
        if code:
            raise VordalError(code, self)
        return True

    def setParam(self, paramname, newval):
        """
    ROUTINE:
      setParam(paramname, newval)

    PURPOSE:
      Set a parameter to a new value.

    ARGUMENTS:
      paramname: String containing the name of the parameter to set.  The
        name may contain the wildcards '*' and '?'; case is ignored.
      newval: Desired new value for the parameter.  The string "default"
        returns the parameter to its default value.

    RETURN VALUE:
      None.

    EXAMPLE:
      env.setParam("TimeLimit", 100)
      env.setParam("TimeLimit", "default")

    NOTES:
      A pattern that matches several parameters, or none, changes nothing
      and says so in the log.  A misspelt parameter name raises an error.
    """
        paraminfo = __resolveparam(self, paramname)
        if paraminfo is None:
            return
        if isinstance(newval, str) and newval.upper() == "DEFAULT":
            newval = paraminfo[5]
        if not self.__setone(paraminfo, newval):
            return
        if self is vordal._getdefaultenv(create=False):
            for name, model in vordal._getmodels():
                model._env.__setone(paraminfo, newval)

    def fixTuneParam(self, paramname):
        paraminfo = __resolveparam(self, paramname)
        if paraminfo is None:
            return
        name = __stringtobytes(paraminfo[0])
        code = _bridge.VDLfixtuneparam(self._cenv, name)
        if code:
            raise VordalError(code, self)
        if self is vordal._getdefaultenv(create=False):
            for _, model in vordal._getmodels():
                _bridge.VDLfixtuneparam(model._env._cenv, name)

    def resetParams(self):
        """
    ROUTINE:
      resetParams()

    PURPOSE:
      Reset all parameters to their default values.

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.

    EXAMPLE:
      env.resetParams()
    """
        if self._cenv is None:
            raise VordalError(-1, "Invalid Environment")
        self._message("Reset all parameters")
        code = _bridge.VDLresetparams(self._cenv)
        if code:
            raise VordalError(code, self)
        isdefault = self is vordal._getdefaultenv(create=False)
        if vordal._vordal__interactive and isdefault:
            self.setParam("LogFile", "vordal.log")
        if isdefault:
            for _, model in vordal._getmodels():
                _bridge.VDLresetparams(model._env._cenv)
            self._message("Reset all parameters to their default values")

    def readParams(self, filename):
        """
    ROUTINE:
      readParams(filename)

    PURPOSE:
      Read a set of parameter settings from a file.

    ARGUMENTS:
      filename: Name of the file to read.

    RETURN VALUE:
      None.

    EXAMPLE:
      env.readParams("params.prm")

    NOTES:
      The file holds "name value" pairs, one per line.  A line that begins
      with a hash symbol (#) is ignored.  Either every setting of the file
      is applied or, when one of them is wrong, none.
    """
        code = _bridge.VDLreadparams(self._cenv, __filenametobytes(filename))
        if code:
            raise VordalError(code, self)
        self._message("Read parameters from file " + filename)

    def writeParams(self, filename):
        """
    ROUTINE:
      writeParams(filename)

    PURPOSE:
      Write non-default parameter settings to a file.

    ARGUMENTS:
      filename: Name of the file to write.

    RETURN VALUE:
      None.

    EXAMPLE:
      env.writeParams("params.prm")

    NOTES:
      The file receives the parameters whose values differ from their
      defaults as "name value" pairs, one per line; a line that begins with
      a hash symbol (#) is a comment.  Passwords, secrets and other
      credentials are never written.
    """
        code = _bridge.VDLwriteparams(self._cenv, __filenametobytes(filename))
        if code:
            raise VordalError(code, self)
        self._message("Wrote non-default parameter settings to file " + filename)

    def start(self):
        self._empty = False
        code = _bridge.VDLstartenv(self._cenv)
        if code:
            self._empty = True
            raise VordalError(code, self)
        return self

    def dispose(self):
        """
    ROUTINE:
      dispose()

    PURPOSE:
      Free all resources associated with this Env object.

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.

    EXAMPLE:
      env.dispose()

    NOTES:
      Dispose of all models created in this environment first.  The Env
      object must not be used after this call.
    """
        # An Env whose constructor never ran (its arguments were refused)
        # has nothing to free.
        if self.__dict__.get("_cenv") is None or not self._user:
            return
        if self._default:
            if not vordal._exiting:
                _bridge.VDLmsg(self._cenv, b"Freeing default Vordal environment\n")
            else:
                for _, model in vordal._getmodels():
                    model.close()
        _bridge.VDLfreeenv(self._cenv)
        self._cenv = None

    def close(self):
        """
    ROUTINE:
      close()

    PURPOSE:
      Free all resources associated with this Env object; a synonym of
      dispose().

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.

    EXAMPLE:
      env.close()
    """
        self.dispose()


# The one parameter that a setParam or fixTuneParam call names: its
# information tuple, or None after reporting several matches or none.  A
# plain name (no wildcard) that names no parameter is an error, so that a
# misspelt name is never silently ignored.
def __resolveparam(env, paramname):
    if env._cenv is None:
        raise VordalError(-1, "Invalid Environment")
    if not isinstance(paramname, str):
        raise TypeError("parameter name must be a str, not " + type(paramname).__name__)
    names = env._paramlist(paramname)
    if len(names) > 1:
        env._message("Matching parameters: " + str(names))
        return None
    if not names:
        if not any(c in paramname for c in "*?["):
            raise VordalError(0, "Unknown parameter " + paramname)
        env._message("No parameters matching '" + paramname + "' found")
        return None
    paraminfo = env._getParamInfo(names[0])
    if paraminfo is None:
        raise VordalError(0, "Unknown parameter " + names[0])
    return paraminfo

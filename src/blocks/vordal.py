import fnmatch
import glob
import inspect
import sys
import logging
import atexit
import weakref
from collections.abc import Iterable


class vordal(object):
    __interactive = False
    _defaultenv = None
    _exiting = False
    # The models and environments that own a library object: the exit hook
    # closes those still open, while the module can free them (at the
    # interpreter's late shutdown the module's names are gone before the
    # objects that need them).
    _open = weakref.WeakSet()

    def interactive(self):
        self.__interactive = True
    interactive = classmethod(interactive)

    def _getdefaultenv(self, create=True):
        if self._defaultenv is None and create:
            name = "vordal.log" if self.__interactive else ""
            self._defaultenv = Env(logfilename=name, isDefault=True)
        return self._defaultenv
    _getdefaultenv = classmethod(_getdefaultenv)

    def _getmodels(self):
        members = inspect.getmembers(sys.modules["__main__"])
        # Until the model block binds Model there are no models to find.
        model_class = globals().get("Model")
        if model_class is None:
            return []
        return [pair for pair in members
                if isinstance(pair[1], model_class) and pair[1]._cmodel is not None]
    _getmodels = classmethod(_getmodels)

    @atexit.register
    def _cleanup():
        vordal._exiting = True
        vordal.disposeDefaultEnv()
        # Models (which hold _cmodel) before environments, which are freed
        # after their models.
        for owner in sorted(vordal._open, key=lambda owner: "_cmodel" not in vars(owner)):
            try:
                owner.close()
            except VordalError:
                pass  # a model still being solved on another thread stays

    def version(self):
        return _bridge.VDLversion()
    version = classmethod(version)

    def platform(self):
        return __bytestostring(_bridge.VDLplatform())
    platform = classmethod(platform)

    def _iscontainer(self):
        return _bridge.VDLisContainer()
    _iscontainer = classmethod(_iscontainer)

    def read(self, modelname, env=None):
        if modelname.find("*") != -1 or modelname.find("?") != -1:
            __filenametobytes(modelname)
            matches = glob.glob(modelname)
            if not matches:
                print("No file matching '" + modelname + "' found")
                raise VordalError(0, "Unable to read model")
            modelname = matches[0]
        if env is None:
            env = vordal._getdefaultenv()
        code, cmodel = _bridge.VDLreadmodel(env._cenv, __filenametobytes(modelname))
        if code:
            print(__geterrormsg(env))
            # Running out of memory is no fault of the file: its code is kept.
            raise VordalError(code if code == VDL.ERROR_OUT_OF_MEMORY else 0, "Unable to read model")
        if cmodel is None:
            return None
        return Model(cmodel=cmodel, env=env)
    read = classmethod(read)

    def models(self):
        found = vordal._getmodels()
        if not found:
            print("No models currently loaded")
            return
        print("Currently loaded models:")
        for name, model in found:
            print(name, ":", model)
    models = classmethod(models)

    def disposeDefaultEnv(self):
        if self._defaultenv is None:
            return
        self._defaultenv.close()
        self._defaultenv = None
    disposeDefaultEnv = classmethod(disposeDefaultEnv)


def help(argument=None):
    if argument is None:
        print("""
  Vordal shell.  Available top-level commands are:
    read(): Read a model from a file (e.g., m = read("junk.mps")
            typically followed by m.optimize())
    models(): Provide a list of the currently loaded models.
    setParam(): Change a parameter setting (e.g., setParam("NodeLimit", 10)).
    readParams(): Read parameter settings from a file.
    resetParams(): Reset parameters to their default values.
    paramHelp(): Get help on a parameter (e.g., paramHelp("NodeLimit")).
    writeParams(): Write current parameter settings to a file.
    system(): Perform a shell command (e.g., system("ls")).

  Additional help on each of these commands may be obtained by typing
  "help(command)" (e.g., help(setParam)).

  Additional commands are also available for the basic objects that are
  created and manipulated within the Vordal optimizer.  More help on these
  commands can be obtained by typing:
    help(Model)     : the Vordal model object
    help(Var)       : the Vordal variable object
    help(Constr)    : the Vordal constraint object
    help(Batch)     : the Vordal batch object
    help(VDL.attr)  : Vordal attributes
    help(VDL.param) : Vordal parameters
  """)
    else:
        print(argument.__doc__)


def paramHelp(paramname=None):
    """
  ROUTINE:
    paramHelp(paramname)

  PURPOSE:
    Obtain help on a Vordal parameter.

  ARGUMENTS:
    paramname: String containing the name of the parameter.  Without it,
      the list of all parameters by category is shown.

  RETURN VALUE:
    None.

  EXAMPLE:
    paramHelp()
    paramHelp("NodeLimit")
    paramHelp("Heu*")

  NOTES:
    The name may contain the wildcards "*" and "?"; a pattern that matches
    several parameters lists their names.
  """
    env = vordal._getdefaultenv()
    names = env._paramlist(paramname)
    if paramname is None:
        help(ParamConstClass)
        return
    if len(names) > 1:
        print("Matching parameters:", names)
        return
    if len(names) == 1:
        code, name, text = _bridge.VDLgetparamhelp(env._cenv, __stringtobytes(names[0]))
        if code:
            raise VordalError(code, env)
        # Help texts are filed under each parameter's own spelling.
        if text is not None and __bytestostring(name) == names[0]:
            print(__bytestostring(text))
            return
    raise VordalError(0, "No help found for parameter " + paramname)


def system(command):
    """
  ROUTINE:
    system(command)

  PURPOSE:
    Issue a system shell command.

  ARGUMENTS:
    command: The command to run, as a string.

  RETURN VALUE:
    None.

  EXAMPLE:
    system("ls")
  """
    os.system(command)


def read(filename, env=None):
    """
  ROUTINE:
    read(filename, env=None)

  PURPOSE:
    Read an optimization model from a file.

  ARGUMENTS:
    filename: Name of the file to read.  The suffix gives the file type:
      ".mps", ".rew", ".lp" or ".rlp", optionally followed by ".gz" or
      ".bz2" for a compressed file.  The name may contain the wildcards
      "*" and "?"; the first matching file is then read.
    env (optional): Environment in which to create the model.  Without
      it, the default environment is used.

  RETURN VALUE:
    The new Model object.

  EXAMPLE:
    m = read("afiro.mps")
    m = read("model.lp.gz", env)

  NOTES:
    A file that cannot be read prints the reason (the file name and line)
    and raises an error.
  """
    return vordal.read(filename, env)


def models():
    """
  ROUTINE:
    models()

  PURPOSE:
    Provide a list of currently loaded models.

  ARGUMENTS:
    None.

  RETURN VALUE:
    None.

  EXAMPLE:
    models()

  NOTES:
    Lists the models bound to global names of the main script.
  """
    return vordal.models()


def disposeDefaultEnv():
    """
  ROUTINE:
    disposeDefaultEnv()

  PURPOSE:
    Release default Vordal environment.

  ARGUMENTS:
    None.

  RETURN VALUE:
    None.

  EXAMPLE:
    disposeDefaultEnv()

  NOTES:
    The next call that needs the default environment creates a new one,
    with every parameter at its default value.
  """
    return vordal.disposeDefaultEnv()


# Summing runs natively: the bridge offers quicksum as a built-in function of
# this module, bound here in its place among the module functions.
quicksum = _bridge.quicksum


def getParamInfo(paramname):
    """
  ROUTINE:
    getParamInfo(paramname)

  PURPOSE:
    Get information about a parameter.

  ARGUMENTS:
    paramname: String containing the name of the parameter (any case).

  RETURN VALUE:
    A tuple (name, type, current value, minimum, maximum, default).

  EXAMPLE:
    (name, type, curr, min, max, default) = getParamInfo("Threads")

  NOTES:
    The name must name one parameter exactly (wildcards are not accepted);
    an unknown name raises an error.
  """
    paraminfo = vordal._getdefaultenv()._getParamInfo(paramname)
    if paraminfo is None:
        raise VordalError(0, "Unknown parameter " + __bytestostring(paramname))
    return paraminfo[:6]


def fixTuneParam(paramname):
    """
  ROUTINE:
    fixTuneParam(paramname)

  ARGUMENTS:
    paramname: String containing the name of the parameter to keep at its
      current value while tuning.
  """
    vordal._getdefaultenv().fixTuneParam(paramname)


def setParam(paramname, newvalue):
    """
  ROUTINE:
    setParam(paramname, newvalue)

  PURPOSE:
    Set a parameter to a new value.

  ARGUMENTS:
    paramname: String containing the name of the parameter to set.  The
      name may contain the wildcards '*' and '?'; case is ignored.
    newvalue: Desired new value for the parameter.  The string "default"
      reverts the parameter to its default value.

  RETURN VALUE:
    None.

  EXAMPLE:
    setParam("Cuts", 2)
    setParam("Cu*", 2)
    setParam("Cuts", "default")

  NOTES:
    The change applies to the default environment and to the models bound
    to global names of the main script.
  """
    vordal._getdefaultenv().setParam(paramname, newvalue)


def resetParams():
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
    resetParams()
  """
    vordal._getdefaultenv().resetParams()


def readParams(filename):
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
    readParams("params.prm")

  NOTES:
    The file holds one "name value" pair per line; a line beginning with
    "#" is ignored.
  """
    vordal._getdefaultenv().readParams(filename)


def writeParams(filename):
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
    writeParams("params.prm")

  NOTES:
    The file receives the parameters whose values differ from their
    defaults as "name value" pairs, one per line.
  """
    vordal._getdefaultenv().writeParams(filename)

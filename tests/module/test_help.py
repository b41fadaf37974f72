"""Interactive help: the shell overview of help(), and paramHelp() with the
parameter help texts laid out from the library's parameter table."""
import re

import pytest

import vordalpy
from vordalpy import VDL, VordalError, getParamInfo, paramHelp, setParam

namespace = vars(vordalpy)
shell_help = namespace["help"]
vordal = namespace["vordal"]
ParamConstClass = namespace["ParamConstClass"]

SHELL_OVERVIEW = "\n".join([
    "",
    "  Vordal shell.  Available top-level commands are:",
    '    read(): Read a model from a file (e.g., m = read("junk.mps")',
    "            typically followed by m.optimize())",
    "    models(): Provide a list of the currently loaded models.",
    '    setParam(): Change a parameter setting (e.g., setParam("NodeLimit", 10)).',
    "    readParams(): Read parameter settings from a file.",
    "    resetParams(): Reset parameters to their default values.",
    '    paramHelp(): Get help on a parameter (e.g., paramHelp("NodeLimit")).',
    "    writeParams(): Write current parameter settings to a file.",
    '    system(): Perform a shell command (e.g., system("ls")).',
    "",
    "  Additional help on each of these commands may be obtained by typing",
    '  "help(command)" (e.g., help(setParam)).',
    "",
    "  Additional commands are also available for the basic objects that are",
    "  created and manipulated within the Vordal optimizer.  More help on these",
    "  commands can be obtained by typing:",
    "    help(Model)     : the Vordal model object",
    "    help(Var)       : the Vordal variable object",
    "    help(Constr)    : the Vordal constraint object",
    "    help(Batch)     : the Vordal batch object",
    "    help(VDL.attr)  : Vordal attributes",
    "    help(VDL.param) : Vordal parameters",
    "  ",
])

HELP_TEXTS = {
    "BarIterLimit": [
        "", "  PARAMETER NAME:", "    BarIterLimit", "", "  TYPE:", "    Integer", "", "  PURPOSE:",
        "    Terminate after the specified number of barrier iterations have been",
        "    performed while optimizing a model.", "", "  VALUES:", "    Minimum : 0",
        "    Maximum : 2000000000", "    Default : 1000", "  "],
    "BestBdStop": [
        "", "  PARAMETER NAME:", "    BestBdStop", "", "  TYPE:", "    Double", "", "  PURPOSE:",
        "    Terminate as soon as the engine determines that the best bound on the",
        "    objective value is at least as good as the specified value.", "", "  VALUES:",
        "    Minimum : -1e100", "    Maximum :  1e100", "    Default :  1e100", "  "],
    "LogFile": [
        "", "  PARAMETER NAME:", "    LogFile", "", "  TYPE:", "    String", "", "  PURPOSE:",
        "    Specifies the name of Vordal log file.", "", "  VALUES:", '    Default : ""', "  "],
    "Cuts": [
        "", "  PARAMETER NAME:", "    Cuts", "", "  TYPE:", "    Integer", "", "  PURPOSE:",
        "    Specify the level of aggressiveness of overall cut generation.", "", "  VALUES:",
        "    Minimum : -1", "    Maximum :  3", "    Default : -1", "", "  NOTES:",
        "    Value 0 disables all cuts.  Level 1 applies cuts conservatively,",
        "    while level 2 applies them aggressively and level 3 applies them",
        "    very aggressively.  The default -1 value is an automatic setting.  Note",
        "    that the individual cut parameters (e.g., CliqueCuts) override the Cuts",
        "    setting.", "  "],
}

WITHOUT_HELP = ["DistributedMIPJobs", "CloudHost", "JobID"]

MIP_CUTS = ("BQPCuts CliqueCuts CoverCuts CutAggPasses CutPasses Cuts FlowCoverCuts FlowPathCuts GomoryPasses "
            "GUBCoverCuts ImpliedCuts InfProofCuts MIPSepCuts MIRCuts ModKCuts NetworkCuts ProjImpliedCuts "
            "PSDCuts LiftProjectCuts RelaxLiftCuts RLTCuts StrongCGCuts SubMIPCuts ZeroHalfCuts").split()
WITH_NOTES = set(MIP_CUTS) | {"OBBT", "NetworkAlg"}


def printed(capsys, *args, **kwargs):
    """What one help call prints."""
    capsys.readouterr()
    assert (shell_help if kwargs.pop("shell", False) else paramHelp)(*args, **kwargs) is None
    return capsys.readouterr().out


def all_parameter_names():
    return vordal._getdefaultenv()._paramlist("*")


class TestShellHelp:
    @pytest.mark.parametrize("args, kwargs", [((), {}), ((None,), {}), ((), {"argument": None})])
    def test_overview(self, capsys, args, kwargs):
        assert printed(capsys, *args, shell=True, **kwargs) == SHELL_OVERVIEW + "\n"

    @pytest.mark.parametrize("obj, expected", [
        (setParam, setParam.__doc__),
        (shell_help, "None"),     # help itself has no docstring
        (VDL.param, ParamConstClass.__doc__),
    ])
    def test_prints_the_docstring_of_an_object(self, capsys, obj, expected):
        assert printed(capsys, obj, shell=True) == expected + "\n"

    @pytest.mark.parametrize("args, kwargs", [((None, None), {}), ((), {"obj": None}),
                                              ((None,), {"argument": None})])
    def test_calling_errors(self, args, kwargs):
        with pytest.raises(TypeError):
            shell_help(*args, **kwargs)


@pytest.mark.parametrize("name", HELP_TEXTS)
def test_quoted_help_texts(capsys, name):
    assert printed(capsys, name) == "\n".join(HELP_TEXTS[name]) + "\n"


def text_of(name):
    return "\n".join(HELP_TEXTS[name]) + "\n"


# paramHelp(argument) -> (printed text, or the exception type and message)
PARAM_HELP_CASES = [
    ("exact name", "Cuts", text_of("Cuts")),
    ("exact name by keyword", {"paramname": "LogFile"}, text_of("LogFile")),
    ("namespace member", VDL.param.BarIterLimit, text_of("BarIterLimit")),
    ("pattern, one match", "BestB*", text_of("BestBdStop")),
    ("pattern, one match, other case", "barIT?rlimit*", text_of("BarIterLimit")),
    ("pattern, several matches", "Cu*",
     "Matching parameters: ['Cutoff', 'Cuts', 'CutAggPasses', 'CutPasses']\n"),
    ("no help text", "DistributedMIPJobs", (VordalError, "No help found for parameter DistributedMIPJobs")),
    ("no help text, pattern", "JobI?", (VordalError, "No help found for parameter JobI?")),
    ("other case", "cuts", (VordalError, "No help found for parameter cuts")),
    ("unknown name", "NoSuchParam", (VordalError, "No help found for parameter NoSuchParam")),
    ("pattern without match", "Zz*", (VordalError, "No help found for parameter Zz*")),
    ("non-text", 42, (TypeError, "can only concatenate str")),
    ("bytes", b"Cuts", (TypeError, "can only concatenate str")),
]


@pytest.mark.parametrize("argument, expected", [case[1:] for case in PARAM_HELP_CASES],
                         ids=[case[0] for case in PARAM_HELP_CASES])
def test_param_help(capsys, argument, expected):
    args, kwargs = ((), argument) if isinstance(argument, dict) else ((argument,), {})
    if isinstance(expected, str):
        assert printed(capsys, *args, **kwargs) == expected
        return
    error, message = expected
    with pytest.raises(error) as info:
        paramHelp(*args, **kwargs)
    assert str(info.value).startswith(message)
    if error is VordalError:
        assert info.value.errno == 0 and str(info.value) == message
    assert capsys.readouterr().out == ""


def test_overview_creates_the_default_environment(capsys, no_default_env):
    assert vordal._defaultenv is None
    assert printed(capsys) == ParamConstClass.__doc__ + "\n"
    assert isinstance(vordal._defaultenv, namespace["Env"])


def test_error_still_creates_the_default_environment(no_default_env):
    with pytest.raises(VordalError):
        paramHelp("NoSuchParam")
    assert vordal._defaultenv is not None


def test_calling_errors():
    with pytest.raises(TypeError):
        paramHelp("Cuts", "Cuts")
    with pytest.raises(TypeError):
        paramHelp(name="Cuts")


def test_docstring_shows_the_calling_forms():
    for example in ('paramHelp()', 'paramHelp("NodeLimit")', 'paramHelp("Heu*")', '"*"', '"?"'):
        assert example in paramHelp.__doc__


@pytest.mark.parametrize("env, name, expected", [
    ("default", b"cuts", (0, b"Cuts", text_of("Cuts")[:-1].encode())),
    ("default", b"JobID", (0, b"JobID", None)),
    ("default", b"NoSuchParam", (VDL.ERROR_UNKNOWN_PARAMETER, None, None)),
    (None, b"Cuts", (VDL.ERROR_INVALID_ARGUMENT, None, None)),
])
def test_library_help_lookup(env, name, expected):
    handle = vordal._getdefaultenv()._cenv if env == "default" else env
    assert vordalpy._bridge.VDLgetparamhelp(handle, name) == expected


def test_help_follows_no_parameter_value(capsys):
    before = printed(capsys, "TimeLimit")
    setParam("TimeLimit", 5)
    try:
        assert printed(capsys, "TimeLimit") == before
    finally:
        setParam("TimeLimit", "default")


def test_texts_cover_exactly_the_overview_parameters(capsys):
    overview = set(re.findall(r"^    (\w+): ", ParamConstClass.__doc__, re.M))
    with_text = set()
    for name in all_parameter_names():
        try:
            printed(capsys, name)
        except VordalError:
            continue
        with_text.add(name)
    assert with_text == overview
    assert len(with_text) == 167 and not with_text & set(WITHOUT_HELP)


def shown_number(text, kind):
    if kind is int:
        assert re.fullmatch(r"-?\d+", text), text
        return int(text)
    value = float(text)
    return value if abs(value) < VDL.INFINITY else float("inf") if value > 0 else float("-inf")


@pytest.mark.parametrize("name", [name for name in vars(ParamConstClass)
                                  if not name.startswith("__") and name not in WITHOUT_HELP])
def test_text_layout_and_values_agree_with_the_library(capsys, name):
    text = printed(capsys, name)
    assert text.endswith("\n  \n")
    kind, _, minimum, maximum, default = getParamInfo(name)[1:]
    type_word = {int: "Integer", float: "Double", str: "String"}[kind]
    head = f"\n  PARAMETER NAME:\n    {name}\n\n  TYPE:\n    {type_word}\n\n  PURPOSE:\n"
    assert text.startswith(head)
    purpose, rest = text[len(head):].split("\n\n  VALUES:\n")
    values, *notes = rest[:-len("\n  \n")].split("\n\n  NOTES:\n")
    for prose in [purpose] + notes:
        for line in prose.split("\n"):
            assert line.startswith("    ") and line[4] != " " and len(line) <= 79, line
    assert bool(notes) == (name in WITH_NOTES)
    if kind is str:
        assert values == f'    Default : "{default}"'
        return
    lines = [re.fullmatch(r"    (\w+) : ( ?)(\S+)", line).groups() for line in values.split("\n")]
    assert [label for label, _, _ in lines] == ["Minimum", "Maximum", "Default"]
    assert [shown_number(number, kind) for _, _, number in lines] == [minimum, maximum, default]
    # Unsigned numbers line up with a negative one shown beside them.
    any_negative = any(number.startswith("-") for _, _, number in lines)
    assert all(pad == (" " if any_negative and not number.startswith("-") else "")
               for _, pad, number in lines)


# Public methods that carry no help text of their own, as their classes are
# described: the dict and list methods of the tuple containers (tuplelist
# explains select, clean and "in"), prefetchAttr of the element handles,
# Env.start and Env.fixTuneParam, and the members of the holder class vordal.
TUPLELIST_WITHOUT_HELP = {"prev", "prevc", "next", "nextc", "append", "extend", "insert", "pop", "remove"}
WITHOUT_METHOD_HELP = {
    "Env": {"start", "fixTuneParam"},
    **{cls: {"prefetchAttr"} for cls in ("Var", "Constr", "QConstr", "SOS", "GenConstr")},
    "tuplelist": TUPLELIST_WITHOUT_HELP,
    "tupledict": None,  # none of its methods
    "vordal": None,
}


def public_methods():
    """(class name, method name, function) of every public method the
    module's classes define themselves, native types included."""
    for cls_name, cls in sorted(namespace.items()):
        if cls_name.startswith("_") or not isinstance(cls, type) or cls.__module__ != "vordalpy":
            continue
        for name, member in vars(cls).items():
            if name.startswith("_") or isinstance(member, (property, type)):
                continue
            function = member.__func__ if isinstance(member, (staticmethod, classmethod)) else member
            if callable(function):
                yield cls_name, name, function


def test_every_public_method_has_sectioned_help_or_none_by_design():
    without, unsectioned, unexpected = [], [], []
    for cls_name, name, function in public_methods():
        exempt = WITHOUT_METHOD_HELP.get(cls_name, set())
        doc = function.__doc__
        if exempt is None or name in exempt:
            if doc is not None:
                unexpected.append(f"{cls_name}.{name}")
        elif not doc:
            without.append(f"{cls_name}.{name}")
        else:
            headings = {line.strip() for line in doc.split("\n")}
            if not {"ROUTINE:", "PURPOSE:"} <= headings:
                unsectioned.append(f"{cls_name}.{name}")
    assert (without, unsectioned, unexpected) == ([], [], [])
    assert len(list(public_methods())) > 200


def test_env_help_describes_the_constructor(capsys):
    text = printed(capsys, vordalpy.Env, shell=True)
    assert text.strip().startswith("Vordal environment object.  Methods on this object are:")
    for line in ('Env(logfilename="", empty=False, params=None)', "logfilename:", "empty:", "params:", "start()",
                 'Type "help(Env.setParam)"'):
        assert line in text

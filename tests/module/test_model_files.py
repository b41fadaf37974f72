"""Models read from and written to files through the module: round trips of
model files, data files read into a model, refused and unreadable files, file
names, and model copies."""
import glob
import json
import os

import pytest

import vordalpy
from files_support import GOOD_LP, GOOD_MPS, RICH_LP
from model_support import add_var
from modelio_support import logged_env, log, read_lp, small  # noqa: F401
from vordalpy import VDL, VordalError

DATA = sorted(glob.glob("/work/shared/data/models/*.mps"))
UNDEFINED = 1e101
INF = float("inf")

SCALARS = ("NumVars", "NumConstrs", "NumSOS", "NumQConstrs", "NumGenConstrs", "NumNZs", "NumQNZs", "NumQCNZs",
           "ModelSense", "ObjCon", "ModelName")
LISTS = ("LB", "UB", "Obj", "VType", "VarName", "Sense", "RHS", "ConstrName", "QCSense", "QCRHS", "QCName",
         "GenConstrType", "GenConstrName")


def describe(model):
    """Counts, model attributes and the attribute lists of every element."""
    return {name: model.getAttr(name) for name in SCALARS + LISTS}


def canonical(model, tmp_path):
    """The model's MPS text: every coefficient, bound and SOS entry, sorted, so
    two models are equal exactly when their texts are."""
    path = tmp_path / "canonical.mps"
    model.write(str(path))
    return path.read_text()


@pytest.fixture
def rich(read_lp):
    return read_lp(RICH_LP, "rich.lp")


# ---- model files -------------------------------------------------------------

def test_read_returns_the_model_of_the_file(rich, logged_env):
    assert isinstance(rich, vordalpy.Model) and rich._uenv is logged_env and logged_env._modcnt == 1
    values = describe(rich)
    assert {k: values[k] for k in SCALARS} == {
        "NumVars": 7, "NumConstrs": 5, "NumSOS": 2, "NumQConstrs": 1, "NumGenConstrs": 4, "NumNZs": 11,
        "NumQNZs": 3, "NumQCNZs": 2, "ModelSense": -1, "ObjCon": 7.25, "ModelName": "rich_model"}
    assert values["VarName"] == ["x", "y", "z", "b", "s", "w", "n"]
    assert values["VType"] == list("CCCBSCN")
    assert values["LB"] == [-5.0, -INF, 1.5, 0.0, 2.0, -INF, 1.0]
    assert values["UB"] == [5.0, INF, 1.5, 1.0, 9.0, 3.0, 20.0]
    assert values["Obj"] == [3.0, -2.5, 0.1, 0.0, 0.0, 0.0, 0.0]
    assert values["Sense"] == list("<>=<<") and values["RHS"] == [10.0, -3.0, 4.0, 2.5, 8.0]
    assert [v.VarName for v in rich.getVars()] == values["VarName"]
    assert [c.ConstrName for c in rich.getConstrs()] == values["ConstrName"]


@pytest.mark.parametrize("suffix", ["mps", "lp", "mps.gz", "lp.gz", "mps.bz2"])
def test_round_trip_keeps_the_model(rich, logged_env, tmp_path, suffix):
    path = str(tmp_path / ("copy." + suffix))
    rich.write(path)
    with vordalpy.read(path, logged_env) as back:
        assert describe(back) == describe(rich)
        assert canonical(back, tmp_path) == canonical(rich, tmp_path)


def test_mps_files_read_by_another_solver(logged_env, tmp_path, run_python):
    """A written MPS file (rows, a range, bounds of every kind, an SOS set)
    read by SCIP through pyscipopt, in a child process (its reader crashed
    on row and bound types indented past column 2), solves to our optimum."""
    m = vordalpy.Model("peer", logged_env)
    x = m.addVar(lb=-2, ub=3, name="x")
    y = m.addVar(vtype=VDL.INTEGER, ub=4, name="y")
    z = m.addVar(lb=-VDL.INFINITY, name="z")
    b = m.addVar(vtype=VDL.BINARY, name="b")
    m.addConstr(x + y + b <= 4.5, name="c")
    m.addConstr(z >= x - 1, name="d")
    m.addRange(x - y, -1, 2, name="rg")
    m.addSOS(VDL.SOS_TYPE1, [x, b], [1, 2])
    m.setObjective(-x - 2 * y + z - b)
    m.optimize()
    path = tmp_path / "peer.mps"
    m.write(str(path))
    program = f"""
import pyscipopt
s = pyscipopt.Model()
s.hideOutput()
s.readProblem({str(path)!r})
s.optimize()
print(s.getStatus(), s.getObjVal())
"""
    status, value = run_python(program).stdout.split()
    assert (status, float(value)) == ("optimal", pytest.approx(m.ObjVal))


@pytest.mark.parametrize("path", DATA, ids=os.path.basename)
def test_shared_instances_read_write_and_read_back(logged_env, tmp_path, path):
    with vordalpy.read(path, logged_env) as original:
        assert original.NumVars > 0
        reference, text = describe(original), canonical(original, tmp_path)
        for suffix in ("mps", "lp"):
            original.write(str(tmp_path / ("m." + suffix)))
            with vordalpy.read(str(tmp_path / ("m." + suffix)), logged_env) as back:
                assert describe(back) == reference
                assert canonical(back, tmp_path) == text


def test_module_read_uses_the_default_environment(no_default_env, tmp_path, capsys):
    (tmp_path / "small.lp").write_text(GOOD_LP)
    for reader in (vordalpy.read, vordalpy.vordal.read):
        with reader(str(tmp_path / "small.lp")) as model:
            default = vordalpy.vordal._getdefaultenv(create=False)
            assert default is not None and model._uenv is default and default._modcnt == 1
            assert model.NumVars == 2


def test_module_read_resolves_wildcards(logged_env, tmp_path, capsys):
    (tmp_path / "only.lp").write_text(GOOD_LP)
    with vordalpy.read(str(tmp_path / "o?ly.*"), logged_env) as model:
        assert model.NumConstrs == 1
    pattern = str(tmp_path / "none*.mps")
    capsys.readouterr()
    with pytest.raises(VordalError) as failure:
        vordalpy.read(pattern, logged_env)
    assert (failure.value.errno, failure.value.message) == (0, "Unable to read model")
    assert capsys.readouterr().out == "No file matching '" + pattern + "' found\n"


@pytest.mark.parametrize("name, text, line", [
    ("truncated.mps", GOOD_MPS[:GOOD_MPS.index("RHS")], 7),
    ("badnumber.mps", GOOD_MPS.replace("c1  3", "c1  3x"), 7),
    ("unknownsection.mps", GOOD_MPS.replace("BOUNDS", "LIMITS"), 10),
    ("missing.mps", None, None),
])
def test_unreadable_model_files(logged_env, tmp_path, capsys, name, text, line):
    path = tmp_path / name
    if text is not None:
        path.write_text(text)
    capsys.readouterr()
    with pytest.raises(VordalError) as failure:
        vordalpy.read(str(path), logged_env)
    assert (failure.value.errno, failure.value.message) == (0, "Unable to read model")
    printed = capsys.readouterr().out
    assert str(path) in printed
    if line is not None:
        assert "line %d:" % line in printed
    assert logged_env._modcnt == 0


# ---- writing -------------------------------------------------------------------

@pytest.mark.parametrize("name, updates", [
    ("m.lp", True), ("m.mps.gz", True), ("m.attr", True), ("m.prm", False)])
def test_write_applies_pending_changes_to_model_and_attribute_files(small, tmp_path, name, updates):
    add_var(small, "late")
    small.write(str(tmp_path / name))
    assert small.NumVars == (3 if updates else 2)
    if name == "m.lp":
        assert "late" in (tmp_path / name).read_text()


@pytest.mark.parametrize("name, errno", [
    ("m.xyz", VDL.ERROR_FILE_WRITE),
    ("nodir/m.lp", VDL.ERROR_FILE_WRITE),
    ("m.mst", VDL.ERROR_DATA_NOT_AVAILABLE),  # no solution to write
])
def test_write_failures_raise_the_library_error(small, tmp_path, name, errno):
    with pytest.raises(VordalError) as failure:
        small.write(str(tmp_path / name))
    assert failure.value.errno == errno and failure.value.message
    assert not (tmp_path / name).exists()


def test_write_takes_text_or_bytes(small, tmp_path):
    small.write(os.fsencode(tmp_path / "b.lp"))
    assert "c1:" in (tmp_path / "b.lp").read_text()
    with pytest.raises(TypeError):
        small.write(5)


# ---- data files read into a model ------------------------------------------------

@pytest.mark.parametrize("name, content, attr, expected, what", [
    ("start.mst", "x 1\ny 2\n", "Start", [1.0, 2.0], "MIP start"),
    ("prio.ord", "x 3\n", "BranchPriority", [3, 0], "branching order"),
    ("hints.hnt", "x 1.5 2\n", "VarHintVal", [1.5, UNDEFINED], None),
    ("values.attr", "Start y 4\n", "Start", [UNDEFINED, 4.0], None),
    ("basis.bas", "NAME small\n XU x c1\nENDATA\n", None, None, "basis"),
    ("both.bas.mst", "x 1\n", "Start", [1.0, UNDEFINED], "MIP start"),  # .mst is tested before .bas
])
def test_read_data_files_into_the_model(small, log, tmp_path, name, content, attr, expected, what):
    path = str(tmp_path / name)
    (tmp_path / name).write_text(content)
    log()
    assert small.read(path) is None
    lines = [line for line in log() if line.startswith("Read ")]
    assert lines == ([] if what is None else ["Read " + what + " from file " + path])
    if attr is not None:
        small.update()
        assert small.getAttr(attr, small.getVars()) == expected


@pytest.mark.parametrize("content, expected", [
    ("C0 1\nC2 3\n", [1.0, 4.0, 3.0]),       # unnamed columns by their generic names
    ("named 1\nC1 2\n", [1.0, 2.0, UNDEFINED]),  # the named column's generic name is not its own
    ("#0 5\nC3 6\n", [5.0, 4.0, UNDEFINED]),  # by index; C3 is past the last column
])
def test_start_file_names_unnamed_columns_as_their_generic_names(env, tmp_path, content, expected):
    model = vordalpy.Model(env=env)
    x = [model.addVar(), model.addVar(), model.addVar()]
    model.update()
    x[1].Start = 4.0
    if content.startswith("named"):
        x[0].VarName = "named"
    model.update()
    (tmp_path / "s.mst").write_text(content)
    model.read(str(tmp_path / "s.mst"))
    model.update()
    assert model.getAttr("Start", x) == expected


def test_read_parameter_file_sets_the_model_only(small, logged_env, log, tmp_path):
    (tmp_path / "settings.prm").write_text("TimeLimit 7\n")
    small.read(str(tmp_path / "settings.prm"))
    assert small.Params.TimeLimit == 7.0
    assert logged_env._getParamInfo("TimeLimit")[2] == INF
    assert "Read parameters from file " + str(tmp_path / "settings.prm") in log()


def test_read_resolves_wildcards(small, log, tmp_path):
    (tmp_path / "first.mst").write_text("y 5\n")
    small.read(str(tmp_path / "f*.mst"))
    small.update()
    assert small.getAttr("Start", small.getVars()) == [UNDEFINED, 5.0]
    log()
    pattern = str(tmp_path / "none?.mst")
    assert small.read(pattern) is None
    assert log() == ["No file matching '" + pattern + "' found"]


@pytest.mark.parametrize("name, text, line", [
    ("truncated.bas", "NAME small\n XU x c1\n", 2),
    ("badnumber.mst", "x 1\ny one\n", 2),
    ("unknownsection.bas", "NAME small\nLIMITS\nENDATA\n", 2),
    ("missing.mst", None, None),
    ("model.lp", GOOD_LP, None),  # model files are read as new models
])
def test_unreadable_files_leave_the_model_unchanged(small, log, tmp_path, name, text, line):
    path = tmp_path / name
    if text is not None:
        path.write_text(text)
    before = describe(small), canonical(small, tmp_path)
    log()
    with pytest.raises(VordalError) as failure:
        small.read(str(path))
    assert failure.value.errno == VDL.ERROR_FILE_READ and str(path) in failure.value.message
    if line is not None:
        assert "line %d:" % line in failure.value.message
    assert not [entry for entry in log() if entry.startswith("Read ")]
    small.update()
    assert (describe(small), canonical(small, tmp_path)) == before
    assert small.getAttr("Start", small.getVars()) == [UNDEFINED, UNDEFINED]


def test_read_needs_a_text_name(small):
    with pytest.raises(TypeError):
        small.read(b"start.mst")


# ---- file names holding a NUL ----------------------------------------------------

@pytest.mark.parametrize("call", [
    lambda m, e, name: m.write(name + ".lp"),
    lambda m, e, name: m.write((name + ".lp").encode()),
    lambda m, e, name: m.write(name + ".prm"),
    lambda m, e, name: m.read(name + ".mst"),
    lambda m, e, name: m.read(name + "*.mst"),
    lambda m, e, name: vordalpy.read(name + ".lp", e),
    lambda m, e, name: vordalpy.read(name + "?.lp", e),
    lambda m, e, name: e.readParams(name + ".prm"),
    lambda m, e, name: e.writeParams(name + ".prm"),
    lambda m, e, name: vordalpy.readParams(name + ".prm"),
    lambda m, e, name: vordalpy.writeParams(name + ".prm"),
    lambda m, e, name: m.setParam("LogFile", name + ".lp"),
    lambda m, e, name: setattr(m.Params, "logfile", name + ".lp"),
    lambda m, e, name: vordalpy.Env(name + ".lp"),
], ids=["write", "write-bytes", "write-prm", "read", "read-wildcard", "module-read", "module-read-wildcard",
        "env-readParams", "env-writeParams", "readParams", "writeParams", "LogFile", "Params.LogFile", "Env"])
def test_file_names_with_nul_are_refused(small, logged_env, tmp_path, no_default_env, call):
    # The part before the NUL names an existing file: cut there, the name
    # would read it or overwrite it.
    for suffix in (".lp", ".prm", ".mst"):
        (tmp_path / ("f" + suffix)).write_text("keep")
    before = sorted(p.name for p in tmp_path.iterdir())
    with pytest.raises(ValueError, match="embedded null character"):
        call(small, logged_env, str(tmp_path / "f") + "\0x")
    assert sorted(p.name for p in tmp_path.iterdir()) == before
    assert all((tmp_path / ("f" + suffix)).read_text() == "keep" for suffix in (".lp", ".prm", ".mst"))
    assert small.Params.TimeLimit == INF and small.Params.LogFile == "" and logged_env._modcnt == 1


@pytest.mark.parametrize("line, name", [
    ("NAME          mymodel  extra words", "mymodel"),
    ("NAME\tmymodel", "mymodel"),
    ("NAME", ""),
])
def test_mps_model_name_is_the_word_on_the_name_line(logged_env, tmp_path, line, name):
    path = tmp_path / "named.mps"
    path.write_text(line + "\n" + GOOD_MPS.split("\n", 1)[1])
    with vordalpy.read(str(path), logged_env) as model:
        assert model.ModelName == name


# ---- names in LP files ---------------------------------------------------------------

def test_lp_files_keep_indexed_names(logged_env, tmp_path, log):
    model = vordalpy.Model("indexed", logged_env)
    x = model.addVars(2, 2, name="x")
    y = model.addVars(["a", "b"], lb=-1.0, name="y[")  # an unclosed bracket of the user's own
    model.addConstrs((x[i, 0] + x[i, 1] >= i + 1 for i in range(2)), name="c")
    model.addQConstr(x[0, 0] * x[1, 1] + y["a"] <= 4, name="q[1]")
    model.setObjective(x[0, 0] * x[0, 0] + y["b"] - x[1, 0])
    model.update()
    path = tmp_path / "indexed.lp"
    model.write(str(path))
    text = path.read_text()
    assert " c[1]: x[1,0] + x[1,1] >= 2" in text and "[ 2 x[0,0] ^ 2 ] / 2" in text
    log()
    with vordalpy.read(str(path), logged_env) as back:
        for kind in ("VarName", "ConstrName"):
            assert back.getAttr(kind) == model.getAttr(kind)
        assert back.getQConstrs()[0].QCName == "q[1]"
        assert canonical(back, tmp_path) == canonical(model, tmp_path)
    assert not any("generic" in line for line in log())
    model.dispose()


def test_names_a_file_cannot_hold_refuse_the_write(logged_env, tmp_path):
    model = vordalpy.Model("odd", logged_env)
    model.addVar(name="fine[1]")
    model.addVar(name="[x]")
    model.update()
    path = tmp_path / "odd.lp"
    with pytest.raises(VordalError) as refusal:
        model.write(str(path))
    assert refusal.value.errno == VDL.ERROR_FILE_WRITE and not path.exists()
    assert refusal.value.message == (f"Unable to write file '{path}': variable 1 is named '[x]', which an LP file "
                                     "cannot hold (a .rlp file is written with generic names)")
    model.write(str(tmp_path / "odd.rlp"))
    with vordalpy.read(str(tmp_path / "odd.rlp"), logged_env) as back:
        assert back.getAttr("VarName") == ["C0", "C1"]
    model.dispose()


@pytest.mark.parametrize("name", ["my model", " padded ", "m\u00fcde \"Modell\""])
def test_a_model_name_with_blanks_reads_back_whole_from_lp_and_refuses_mps(logged_env, tmp_path, name):
    with vordalpy.Model(name, logged_env) as model:
        model.addVar(name="x")
        model.write(str(tmp_path / "m.lp"))
        with vordalpy.read(str(tmp_path / "m.lp"), logged_env) as back:
            assert back.ModelName == name
        with pytest.raises(VordalError, match="the model name '.*' holds a blank, where an MPS file would end it"):
            model.write(str(tmp_path / "m.mps"))


@pytest.mark.parametrize("suffix", [".lp", ".mps"])
def test_sos_weights_of_any_sign_read_back(logged_env, tmp_path, suffix):
    with vordalpy.Model("sos", logged_env) as model:
        x = [model.addVar(ub=1.0, name=f"x{j}") for j in range(3)]
        model.addSOS(VDL.SOS_TYPE1, x, [-2.5, 0.0, -1e-3])
        model.addSOS(VDL.SOS_TYPE2, x[::-1], [-7.0, 1.5, 9e99])
        model.write(str(tmp_path / ("m" + suffix)))
        with vordalpy.read(str(tmp_path / ("m" + suffix)), logged_env) as back:
            sets = [back.getSOS(s) for s in back.getSOSs()]
            assert [(t, [v.index for v in members], w) for t, members, w in sets] == \
                [(1, [0, 1, 2], [-2.5, 0.0, -1e-3]), (2, [2, 1, 0], [-7.0, 1.5, 9e99])]


def test_mps_integer_bounds_read_alike_by_highs(logged_env, tmp_path):
    # HiGHS reads an integer column between markers without a bound line as
    # binary; a general integer [0, inf) once came back as [0, 1].
    highspy = pytest.importorskip("highspy")
    bounds = [(0.0, INF), (2.0, INF), (-INF, INF), (-INF, 5.0), (0.0, 7.0), (-INF, -2.0)]
    with vordalpy.Model("ints", logged_env) as model:
        for lb, ub in bounds:
            model.addVar(lb=lb, ub=ub, vtype=VDL.INTEGER)
        model.write(str(tmp_path / "m.mps"))
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    assert h.readModel(str(tmp_path / "m.mps")) == highspy.HighsStatus.kOk
    lp = h.getLp()
    assert list(zip(lp.col_lower_, lp.col_upper_)) == bounds
    assert set(lp.integrality_) == {highspy.HighsVarType.kInteger}


# Names of 15 bytes and less are kept differently from longer ones; UTF-8
# counts in bytes ("ü" is two, "名" three).
NAMES = ["w", "x" * 15, "y" * 16, "z" * 300, "ü" * 7 + "v", "ü" * 8, "名" * 5, "名" * 100]


@pytest.mark.parametrize("suffix", [".lp", ".mps"])
def test_names_of_every_length_survive_edits_copies_solves_and_files(logged_env, tmp_path, suffix):
    model = vordalpy.Model("names", logged_env)
    xs = [model.addVar(ub=1.0, obj=-1.0, name=n) for n in NAMES]
    rows = [model.addConstr(x <= 0.5, name=n) for x, n in zip(xs, NAMES)]
    model.update()
    assert model.getAttr("VarName") == NAMES and model.getAttr("ConstrName", rows) == NAMES
    # Every name moves to another element: short ones into long ones' places and back.
    renamed = NAMES[1:] + NAMES[:1]
    for x, row, n in zip(xs, rows, renamed):
        x.VarName = n
        row.ConstrName = n
    model.remove([xs[2], rows[3]])
    model.update()
    kept_vars, kept_rows = renamed[:2] + renamed[3:], renamed[:3] + renamed[4:]
    assert model.getAttr("VarName") == kept_vars and model.getAttr("ConstrName") == kept_rows
    assert [model.getVarByName(n) for n in kept_vars] == xs[:2] + xs[3:]
    assert [model.getConstrByName(n) for n in kept_rows] == rows[:3] + rows[4:]
    assert model.getVarByName(renamed[2]) is None and model.getConstrByName(renamed[3]) is None
    model.optimize()
    solution = json.loads(model.getJSONSolution())
    # xs[3] lost its row and rises to its bound.
    values = [0.5, 0.5, 1.0, 0.5, 0.5, 0.5, 0.5]
    assert [(v["VarName"], v["X"]) for v in solution["Vars"]] == list(zip(kept_vars, values))
    assert [c["ConstrName"] for c in solution["Constrs"]] == kept_rows

    copy = model.copy()
    path = tmp_path / ("names" + suffix)
    model.write(str(path))
    model.write(str(tmp_path / "names.mst"))
    with vordalpy.read(str(path), logged_env) as back:
        for other in (copy, back):
            assert other.getAttr("VarName") == kept_vars and other.getAttr("ConstrName") == kept_rows
            assert other.getVarByName("名" * 100).index == kept_vars.index("名" * 100)
        assert canonical(back, tmp_path) == canonical(model, tmp_path)
        back.read(str(tmp_path / "names.mst"))  # values found by name
        back.update()
        assert back.getAttr("Start") == values
    copy.dispose()
    model.dispose()


# ---- copies ------------------------------------------------------------------------

def test_copy_is_an_exact_independent_model(rich, logged_env, tmp_path):
    rich.setParam("TimeLimit", 9)
    copy = rich.copy()
    try:
        assert copy._cmodel is not rich._cmodel and copy._uenv is logged_env and logged_env._modcnt == 2
        assert describe(copy) == describe(rich) and canonical(copy, tmp_path) == canonical(rich, tmp_path)
        assert copy.Params.TimeLimit == 9.0
        reference = describe(rich), canonical(rich, tmp_path)
        copy.ModelName = "other"
        copy.setParam("TimeLimit", 3)
        copy.remove(copy.getVars()[0])
        copy.update()
        assert copy.NumVars == 6 and copy.ModelName == "other"
        assert (describe(rich), canonical(rich, tmp_path)) == reference
        assert rich.Params.TimeLimit == 9.0
        rich.dispose()
        assert logged_env._modcnt == 1 and copy.NumVars == 6
    finally:
        copy.dispose()
    assert logged_env._modcnt == 0


def test_copy_takes_pending_changes_without_updating_the_original(small):
    add_var(small, "late")
    with small.copy() as copy:
        assert copy.NumVars == 3 and copy.getVars()[2].VarName == "late"
        assert small.NumVars == 2
    small.update()
    assert small.NumVars == 3


def test_copy_of_a_disposed_model(small):
    small.dispose()
    with pytest.raises(VordalError) as failure:
        small.copy()
    assert (failure.value.errno, failure.value.message) == (-1, "Failed to create copy")


@pytest.fixture
def modelmap():
    # Solves with a callback leave their keys in the module's model map;
    # other tests check the map as the import leaves it.
    modelmap = vars(vordalpy)["__modelmap"]
    before = dict(modelmap)
    yield
    modelmap.clear()
    modelmap.update(before)


def test_copy_solves_while_the_original_solves(small, modelmap):
    # A copy of a solved model is a model of its own: the callback of the
    # original's next solve can solve and dispose of it.
    small.optimize()
    copy = small.copy()
    seen = []

    def callback(model, where):
        if seen:
            return
        copy.optimize()
        seen.append(copy.Status)
        copy.dispose()

    small.optimize(callback)
    assert seen == [VDL.OPTIMAL] and small.Status == VDL.OPTIMAL

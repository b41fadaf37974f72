"""Seeded random models holding every element kind and every part of an
objective (several objectives with their priorities, weights, tolerances and
names, constants, sense, piecewise-linear terms), with odd names (blanks,
quotes, non-ASCII, long, words the formats use themselves), written in every
model format and read back: the model read back holds what the written one
held, or the write is refused with VordalError naming the element whose name
the format cannot hold, and writes no file.  Attribute files of such models
carry their values (starts, hints, branch priorities, ...) back onto the same
model."""
import random

import pytest

import vordalpy as vp
from vordalpy import VDL, VordalError

INF = VDL.INFINITY

# Names every format keeps.
GOOD_NAMES = ["x", "y'q", 'say"hi"', "\u00fcn\u00ef", "\u540d\u5b57", "w" * 300, "a.b", "x[1,2]", "_t",
              "\u03a9~!", "2x", "e", "RHS", "BND", "OBJ", "MARKER", "S1", "#5", "a'b'c", "\u00dc" * 40, "free_",
              "R1x", "s0"]
# Names the formats use themselves, or cannot hold: for variables and for
# rows, the formats that cannot hold them.
ODD_NAMES = {
    True: {"a b": {"mps", "lp"}, "tab\there": {"mps", "lp"}, "x+y": {"lp"}, "inf": {"lp"}, "c:d": {"lp"},
           "3.5": {"lp"}, "*star": {"mps", "lp"}, "'MARKER'": set(), "BND": set(), "RHS": set()},
    False: {"c d": {"mps", "lp"}, "'MARKER'": {"mps"}, "3.5": set(), "inf": set(), "[r]": {"lp"}},
}
MODEL_NAMES = {"m": set(), "my model": {"mps"}, "\u00fcn\u00ef-mod\u00e8le": set(), "": set()}
# Objective names, and the formats that cannot hold them (an MPS file keeps
# any text, an LP file a word that labels the objective).
OBJECTIVE_NAMES = {"": set(), "cost": set(), "\u540d\u5b57": set(), "3.5": set(), "Priority": set(), "'MARKER'": set(),
                   "inf": set(), "a b": {"lp"}, "x+y": {"lp"}, "tab\there": {"lp"}, "[r]": {"lp"},
                   "line\nbreak": {"lp"}, "pad ": {"lp"}, "back\\slash": {"lp"}}

SUFFIXES = ["mps", "lp", "mps.gz", "lp.bz2", "rew", "rlp"]


def file_format(suffix):
    """(format, generic names) of a file suffix."""
    base = suffix.split(".")[0]
    return {"mps": ("mps", False), "lp": ("lp", False), "rew": ("mps", True), "rlp": ("lp", True)}[base]


class RandomModel:
    """A model of every element kind, built from one seed, with the names
    whose trouble for each format is known."""

    def __init__(self, env, seed):
        self.rng = rng = random.Random(seed)
        self.model_name = rng.choice(list(MODEL_NAMES))
        self.bad = set()  # formats that cannot hold an element name of this model
        self.m = m = vp.Model(self.model_name, env)
        self.used = {True: set(), False: set()}  # names of variables, of rows of every kind
        self.trouble = rng.random() < 0.4  # a model that may hold names some formats cannot keep
        n = rng.randint(6, 9)
        self.x = [m.addVar(**self.bounds(), obj=rng.choice([0.0, 1.0, -2.5]), name=self.name(var=True))
                  for _ in range(n)]
        self.b = [m.addVar(vtype=VDL.BINARY, name=self.name(var=True)) for _ in range(3)]
        m.update()
        self.linear()
        self.quadratic()
        self.sos()
        self.general()
        self.objective()
        m.update()

    def name(self, var=False):
        rng = self.rng
        roll = rng.random()
        if roll < 0.15:
            return ""
        used = self.used[var]
        if self.trouble and roll < 0.2:
            odd = rng.choice(list(ODD_NAMES[var]))
            self.bad |= ODD_NAMES[var][odd] | ({"mps", "lp"} if odd in used else set())
            used.add(odd)
            return odd
        if self.trouble and roll < 0.23 and used:
            self.bad |= {"mps", "lp"}  # a name two elements share
            return rng.choice(sorted(used))
        name = rng.choice(GOOD_NAMES) + rng.choice(["", str(rng.randrange(1000))])
        while name in used:
            name += "_"
        used.add(name)
        return name

    def bounds(self):
        rng = self.rng
        vtype = rng.choice("CCCIBSN")
        lb = rng.choice([0.0, -3.0, -INF, 1.5, -0.1, -1e30])
        ub = rng.choice([INF, 4.0, 10.0, 2 / 3, 1e30])
        if vtype == "B":
            lb, ub = rng.choice([(0.0, 1.0), (0.0, 0.0), (-1.0, 1.0)])
        if vtype in "SN":
            lb, ub = max(lb, 0.0), rng.choice([4.0, 10.0])
        return {"lb": lb, "ub": max(lb, ub), "vtype": vtype}

    def expr(self, count):
        rng = self.rng
        coefficients = [1.0, -1.0, 2.5, -0.125, 0.1, 1 / 3, 1e-300, 9.9e99, -7e5]
        return vp.quicksum(rng.choice(coefficients) * v for v in rng.sample(self.x, count))

    def linear(self):
        rng, m = self.rng, self.m
        for _ in range(rng.randint(2, 5)):
            sense = rng.choice("<>=")
            lhs = self.expr(rng.randint(0, 4))
            m.addLConstr(lhs, sense, rng.choice([0.0, 3.0, -1.5, 1e6]), name=self.name())
        m.addRange(self.expr(2), -1.0, 5.5, name=self.name())
        m.addRange(self.expr(2), -INF, 2.0, name=self.name())

    def quadratic(self):
        rng, m = self.rng, self.m
        for _ in range(rng.randint(1, 2)):
            a, c = rng.sample(self.x, 2)
            q = rng.choice([1.0, -2.0, 0.5]) * a * c + rng.choice([3.0, 1.0]) * c * c + self.expr(2)
            m.addQConstr(q, rng.choice("<>"), rng.choice([4.0, -2.0]), name=self.name())

    def sos(self):
        rng, m = self.rng, self.m
        for kind in (VDL.SOS_TYPE1, VDL.SOS_TYPE2):
            members = rng.sample(self.x, 3)
            weights = rng.sample([-3.5, -1.0, 0.0, 2.0, 7.25, 1e6], 3)
            m.addSOS(kind, members, weights)

    def general(self):
        rng, m = self.rng, self.m
        x, b = self.x, self.b
        n = self.name
        options = lambda: rng.choice(["", "FuncPieces=8", "FuncPieces=-1 FuncPieceError=0.01"])  # noqa: E731
        m.addGenConstrMax(x[0], x[1:3], constant=rng.choice([None, -1.5]), name=n())
        m.addGenConstrMin(x[1], [x[2], x[3]], constant=2.0, name=n())
        m.addGenConstrAbs(x[2], x[3], name=n())
        m.addGenConstrAnd(b[0], b[1:], name=n())
        m.addGenConstrOr(b[1], [b[0], b[2]], name=n())
        m.addGenConstrNorm(x[3], x[4:6], rng.choice([0.0, 1.0, 2.0, INF]), name=n())
        m.addGenConstrIndicator(b[2], rng.choice([True, False]), self.expr(2), rng.choice("<>="), 1.5, name=n())
        m.addGenConstrPWL(x[4], x[5], [-1.0, 0.0, 0.0, 2.0], [3.0, 1.0, 2.0, -0.5], name=n())
        m.addGenConstrPoly(x[5], x[0], [1.0, 0.0, -2.5, 0.125], name=n(), options=options())
        for adder in (m.addGenConstrExp, m.addGenConstrLog, m.addGenConstrLogistic, m.addGenConstrSin,
                      m.addGenConstrCos, m.addGenConstrTan):
            if rng.random() < 0.5:
                adder(x[rng.randrange(6)], x[rng.randrange(6)], name=n(), options=options())
        m.addGenConstrExpA(x[0], x[1], 2.5, name=n(), options=options())
        m.addGenConstrLogA(x[1], x[2], 10.0, name=n())
        m.addGenConstrPow(x[2], x[3], rng.choice([2.0, 0.5, -1.0]), name=n(), options=options())

    def objective(self):
        rng, m = self.rng, self.m
        a, c = rng.sample(self.x, 2)
        quadratic = rng.choice([0.0, 1.5]) * a * a - 2.0 * a * c if rng.random() < 0.7 else 0.0
        m.setObjective(self.expr(3) + quadratic + rng.choice([0.0, 4.25]), rng.choice([VDL.MINIMIZE, VDL.MAXIMIZE]))
        # Further objectives (from 1 on, so that objective 0 keeps its
        # quadratic terms), or settings of objective 0 alone.
        for k in rng.choice([[], [], [0], [1], [1, 2, 3], [0, 1, 2]]):
            odd = self.trouble and rng.random() < 0.3
            name = rng.choice([n for n, bad in OBJECTIVE_NAMES.items() if bool(bad) == odd])
            self.bad |= OBJECTIVE_NAMES[name]
            m.setObjectiveN(self.expr(rng.randint(0, 3)) + rng.choice([0.0, -2.5, 1e6]), k,
                            priority=rng.randint(-3, 5), weight=rng.choice([1.0, -1.0, 0.5, 2.5e-3, 1e6]),
                            abstol=rng.choice([0.0, 1e-6, 0.1, 10.0]), reltol=rng.choice([0.0, 1e-4, 0.5]), name=name)
        for var in rng.sample(self.x, rng.choice([0, 0, 1, 3])):
            count = rng.randint(2, 5)
            xs = sorted(rng.choice([-3.5, -1.0, 0.0, 0.5, 2.0, 1e6, 1 / 3]) for _ in range(count))
            m.setPWLObj(var, xs, [rng.choice([-2.0, 0.0, 1.25, 7e5, 1 / 3]) for _ in range(count)])

    def refused_by(self, suffix):
        fmt, generic = file_format(suffix)
        return fmt in MODEL_NAMES[self.model_name] or (not generic and fmt in self.bad)


def terms(le):
    """The terms of a LinExpr as {variable index: coefficient}, merged."""
    out = {}
    for k in range(le.size()):
        j = le.getVar(k).index
        out[j] = out.get(j, 0.0) + le.getCoeff(k)
    return {j: c for j, c in out.items() if c != 0.0}


def quad_terms(qe):
    out = {}
    for k in range(qe.size()):
        pair = tuple(sorted((qe.getVar1(k).index, qe.getVar2(k).index)))
        out[pair] = out.get(pair, 0.0) + qe.getCoeff(k)
    return {p: c for p, c in out.items() if c != 0.0}


READERS = {getattr(VDL, "GENCONSTR_" + kind.upper()): "getGenConstr" + kind
           for kind in ("Max", "Min", "Abs", "And", "Or", "Norm", "Indicator", "PWL", "Poly", "Exp", "ExpA", "Log",
                        "LogA", "Pow", "Sin", "Cos", "Tan", "Logistic")}


def plain(value):
    """Reader results with Var handles as indices and expressions as terms."""
    if isinstance(value, vp.Var):
        return value.index
    if isinstance(value, vp.LinExpr):
        return terms(value), value.getConstant()
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    return value


def view(m, names):
    """What the model holds, read through the public API; element names only
    when `names`."""
    variables, constrs, qconstrs = m.getVars(), m.getConstrs(), m.getQConstrs()
    objective = m.getObjective()
    linear = objective.getLinExpr() if isinstance(objective, vp.QuadExpr) else objective
    out = {
        "sense": m.ModelSense, "objcon": m.ObjCon,
        "vars": list(zip(*(m.getAttr(a, variables) for a in ("LB", "UB", "VType", "Obj")))),
        "objective": (terms(linear), quad_terms(objective) if isinstance(objective, vp.QuadExpr) else {}),
        "rows": [(c.Sense, c.RHS, terms(m.getRow(c))) for c in constrs],
        "qrows": [(q.QCSense, q.QCRHS, terms(m.getQCRow(q).getLinExpr()), quad_terms(m.getQCRow(q)))
                  for q in qconstrs],
        "sos": [plain(m.getSOS(s)) for s in m.getSOSs()],
        "general": [(g.GenConstrType, plain(getattr(m, READERS[g.GenConstrType])(g))) for g in m.getGenConstrs()],
    }
    out["objectives"] = [objective_view(m, k, names) for k in range(m.NumObj)]
    out["pwl"] = [m.getPWLObj(v) for v in variables]
    if names:
        out["names"] = (m.ModelName, m.getAttr("VarName", variables), m.getAttr("ConstrName", constrs),
                        m.getAttr("QCName", qconstrs), [g.GenConstrName for g in m.getGenConstrs()])
    return out


def objective_view(m, k, names):
    """Objective k's settings, constant and coefficients (and name)."""
    m.params.ObjNumber = k
    try:
        held = (m.ObjNPriority, m.ObjNWeight, m.ObjNAbsTol, m.ObjNRelTol, m.ObjNCon, m.getAttr("ObjN", m.getVars()))
        return held + ((m.ObjNName,) if names else ())
    finally:
        m.params.ObjNumber = 0


def canonical(m, tmp_path, tag):
    """The model as an MPS file with generic names lists it, every entry
    sorted: ranges and function options included, names aside."""
    m.ModelName = "canonical"
    path = tmp_path / f"canonical_{tag}.rew"
    m.write(str(path))
    return path.read_text()


@pytest.fixture
def env():
    e = vp.Env(params={"OutputFlag": 0})
    yield e
    e.dispose()


@pytest.mark.parametrize("suffix", SUFFIXES)
@pytest.mark.parametrize("seed", range(24))
def test_random_models_read_back_as_written(env, tmp_path, seed, suffix):
    built = RandomModel(env, seed)
    model = built.m
    path = tmp_path / f"model.{suffix}"
    try:
        if built.refused_by(suffix):
            with pytest.raises(VordalError) as refusal:
                model.write(str(path))
            assert refusal.value.errno == VDL.ERROR_FILE_WRITE and not path.exists()
            assert refusal.value.message.startswith(f"Unable to write file '{path}': ")
            assert " named '" in refusal.value.message or "the model name" in refusal.value.message
            return
        model.write(str(path))
        generic = file_format(suffix)[1]
        with vp.read(str(path), env) as back:
            assert view(back, not generic) == view(model, not generic)
            assert canonical(back, tmp_path, "back") == canonical(model, tmp_path, "model")
    finally:
        model.dispose()



# Attributes the attribute files carry: (attribute, element list, values to draw from).
STORED = [
    ("Start", "vars", [0.0, -2.5, 1e6, 1 / 3]), ("VarHintVal", "vars", [1.0, -0.1]), ("VarHintPri", "vars", [3, -2]),
    ("BranchPriority", "vars", [5, -1]), ("PStart", "vars", [2.0]),
    ("VTag", "vars", ["t", " lead", "a\\b\nc", "\u540d"]),
    ("DStart", "constrs", [1.5]), ("Lazy", "constrs", [1, 2, -1]), ("CTag", "constrs", ["row tag", "x\r"]),
    ("QCTag", "qconstrs", ["q"]), ("IISSOSForce", "sos", [0, 1]), ("FuncPieces", "genconstrs", [4, 12]),
]
ATTRIBUTE_SUFFIXES = {"attr": [a for a, _, _ in STORED], "attr.gz": [a for a, _, _ in STORED],
                      "hnt": ["VarHintVal", "VarHintPri"], "ord": ["BranchPriority"]}


def elements(m, kind):
    return {"vars": m.getVars, "constrs": m.getConstrs, "qconstrs": m.getQConstrs, "sos": m.getSOSs,
            "genconstrs": m.getGenConstrs}[kind]()


@pytest.mark.parametrize("suffix", list(ATTRIBUTE_SUFFIXES))
@pytest.mark.parametrize("seed", range(12))
def test_random_attribute_values_read_back_onto_the_same_model(env, tmp_path, seed, suffix):
    source, target = RandomModel(env, seed).m, RandomModel(env, seed).m
    try:
        rng = random.Random(seed)
        hinted = set()
        for attr, kind, values in STORED:
            for e in elements(source, kind):
                # A hint file lists the priorities of hinted variables only.
                if rng.random() < 0.6 and (attr != "VarHintPri" or e.index in hinted):
                    source.setAttr(attr, [e], [rng.choice(values)])
                    hinted |= {e.index} if attr == "VarHintVal" else set()
        source.update()
        path = tmp_path / f"values.{suffix}"
        source.write(str(path))
        target.read(str(path))
        target.update()
        for attr, kind, _ in STORED:
            if attr in ATTRIBUTE_SUFFIXES[suffix]:
                assert target.getAttr(attr, elements(target, kind)) == source.getAttr(attr, elements(source, kind))
    finally:
        source.dispose()
        target.dispose()


@pytest.mark.parametrize("suffix", SUFFIXES)
def test_several_objectives_read_back_solve_as_written(env, tmp_path, suffix):
    # Priorities order the objectives, weights blend those of one priority
    # and the piecewise-linear term counts in objective 0: a reader that
    # dropped any of them would solve to other values.
    m = vp.Model("levels", env)
    x = m.addVar(ub=4.0, name="x")
    y = m.addVar(ub=4.0, name="y")
    z = m.addVar(ub=2.0, name="z")
    m.addConstr(x + y + z <= 6.0, name="cap")
    m.ModelSense = VDL.MAXIMIZE
    m.setObjectiveN(x + y, 0, priority=2, name="volume")
    m.setObjectiveN(y, 1, priority=1, weight=2.0, name="second")
    m.setObjectiveN(-z + 1.0, 2, priority=1, weight=0.5, name="third")
    m.setPWLObj(z, [0.0, 1.0, 2.0], [0.0, 3.0, 3.5])
    m.update()
    path = tmp_path / f"levels.{suffix}"
    m.write(str(path))
    with vp.read(str(path), env) as back:
        for model in (m, back):
            model.optimize()
        assert back.Status == m.Status == VDL.OPTIMAL and back.NumObj == 3
        assert back.getAttr("X", back.getVars()) == pytest.approx(m.getAttr("X", m.getVars()))
        for k in range(3):
            m.params.ObjNumber = back.params.ObjNumber = k
            assert back.ObjNVal == pytest.approx(m.ObjNVal)
    m.dispose()


@pytest.mark.parametrize("name, refused", [(n, "lp" in bad) for n, bad in OBJECTIVE_NAMES.items()])
def test_objective_names_an_lp_file_cannot_hold_refuse_the_write(env, tmp_path, name, refused):
    with vp.Model("named", env) as m:
        x = m.addVar(name="x")
        m.setObjectiveN(2 * x + 1, 1, name=name)
        m.update()
        for suffix in ("lp", "mps"):
            path = tmp_path / f"named.{suffix}"
            if suffix == "lp" and refused:
                with pytest.raises(VordalError, match="objective 1 is named") as refusal:
                    m.write(str(path))
                assert refusal.value.errno == VDL.ERROR_FILE_WRITE and not path.exists()
                continue
            m.write(str(path))
            with vp.read(str(path), env) as back:
                back.params.ObjNumber = 1
                assert (back.NumObj, back.ObjNName, back.ObjNCon) == (2, name, 1.0)

"""Mutants of model files for the bounded fuzz test of the readers: the
shared models and one record of every general-constraint kind, changed by
seeded line and word edits.  `check(path)` reads one file and, when it is
accepted, queries, solves, writes and re-reads the model; any failure other
than a VordalError is a fault."""
import random

import vordalpy
from files_support import GOOD_LP, GOOD_MPS, RICH_LP
from vordalpy import VDL

GENCONS_MPS = """NAME kinds
ROWS
 N  obj
 L  r
COLUMNS
    x  obj  1  r  1
    y  r  1
    z  r  1
    b  r  1
    e  r  1
RHS
    RHS  r  8
BOUNDS
 LO BND x -4
 UP BND x 4
 LO BND y -3
 UP BND y 3
 UP BND z 5
 BV BND b
 BV BND e
INDICATORS
 IF r b 1
GENCONS
 MAX mx
    RES z
    VAR x
    VAR y
    PARAM 1
 MIN mn
    RES z
    VAR y
    PARAM 3
 ABS ab
    RES z
    VAR x
 AND an
    RES b
    VAR e
 OR o
    RES e
    VAR b
 NORM nm
    RES z
    VAR x
    VAR y
    PARAM 1
 INDICATOR ind
    RES e
    VAR x
    VAR y
    COEF 1
    COEF -2
    PARAM 1
    PARAM 0
    SENSE <
 PWL pw
    RES y
    VAR x
    PARAM 0
    PARAM 1
    PARAM 0
    PARAM 2
 POLY po
    RES y
    VAR x
    PARAM 1
    PARAM 0
ENDATA
"""

GENCONS_LP = r"""Minimize
 obj: x + y
Subject To
 r: x + y + z <= 8
 i0: b = 0 -> x - y >= -2
Bounds
 -4 <= x <= 4
 -3 <= y <= 3
 z <= 5
Binaries
 b e
General Constraints
 mx: MAX | z | x y | | 1 | |
 ab: ABS | z | x | | | |
 an: AND | b | e | | | |
 nm: NORM | z | x y | | 2 | |
 ind: INDICATOR | e | x y | 1 -2 | 1 0 | < |
 ex: EXP | y | x | | | | FuncPieces=4
End
"""

# Several objectives and piecewise-linear objective terms.
OBJECTIVES_LP = r"""\ Model: levels
Maximize multi-objectives
 volume: Priority=2 Weight=1 AbsTol=1e-06 RelTol=0
   x + y + 1
 Priority=1 Weight=2 AbsTol=0 RelTol=0.5
   y - 3
 third: Priority=1 Weight=-0.5 AbsTol=0.1 RelTol=0
   - z
PWLObj
 z: 0 0 1 3 1 4 2 3.5
 x: -1 2 4 0
Subject To
 cap: x + y + z <= 6
Bounds
 -1 <= x <= 4
 y <= 4
 z <= 2
End
"""

OBJECTIVES_MPS = """NAME levels
OBJSENSE
    MAX
ROWS
 N  OBJ
 N  OBJ1
 N  free
 N  OBJ2
 L  cap
OBJECTIVES
    OBJ 2 1 1e-06 0 volume
    OBJ1 1 2 0 0.5
    OBJ2 1 -0.5 0.1 0 a \\\\ b
COLUMNS
    x  OBJ  1  cap  1
    x  OBJ1  4  free  1
    y  OBJ  1  cap  1
    y  OBJ2  -1
    z  cap  1
RHS
    RHS  cap  6  OBJ1  3
BOUNDS
 UP BND x 4
 UP BND y 4
 UP BND z 2
PWLOBJ
    z 0 0
    z 1 3
    z 2 3.5
    y -1 1
    y 5 0
ENDATA
"""

BASES = [("mps", GOOD_MPS), ("lp", GOOD_LP), ("lp", RICH_LP), ("mps", GENCONS_MPS), ("lp", GENCONS_LP),
         ("lp", OBJECTIVES_LP), ("mps", OBJECTIVES_MPS)]
ODD_WORDS = ["0", "-1", "2.5", "1e400", "-inf", "nan", "1e30", "x", "RES", "VAR", "PARAM", "COEF", "SENSE", "<",
             "=", "|", ":", "MAX", "ABS", "INDICATOR", "NORM", "IF", "'MARKER'", "\u00e9", "", "ENDATA",
             "Priority=1", "Weight=-2", "AbsTol=-1", "OBJECTIVES", "PWLOBJ", "PWLObj", "OBJ1"]


def mutate(rng, text):
    """Mostly one line deleted, doubled or moved (a record loses or gains a
    field and often stays readable), sometimes a word replaced or the text
    cut short."""
    lines = text.split("\n")
    for _ in range(1 if rng.random() < 0.7 else 2):
        op = rng.choices(["delete", "double", "swap", "odd word", "other word"], [3, 3, 1, 2, 1])[0]
        i = rng.randrange(len(lines))
        if op == "delete" and len(lines) > 1:
            del lines[i]
        elif op == "double":
            lines.insert(i, lines[i])
        elif op == "swap" and i + 1 < len(lines):
            lines[i], lines[i + 1] = lines[i + 1], lines[i]
        elif op in ("odd word", "other word"):
            words = lines[i].split(" ")
            k = rng.randrange(len(words))
            words[k] = rng.choice(ODD_WORDS) if op == "odd word" else rng.choice(text.split())
            lines[i] = " ".join(words)
    if rng.random() < 0.05:
        return "\n".join(lines)[: rng.randrange(len(text))]
    return "\n".join(lines)


def mutants(seed, count):
    """(suffix, text) of `count` mutants, the same for every run."""
    rng = random.Random(seed)
    return [(suffix, mutate(rng, base)) for suffix, base in (rng.choice(BASES) for _ in range(count))]


QUERIES = {
    VDL.GENCONSTR_MAX: "getGenConstrMax", VDL.GENCONSTR_MIN: "getGenConstrMin", VDL.GENCONSTR_ABS: "getGenConstrAbs",
    VDL.GENCONSTR_AND: "getGenConstrAnd", VDL.GENCONSTR_OR: "getGenConstrOr", VDL.GENCONSTR_NORM: "getGenConstrNorm",
    VDL.GENCONSTR_INDICATOR: "getGenConstrIndicator", VDL.GENCONSTR_PWL: "getGenConstrPWL",
    VDL.GENCONSTR_POLY: "getGenConstrPoly",
}


def exercise(model, tmp):
    model.Params.OutputFlag = 0
    model.Params.TimeLimit = 2
    for g in model.getGenConstrs():
        query = QUERIES.get(g.GenConstrType)
        if query:
            try:
                getattr(model, query)(g)
            except vordalpy.VordalError:
                pass
    for solve in (model.optimize, lambda: model.copy().optimize(), lambda: model.feasRelaxS(0, False, True, False)):
        try:
            solve()
        except vordalpy.VordalError:
            pass
    for suffix in ("mps", "lp"):
        path = f"{tmp}/back.{suffix}"
        try:
            model.write(path)
        except vordalpy.VordalError as refusal:
            # A name the format cannot hold (rows named alike in an LP file)
            # is refused before anything is written.
            assert refusal.errno == VDL.ERROR_FILE_WRITE
            continue
        vordalpy.read(path).dispose()  # what the library writes reads back


def check(path, tmp):
    try:
        model = vordalpy.read(path)
    except vordalpy.VordalError:
        return
    try:
        exercise(model, tmp)
    finally:
        model.dispose()

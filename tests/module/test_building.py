"""Model building across the adders: the indices new handles carry under
both update modes and after the update, and length checks that hold under
python -O."""
import os
import subprocess
import sys
import textwrap

from vordalpy import LinExpr, QuadExpr
from building_support import INF, add_constr, env, handles, update_mode, x  # noqa: F401


def test_update_mode_index_table(model, x, update_mode):
    var = model.addVar()
    family = model.addVars(2)
    lconstr = model.addLConstr(x[0], "<", 1.0)
    ranged = add_constr(model, x[1], "<", 1.0, 2.0, "")
    quad = QuadExpr(LinExpr())
    quad.addTerms(1.0, x[0], x[0])
    qconstr = add_constr(model, quad, "<", -INF, 1.0, "")

    def indices():
        return ([var.index, family[0].index, family[1].index], [lconstr.index, ranged.index], qconstr._qconstrno)

    # (before the update, after it); under update mode 1 the range row gets
    # a range variable, appended after the pending user variables.
    table = {
        0: (([-1, -1, -1], [-1, -1], -1), ([4, 5, 6], [0, 1], 0), 7),
        1: (([4, 5, 6], [0, 1], -1), ([4, 5, 6], [0, 1], 0), 8),
    }
    before, after, numvars = table[update_mode]
    assert indices() == before
    model.update()
    assert indices() == after
    assert model.NumVars == len(handles(model, "vars")) == numvars
    assert [v.index for v in handles(model, "vars")] == list(range(numvars))


def test_length_checks_hold_under_optimisation(tmp_path):
    code = textwrap.dedent("""
        import vordalpy
        env = vordalpy.Env(params={"OutputFlag": 0})
        m = vordalpy.Model("m", env)
        for kwargs in ({"lb": [1.0, 2.0, 3.0]}, {"vtype": ["C"]}, {"name": ["a", "b", "c"]}):
            try:
                m.addVars(2, **kwargs)
            except AssertionError:
                pass
            else:
                raise SystemExit("accepted " + repr(kwargs))
        m.update()
        assert m.NumVars == 0
        print("checked")
    """)
    proc = subprocess.run([sys.executable, "-O", "-c", code], capture_output=True, text=True, cwd=tmp_path,
                          timeout=120, env={**os.environ, "PYTHONDONTWRITEBYTECODE": "1"})
    assert proc.returncode == 0 and proc.stdout.strip() == "checked", proc.stderr


"""Models for the solving tests, made and solved through `Model`: small
hand-solved models read from LP text, and a hard MIP for stopping a solve."""
import pathlib

import pytest

import vordalpy
from solve_support import build
from solve_support import market_split

bridge = vordalpy._bridge
VDL = vordalpy.VDL
MODELS = pathlib.Path("/work/shared/data/models")

# max 3x + 5y: x = 2, y = 6, objective 36; duals 0, 1.5, 1; slacks 2, 0, 0.
LP = """Maximize
 obj: 3 x + 5 y
Subject To
 c1: x <= 4
 c2: 2 y <= 12
 c3: 3 x + 2 y <= 18
End
"""

# max 5x + 4y over integers: the relaxation's (3, 1.5) rounds to (4, 0), 20.
MILP = """Maximize
 obj: 5 x + 4 y
Subject To
 c1: 6 x + 4 y <= 24
 c2: x + 2 y <= 6
General
 x y
End
"""

# min (x - 1)^2 + (y - 2)^2 - 5 on x + y <= 2: the projection (0.5, 1.5),
# objective -4.5, multiplier 1.
QP = """Minimize
 obj: - 2 x - 4 y + [ 2 x ^ 2 + 2 y ^ 2 ] / 2
Subject To
 c1: x + y <= 2
End
"""

NONCONVEX = """Minimize
 obj: [ 2 x * y ] / 2
Subject To
 c1: x + y <= 2
End
"""

# lo and hi contradict each other; other and the bounds play no part.
INFEASIBLE = """Minimize
 obj: x + y
Subject To
 lo: x + y >= 5
 hi: x + y <= 3
 other: x - y <= 10
End
"""

UNBOUNDED = """Maximize
 obj: x
Subject To
 c1: x - y <= 1
End
"""

# 3 binaries, max 5a + 4b + 3c: a = b = 1, objective 9.
KNAPSACK = """Maximize
 obj: 5 a + 4 b + 3 c
Subject To
 c1: 2 a + 3 b + c <= 5
 c2: 4 a + b + 2 c <= 11
 c3: 3 a + 4 b + 2 c <= 8
Binary
 a b c
End
"""


class Maker:
    """Makes models on one environment and disposes of them at the end."""

    def __init__(self, env, directory):
        self.env, self.directory, self.made = env, directory, []

    def adopt(self, cmodel):
        self.made.append(vordalpy.Model(cmodel=cmodel))
        return self.made[-1]

    def read(self, path):
        code, cmodel = bridge.VDLreadmodel(self.env._cenv, str(path).encode())
        assert code == 0, bridge.VDLgeterrormsg(self.env._cenv)
        return self.adopt(cmodel)

    def lp(self, text):
        path = self.directory / f"model{len(self.made)}.lp"
        path.write_text(text)
        return self.read(path)

    def refused(self, nonconvex=0):
        """The non-convex model under a NonConvex setting that refuses it."""
        model = self.lp(NONCONVEX)
        model.Params.NonConvex = nonconvex
        return model

    def hard(self):
        """A market-split MIP that runs for minutes; a time limit guards it."""
        model = market_split(lambda *args, **kw: self.adopt(build(self.env._cenv, *args, **kw)), 4)
        model.Params.TimeLimit = 60.0
        return model

    def dispose(self):
        for model in self.made:
            if model._cmodel is not None:
                model.dispose()


@pytest.fixture
def make(env, tmp_path):
    # Solves with a callback leave their keys in the module's model map for
    # good; other tests check the map as the import leaves it.
    modelmap = vars(vordalpy)["__modelmap"]
    before = dict(modelmap)
    maker = Maker(env, tmp_path)
    yield maker
    maker.dispose()
    modelmap.clear()
    modelmap.update(before)


def raises(errno, fn, *args):
    """The message of the VordalError that fn(*args) raises with errno."""
    with pytest.raises(vordalpy.VordalError) as info:
        fn(*args)
    assert info.value.errno == errno, info.value.message
    return info.value.message

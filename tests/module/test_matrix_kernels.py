"""The element kernels behind MLinExpr and MQuadExpr, called directly with
arrays the blocks would never pass: they refuse them and change nothing."""
import numpy as np
import pytest

import vordalpy as vp
from vordalpy import LinExpr

_bridge = vp._bridge


@pytest.fixture
def xy(model):
    return model.addVar(name="x"), model.addVar(name="y")


def objects(*items):
    out = np.empty(len(items), dtype=object)
    out[:] = list(items)
    return out


def test_linexprterms_refuses_an_indptr_out_of_order(xy):
    x, y = xy
    items = objects(LinExpr([1.0, 2.0], [x, y]), LinExpr())
    # Element 0 claims positions 0..1 of arrays that hold no term at all.
    indptr = np.array([0, 2, 0], dtype=np.int64)
    with pytest.raises(ValueError, match="indptr"):
        _bridge.linexprterms(items, indptr, np.empty(0), np.empty(0, dtype=object), np.empty(2))


@pytest.mark.parametrize(
    "call",
    [
        lambda items: _bridge.linexprsscale(items, np.array([3.0, 3.0])),
        lambda items: _bridge.linexprseach(items, None, "clear"),
    ],
    ids=["scale", "clear"],
)
def test_linexpr_kernels_check_every_element_before_changing_one(xy, call):
    x, _ = xy
    first = LinExpr(2.0, x) + 1.0
    with pytest.raises(TypeError, match="expected a LinExpr, got str"):
        call(objects(first, "not an expression"))
    assert (first.size(), first.getCoeff(0), first.getConstant()) == (1, 2.0, 1.0)


def test_buffer_errors_other_than_refusals_pass_through(run_python):
    # An allocation that fails while NumPy exports the array is a MemoryError,
    # not a complaint about the array's layout; a layout refused stays one.
    pytest.importorskip("_testcapi")
    proc = run_python("""
import _testcapi
import numpy as np
import vordalpy as vp

outcomes = set()
for k in range(8):
    out = np.empty(3, dtype=object)
    _testcapi.set_nomemory(k, k + 1)
    try:
        vp._bridge.storeobjects(out, [1, 2, 3])
        outcomes.add("stored")
    except MemoryError:
        outcomes.add("MemoryError")
    except TypeError as e:
        outcomes.add(str(e))
    finally:
        _testcapi.remove_mem_hooks()
assert outcomes == {"stored", "MemoryError"}, outcomes
try:
    vp._bridge.storeobjects(np.empty((3, 2), dtype=object)[:, 0], [1, 2, 3])
except TypeError as e:
    assert str(e) == "out must be a contiguous writable array", e
else:
    raise AssertionError("a strided array was taken")
print("ok")
""")
    assert proc.stdout == "ok\n"

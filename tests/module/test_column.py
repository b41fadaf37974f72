"""Column: constructor forms, addTerms, _normalize, remove, copy and the
printed form, and a variable added with a column's terms."""
import numpy as np
import pytest

from derive_support import VDL, VordalError, bridge, make, objval  # noqa: F401
from vordalpy import Column

INVALID = VDL.ERROR_INVALID_ARGUMENT


@pytest.fixture
def model(make):
    """Three rows c0, c1, c2 over one variable x."""
    m = make([1.0], [({0: 1}, "<", 4.0), ({0: 1}, "<", 5.0), ({0: 1}, ">", 0.0)])
    m.setAttr("ConstrName", m.getConstrs(), ["c0", "c1", "c2"])
    m.update()
    return m


@pytest.fixture
def c(model):
    return model.getConstrs()


def terms(col):
    return list(zip(col._coeffs, col._constrs))


# ------------------------------------------------------------ constructor


def test_constructor_forms(c):
    for empty in (Column(), Column(None, None), Column([], [])):
        assert (empty._coeffs, empty._constrs) == ([], [])
    single = Column(2, c[0])
    assert terms(single) == [(2.0, c[0])] and type(single.getCoeff(0)) is float
    listed = Column([1, 2], [c[0], c[1]])
    assert terms(listed) == [(1.0, c[0]), (2.0, c[1])]
    assert [type(k) for k in listed._coeffs] == [float, float]
    assert terms(Column(np.array([1.5, 2.5]), (c[1], c[2]))) == [(1.5, c[1]), (2.5, c[2])]
    assert Column.__init__.__defaults__ == (None, None)


@pytest.mark.parametrize("args, error, message", [
    (lambda c: ([1.0], c[0]), TypeError, None),
    (lambda c: ([1.0, 2.0], None), VordalError,
     "No constructor available for Column(<class 'list'>, <class 'NoneType'>)"),
    (lambda c: (1.0, [c[0]]), VordalError, "No constructor available for Column(<class 'float'>, <class 'list'>)"),
    (lambda c: ([1.0], [c[0], c[1]]), VordalError, "Array lengths don't match"),
    (lambda c: ([1.0], ["c0"]), VordalError, "Second argument should be a list of Constr"),
    (lambda c: (["one"], [c[0]]), ValueError, None),
], ids=["list with one Constr", "list with None", "number with list", "lengths", "not a Constr", "not a number"])
def test_constructor_refusals(c, args, error, message):
    with pytest.raises(error) as info:
        Column(*args(c))
    if message:
        assert (info.value.errno, info.value.message) == (INVALID, message)


# --------------------------------------------------------------- addTerms


def test_add_terms(c, model):
    col = Column(1.0, c[0])
    col.addTerms(3, c[1])
    col.addTerms([], [])
    col.addTerms((4.0, 5.0), [c[2], c[0]])
    assert terms(col) == [(1.0, c[0]), (3.0, c[1]), (4.0, c[2]), (5.0, c[0])]
    assert col.size() == 4
    assert (col.getCoeff(-1), col.getConstr(1), col.getCoeff(slice(0, 2))) == (5.0, c[1], [1.0, 3.0])
    with pytest.raises(IndexError):
        col.getConstr(4)


@pytest.mark.parametrize("args, error, message", [
    (lambda c, x: ([1.0], [c[0], c[1]]), VordalError, "Array lengths don't match"),
    (lambda c, x: ([1.0], [x]), VordalError, "Second argument should be a list of Constr"),
    (lambda c, x: (1.0, None), VordalError, "Unsupported data type (<class 'NoneType'>) for constraint argument"),
    (lambda c, x: ([1.0, "two"], [c[0], c[1]]), ValueError, None),
    (lambda c, x: ((k for k in [1.0]), [c[0]]), TypeError, None),
], ids=["lengths", "variable", "None", "bad coefficient", "generator"])
def test_add_terms_refusals_change_nothing(c, model, args, error, message):
    col = Column([1.0], [c[2]])
    with pytest.raises(error) as info:
        col.addTerms(*args(c, model.getVars()[0]))
    if message:
        assert (info.value.errno, info.value.message) == (INVALID, message)
    assert terms(col) == [(1.0, c[2])]


# -------------------------------------------------------------- normalize


@pytest.mark.parametrize("given, expected", [
    ([(1.0, 0), (2.0, 1), (-1.0, 0), (0.0, 2)], [(2.0, 1)]),
    ([(1.0, 0), (2.0, 0)], [(3.0, 0)]),
    ([(1.0, 1), (2.0, 0), (4.0, 1), (-2.0, 0), (1.0, 2)], [(5.0, 1), (1.0, 2)]),
    ([(float("nan"), 0)], "nan"),
    ([], []),
], ids=["cancel and drop zero", "merge", "first position kept", "NaN survives", "empty"])
def test_normalize(c, given, expected):
    col = Column([k for k, _ in given], [c[i] for _, i in given])
    col._normalize()
    if expected == "nan":
        assert col.size() == 1 and np.isnan(col.getCoeff(0))
        return
    assert terms(col) == [(k, c[i]) for k, i in expected]


def test_normalize_merges_by_handle_identity(c, model):
    """A second handle of the same constraint is another term: the model hands
    out one handle per constraint, so its handles merge."""
    col = Column([1.0, 2.0], [c[0], model.getConstrByName("c0")])
    col._normalize()
    assert terms(col) == [(3.0, c[0])]


# ----------------------------------------------------- remove, clear, copy


def test_remove(c):
    col = Column([1.0, 2.0, 3.0, 4.0], [c[0], c[1], c[0], c[2]])
    col.remove(1)
    assert terms(col) == [(1.0, c[0]), (3.0, c[0]), (4.0, c[2])]
    col.remove(-1)
    col.remove(True)
    assert terms(col) == [(1.0, c[0])]
    col = Column([1.0, 2.0, 3.0], [c[0], c[1], c[0]])
    col.remove(c[0])
    assert terms(col) == [(2.0, c[1])]
    for ignored in (c[2], "c1", None, 1.5):
        col.remove(ignored)
    assert terms(col) == [(2.0, c[1])]
    with pytest.raises(IndexError):
        Column().remove(0)
    with pytest.raises(IndexError):
        col.remove(5)
    assert terms(col) == [(2.0, c[1])]
    col.clear()
    assert col.size() == 0


def test_copy_is_independent(c):
    original = Column([1.0, 2.0], [c[0], c[1]])
    copy = original.copy()
    assert copy is not original and copy.getConstr(0) is original.getConstr(0)
    copy.addTerms(3.0, c[2])
    copy.remove(c[0])
    copy._normalize()
    assert terms(original) == [(1.0, c[0]), (2.0, c[1])]
    original.clear()
    assert terms(copy) == [(2.0, c[1]), (3.0, c[2])]


def test_printed_form(c):
    assert repr(Column([1.0, 2], [c[0], c[1]])) == "<vordal.Column: 1.0 c0 2.0 c1 >"
    assert str(Column()) == "<vordal.Column: >"


# ------------------------------------------- a variable added with a column


def test_variable_added_with_a_column_solves(model, c):
    """The terms are read as addVar reads them: max x + 3y with y entering c0
    with 1 and c1 with 1 + 1 (c2 with 0): x + y <= 4, x + 2y <= 5 give the
    optimum 7.5 at y = 2.5 (unmerged terms would give 12)."""
    col = Column([1.0, 1.0, 1.0, 0.0], [c[0], c[1], c[1], c[2]])
    col._normalize()
    ind = [col.getConstr(i).__cindex__() for i in range(col.size())]
    val = [float(col.getCoeff(i)) for i in range(col.size())]
    assert (ind, val) == ([0, 1], [1.0, 2.0])
    # The variable goes to the library alone: its handle is addVar's business.
    assert bridge.VDLaddvar(model._cmodel, len(ind), ind, val, 3.0, 0.0, 1e100, b"C", b"y") == 0
    model.ModelSense = -1
    model.update()
    assert objval(model) == pytest.approx(7.5)
    code, x = bridge.VDLgetdblattrlist(model._cmodel, b"X", 2, [0, 1])
    assert (code, x) == (0, pytest.approx([0.0, 2.5]))

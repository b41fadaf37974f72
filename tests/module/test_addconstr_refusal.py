"""Model.addConstr's one-call path: a refused row leaves neither a row nor a
handle behind."""
import pytest


def test_refused_comparison_leaves_no_handle(model):
    x, y = model.addVar(name="x"), model.addVar(name="y")
    model.update()
    with pytest.raises(ValueError):
        model.addConstr(x + y <= 1, "a\0b")
    kept = model.addConstr(x - y >= 2, "kept")
    model.update()
    assert model.getConstrs() == [kept]
    assert (model.NumConstrs, kept.index, kept.ConstrName) == (1, 0, "kept")

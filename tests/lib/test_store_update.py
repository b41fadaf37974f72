"""Lazy update of the library model: after every update the library numbers
variables, linear and quadratic constraints exactly as the module's handle
lists are compacted, in both update modes."""
import random

import pytest

from store_support import ERROR_INDEX_OUT_OF_RANGE, LibraryError, Mirror, bridge, call, set_update_mode


@pytest.fixture
def model(env):
    code, m = bridge.VDLnewmodel(env, b"m", 0, None, None, None, None, None)
    assert code == 0
    yield m
    bridge.VDLfreemodel(m)


def mirror_with(model, mode, nvars=3):
    set_update_mode(model, mode)
    mirror = Mirror(model)
    for i in range(nvars):
        mirror.add_var(f"v{i}")
    mirror.update()
    return mirror


def names(handles):
    return [h.name for h in handles]


@pytest.mark.parametrize("mode, pending_index", [(1, [3, 4]), (0, [-1, -1])])
def test_removal_with_additions(model, mode, pending_index):
    m = mirror_with(model, mode)
    v1 = m.lists["var"][1]
    added = [m.add_var("a"), m.add_var("b")]
    assert [h.index for h in added] == pending_index
    m.remove("var", v1)
    assert v1.index == -4
    m.update()
    assert m.deletions == [("var", 1)]
    assert v1.index == -2
    assert names(m.lists["var"]) == ["v0", "v2", "a", "b"]
    m.check()


def test_removal_of_pending_variable_under_mode_1(model):
    m = mirror_with(model, 1)
    m.add_var("a")
    b = m.add_var("b")
    m.remove("var", b)
    assert b.index == -7
    m.update()
    assert m.deletions == [("var", 4)]
    assert names(m.lists["var"]) == ["v0", "v1", "v2", "a"]
    m.check()


def test_pending_indices_refused_under_mode_0(model):
    m = mirror_with(model, 0)
    m.add_var("a")
    for fn in ("VDLdelvars", "VDLdelconstrs"):
        with pytest.raises(LibraryError) as err:
            call(model, fn, model, 1, [3])
        assert err.value.code == ERROR_INDEX_OUT_OF_RANGE
    with pytest.raises(LibraryError):
        call(model, "VDLaddconstr", model, 1, [3], [1.0], b"<", 0.0, b"c")
    m.update()
    m.check()


def test_double_removal_deletes_once(model):
    m = mirror_with(model, 1)
    v0 = m.lists["var"][0]
    m.remove("var", v0)
    m.remove("var", v0)
    # the library tolerates a repeated deletion of one index as well
    call(model, "VDLdelvars", model, 1, [0])
    m.update()
    assert m.deletions == [("var", 0)]
    m.remove("var", v0)  # already removed: nothing happens
    m.update()
    assert names(m.lists["var"]) == ["v1", "v2"]
    m.check()


# range_entries: the range variables that enter their rows (not that of a
# range with no finite side, which constrains nothing).
@pytest.mark.parametrize("mode, bounds, range_vars, range_entries", [
    (1, [(1, 2), (-1e30, 1e30)], 2, 1),   # both finite, both infinite
    (1, [(-1e30, 5), (1, 1e30)], 0, 0),   # one side infinite
    (0, [(1, 2), (-1e30, 1e30)], 0, 0),   # update mode 0 never adds one
])
def test_range_variables(model, mode, bounds, range_vars, range_entries):
    m = mirror_with(model, mode)
    x = m.lists["var"][0]
    m.add_var("late")
    for k, (lo, hi) in enumerate(bounds):
        m.add_range(f"r{k}", lo, hi, [(x, 1.0)])
    assert m.newranges == range_vars
    m.update()
    assert names(m.lists["var"]) == ["v0", "v1", "v2", "late"] + [""] * range_vars
    m.check()
    nnz = call(model, "VDLgetintattr", model, b"NumNZs")
    assert nnz == len(bounds) + range_entries


def test_range_with_no_finite_side_stays_two_sided(model):
    # As an equation its side (1e25) would lie beyond what the engines take as finite.
    m = mirror_with(model, 1, nvars=1)
    m.add_range("r", -1e30, 1e30, [(m.lists["var"][0], 2.0)])
    m.update()
    assert call(model, "VDLgetcharattrelement", model, b"Sense", 0) == ord("<")
    assert call(model, "VDLgetdblattrelement", model, b"RHS", 0) == 1e25
    assert [call(model, "VDLgetdblattrelement", model, bound, 1) for bound in (b"LB", b"UB")] == [0.0, 0.0]


def test_range_variable_bounds_and_row(model):
    m = mirror_with(model, 1, nvars=1)
    x = m.lists["var"][0]
    m.add_range("r", 1.0, 4.0, [(x, 2.0)])
    m.update()
    assert call(model, "VDLgetcharattrelement", model, b"Sense", 0) == ord("=")
    assert call(model, "VDLgetdblattrelement", model, b"RHS", 0) == 4.0
    assert call(model, "VDLgetdblattrelement", model, b"LB", 1) == 0.0
    assert call(model, "VDLgetdblattrelement", model, b"UB", 1) == 3.0


def test_range_row_removed_before_update_still_gets_its_variable(model):
    m = mirror_with(model, 1, nvars=1)
    r = m.add_range("r", 1.0, 2.0, [(m.lists["var"][0], 1.0)])
    m.remove("constr", r)
    m.update()
    assert names(m.lists["var"]) == ["v0", ""]
    assert m.lists["constr"] == []
    m.check()


def test_quadratic_constraint_removal(model):
    m = mirror_with(model, 1)
    x = m.lists["var"][0]
    qs = [m.add_qconstr(f"q{i}", x) for i in range(3)]
    assert [q.index for q in qs] == [-1, -1, -1]
    m.update()
    m.remove("qconstr", qs[1])
    m.update()
    assert m.deletions == [("qconstr", 1)]
    assert names(m.lists["qconstr"]) == ["q0", "q2"]
    m.check()
    # quadratic constraints are never referable before their update
    m.add_qconstr("q3", x)
    with pytest.raises(LibraryError) as err:
        call(model, "VDLdelqconstrs", model, 1, [2])
    assert err.value.code == ERROR_INDEX_OUT_OF_RANGE


def test_nothing_pending(model):
    m = mirror_with(model, 1)
    fingerprint = call(model, "VDLgetintattr", model, b"Fingerprint")
    m.update()
    m.update()
    assert m.deletions == []
    assert call(model, "VDLgetintattr", model, b"Fingerprint") == fingerprint
    m.check()


def test_update_mode_is_read_once_per_update(model):
    m = mirror_with(model, 1)
    a = m.add_var("a")
    set_update_mode(model, 0)
    b = m.add_var("b")  # still numbered under mode 1, by library and module alike
    c = m.add_constr("c", [(a, 1.0), (b, 1.0)])
    assert (a.index, b.index, c.index) == (3, 4, 0)
    m.update()
    m.check()
    d = m.add_var("d")
    assert d.index == -1
    m.update()
    m.check()


def test_rows_follow_deleted_and_pending_columns(model):
    m = mirror_with(model, 1, nvars=2)
    x, y = m.lists["var"]
    z = m.add_var("z")
    m.add_constr("c0", [(x, 1.0), (y, 2.0), (z, 4.0)])
    m.add_constr("c1", [(z, 8.0)])
    m.update()
    stats = lambda: [call(model, "VDLgetdblattr", model, a) for a in (b"MinCoeff", b"MaxCoeff", b"DNumNZs")]
    assert stats() == [1.0, 8.0, 4.0]
    m.remove("var", z)
    m.update()
    assert stats() == [1.0, 2.0, 2.0]
    m.check()


def test_pending_row_names_are_not_found_before_the_update(model):
    m = mirror_with(model, 1)
    m.add_constr("late")
    assert call(model, "VDLgetconstrbyname", model, b"late") == -1
    assert call(model, "VDLgetvarbyname", model, b"v2") == 2
    m.update()
    assert call(model, "VDLgetconstrbyname", model, b"late") == 0


@pytest.mark.parametrize("seed", range(6))
def test_random_sequences_match_the_module_bookkeeping(model, seed):
    rng = random.Random(seed)
    m = Mirror(model)
    serial = 0
    for step in range(250):
        op = rng.random()
        mode = rng.choice((0, 1))
        if op < 0.05 and m.updatemode == -1:
            set_update_mode(model, mode)
        elif op < 0.30:
            serial += 1
            m.add_var(f"x{serial}")
        elif op < 0.45:
            usable = [v for v in m.lists["var"] if v.cindex >= 0]
            terms = [(v, rng.choice((1.0, -2.0))) for v in rng.sample(usable, min(len(usable), 3))]
            serial += 1
            if rng.random() < 0.3:
                m.add_range(f"r{serial}", rng.choice((1.0, -1e30)), rng.choice((2.0, 1e30)), terms)
            else:
                m.add_constr(f"c{serial}", terms)
        elif op < 0.52 and any(v.index >= 0 for v in m.lists["var"]):
            serial += 1
            m.add_qconstr(f"q{serial}", rng.choice([v for v in m.lists["var"] if v.index >= 0]))
        elif op < 0.80:
            kind = rng.choice(("var", "constr", "qconstr"))
            if m.lists[kind]:
                handle = rng.choice(m.lists[kind])
                try:
                    m.remove(kind, handle)
                except ValueError:
                    pass
        else:
            m.update()
            m.check()
    m.update()
    m.check()

"""A seed -> (model, meta): a planted core, fillers beside it, rows that
link them, an objective and a road; the construction checked before use."""
import math
import random

from .fillers import Fillers
from .infeasible_cores import InfeasibleCores
from .model import INF, check_point, objective_value
from .noray_cores import NorayCores
from .ray_cores import RayCores, exact_nonpositive

KINDS = ['Q', 'SOC', 'RSOC', 'NORM', 'ABS', 'NCQ']
STATUSES = ['optimal', 'infeasible', 'ray', 'noray']
CORE_KINDS = {
    'optimal': KINDS,
    'infeasible': KINDS,
    'ray': KINDS,
    'noray': ['Q', 'SOC', 'RSOC', 'NORM', 'NCQ'],
}
ROADS = ['default', 'presolve0', 'infunbd1', 'method', 'nonconvex2', 'callback']


class Gen(Fillers, InfeasibleCores, RayCores, NorayCores):
    """Every element and core a model may be drawn from."""


def build(seed):
    r = random.Random(seed)
    for attempt in range(50):
        res = _build_once(r, seed)
        if res is not None:
            return res
    raise RuntimeError('no model for seed %d' % seed)


def _build_once(r, seed):
    status = r.choice(STATUSES)
    core = r.choice(CORE_KINDS[status])
    nextra = r.choices([0, 1, 2], [0.4, 0.35, 0.25])[0]
    others = [k for k in KINDS if k != core]
    extras = r.sample(others, nextra)
    G = Gen(r, status)
    G.p_int = 0.5 if r.random() < 0.25 else 0.0
    G.p_huge = 0.4 if r.random() < 0.25 else 0.0
    G.p_free = 0.6 if r.random() < 0.5 else 0.0
    M = G.M
    meta = {'seed': seed, 'status': status, 'core': core}
    if status == 'optimal':
        for _ in range(r.choice([1, 1, 2, 3])):
            G.basic()
        kinds = [core] + extras
        for kd in kinds:
            for _ in range(r.choice([1, 1, 2])):
                G.fill(kd)
        G.fill_lin(r.choice([0, 1, 2, 3]))
        G.finalize()
        G.random_obj(list(range(M.n)))
    elif status == 'infeasible':
        getattr(G, 'infeas_' + core)()
        core_cols = list(range(M.n))
        G.pool = list(range(M.n))
        for kd in extras:
            G.fill(kd)
        G.fill_lin(r.choice([0, 1, 2]))
        G.finalize()
        G.random_obj(list(range(M.n)))
    else:
        if status == 'ray':
            d, c = getattr(G, 'ray_' + core)()
            curve = None
        else:
            curve, c = getattr(G, 'noray_' + core)()
            d = None
        core_cols = list(range(M.n))
        G.pool = []
        for _ in range(r.choice([0, 1, 2])):
            G.basic()
        for kd in extras:
            G.fill(kd)
        filler_cols = [i for i in range(M.n) if i not in core_cols]
        # filler columns get finite bounds (compact), core columns keep theirs
        G.covered.difference_update(filler_cols)
        G.p_free_saved = G.p_free
        G.p_free = 0.0
        G.finalize()
        # rows linking core and filler
        if status == 'ray':
            for _ in range(r.choice([0, 1, 2])):
                idx = r.sample(core_cols, min(len(core_cols), r.choice([1, 2])))
                if filler_cols:
                    idx += r.sample(filler_cols, 1)
                h = [G.nz(-3, 3) for _ in idx]
                hd = sum(hh * d.get(i, 0.0) for hh, i in zip(idx and h, idx))
                nzd = [t for t, i in enumerate(idx) if d.get(i, 0.0) != 0]
                if hd > 0:
                    if not nzd:
                        continue
                    t = nzd[0]
                    delta = 0 if r.random() < 0.5 else G.rc(0.1, 1)
                    rest = sum(hh * d.get(i, 0.0) for q, (hh, i) in enumerate(zip(h, idx)) if q != t)
                    h[t] = -(rest + delta) / d[idx[t]]
                    if abs(h[t]) < 1e-9:
                        h[t] = 0.0
                    exact_nonpositive(h, [d.get(i, 0.0) for i in idx], t)
                keep = [q for q in range(len(idx)) if h[q] != 0.0]
                if keep:
                    G.lin_through([idx[q] for q in keep], [h[q] for q in keep], sense='<')
        else:
            gcol, gs = G.grow
            for _ in range(r.choice([0, 1, 2])):
                idx = [gcol]
                coef = [gs * G.rc(0.5, 2)]
                xcand = [i for i in c]
                if xcand and r.random() < 0.7:
                    idx.append(r.choice(xcand))
                    coef.append(G.nz(-3, 3))
                if filler_cols and r.random() < 0.7:
                    idx.append(r.choice(filler_cols))
                    coef.append(G.nz(-3, 3))
                G.lin_through(idx, coef, sense='>')
            if G.steady is not None and filler_cols and r.random() < 0.5:
                idx = [G.steady, r.choice(filler_cols)]
                G.lin_through(idx, [G.nz(-2, 2), G.nz(-2, 2)], sense=r.choice(['<', '>']))
        sense = r.choice(['min', 'max'])
        obj = {i: (v if sense == 'max' else -v) for i, v in c.items()}
        for i in filler_cols:
            if r.random() < 0.4:
                obj[i] = G.nz(-2, 2)
        M.obj = {'c': obj, 'const': G.rc(-5, 5) if r.random() < 0.3 else 0.0, 'sense': sense}
        meta['d'] = d
        meta['curve'] = curve
    if M.n > 12 or M.n < 1:
        return None
    # a few columns of an optimal model may stay free only when covered
    meta['mix'] = '+'.join(k for k in KINDS if k in G.kinds)
    meta['int'] = M.has_int()
    meta['huge'] = any((math.isfinite(v['lb']) and abs(v['lb']) >= 1e8) or
                       (math.isfinite(v['ub']) and abs(v['ub']) >= 1e8) for v in M.vars)
    meta['free'] = any(v['lb'] == -INF and v['ub'] == INF for v in M.vars)
    meta['notes'] = G.notes
    meta['x0'] = G.x0
    road = r.choice(ROADS)
    if road == 'method':
        road = 'method%d' % r.randint(-1, 5)
    meta['road'] = road
    # checks of the construction
    ok, why = verify_construction(M, meta)
    if not ok:
        meta['genfail'] = why
        return None
    return M, meta


def verify_construction(M, meta):
    st = meta['status']
    x0 = meta['x0']
    if st == 'optimal':
        v = check_point(M, x0, 0)[0]
        if v > 1e-9:
            return False, 'x0 violates %g %s' % check_point(M, x0, 0)
        return True, ''
    if st == 'ray':
        d = meta['d']
        sg = 1 if M.obj['sense'] == 'max' else -1
        prev = None
        for lam in (0.0, 1.0, 1e3, 1e6):
            p = [x0[i] + lam * d.get(i, 0.0) for i in range(M.n)]
            w = check_point(M, p, 0)
            if w[0] > 1e-9:
                return False, 'ray point lam=%g violates %g %s' % (lam, w[0], w[1])
            ov = sg * objective_value(M, p)
            if prev is not None and not ov > prev + 1e-9 * max(1, abs(prev)):
                return False, 'objective does not improve along the ray'
            prev = ov
        return True, ''
    if st == 'noray':
        curve = meta['curve']
        sg = 1 if M.obj['sense'] == 'max' else -1
        w = check_point(M, x0, 0)
        if w[0] > 1e-9:
            return False, 'x0 violates %g %s' % w
        prev = None
        for lam in (1e4, 1e5, 1e6):
            p = list(x0)
            for i, v in curve(lam).items():
                p[i] = v
            w = check_point(M, p, 0)
            if w[0] > 1e-9:
                return False, 'curve point lam=%g violates %g %s' % (lam, w[0], w[1])
            ov = sg * objective_value(M, p)
            if prev is not None and not ov > prev * 5:
                return False, 'objective does not grow along the curve'
            prev = max(ov, 1.0)
        return True, ''
    return True, ''

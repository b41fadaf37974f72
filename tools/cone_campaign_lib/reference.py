"""Independent answers: Clarabel through cvxpy for convex continuous
models, pyscipopt otherwise, the construction for unbounded ones."""
import math

import numpy as np

from .model import INF, check_point


def ref_clarabel(M):
    import cvxpy as cp
    x = cp.Variable(M.n)
    cons = []
    for i, v in enumerate(M.vars):
        if v['lb'] > -INF:
            cons.append(x[i] >= v['lb'])
        if v['ub'] < INF:
            cons.append(x[i] <= v['ub'])
    for r in M.lin:
        e = sum(c * x[i] for i, c in zip(r['idx'], r['coef']))
        cons.append(e <= r['rhs'] if r['sense'] == '<' else e >= r['rhs'] if r['sense'] == '>' else e == r['rhs'])
    for q in M.quad:
        cv = q['cvx']
        lin = sum(c * x[i] for i, c in zip(q['lidx'], q['lcoef'])) if q['lidx'] else 0
        if cv['kind'] == 'sumsq':
            F = np.array(cv['F'], dtype=float)
            cons.append(cp.sum_squares(F @ x[cv['S']]) + lin <= q['rhs'])
        elif cv['kind'] == 'soc':
            ys = cp.hstack([math.sqrt(a) * x[y] for a, y in zip(cv['a'], cv['ys'])])
            cons.append(cp.SOC(math.sqrt(cv['b']) * x[cv['t']], ys))
            cons.append(x[cv['t']] >= 0)
        elif cv['kind'] == 'rsoc':
            u, v = x[cv['u']], x[cv['v']]
            ys = [2 * math.sqrt(a / cv['b']) * x[y] for a, y in zip(cv['a'], cv['ys'])]
            cons.append(cp.SOC(u + v, cp.hstack(ys + [u - v])))
            cons.append(u >= 0)
            cons.append(v >= 0)
    o = M.obj
    e = sum(c * x[i] for i, c in o['c'].items()) + o['const']
    prob = cp.Problem(cp.Maximize(e) if o['sense'] == 'max' else cp.Minimize(e), cons)
    try:
        prob.solve(solver='CLARABEL', tol_gap_abs=1e-10, tol_gap_rel=1e-10, tol_feas=1e-10,
                   max_iter=400)
    except Exception as ex:  # noqa
        try:
            prob.solve(solver='CLARABEL')
        except Exception as ex2:
            return {'status': 'error', 'why': str(ex2)[:200]}
    st = prob.status
    out = {'status': {'optimal': 'optimal', 'infeasible': 'infeasible',
                      'unbounded': 'unbounded'}.get(st, 'unsettled:' + str(st))}
    if st == 'optimal':
        out['value'] = float(prob.value)
        out['x'] = [float(v) for v in x.value]
    return out


def ref_scip(M, presolve=True, seed=0):
    import pyscipopt as ps
    m = ps.Model()
    m.hideOutput()
    m.setParam('limits/time', 30)
    m.setParam('limits/gap', 1e-9)
    m.setParam('limits/absgap', 1e-10)
    m.setParam('numerics/feastol', 1e-8)
    m.setParam('randomization/randomseedshift', seed)
    if not presolve:
        m.setPresolve(ps.SCIP_PARAMSETTING.OFF)
    xs = []
    for i, v in enumerate(M.vars):
        lb = None if v['lb'] == -INF else v['lb']
        ub = None if v['ub'] == INF else v['ub']
        xs.append(m.addVar(name='x%d' % i, lb=lb, ub=ub, vtype='I' if v['vt'] == 'I' else 'C'))

    def side(e, s, rhs):
        if s == '<':
            m.addCons(e <= rhs)
        elif s == '>':
            m.addCons(e >= rhs)
        else:
            m.addCons(e == rhs)
    for r in M.lin:
        side(ps.quicksum(c * xs[i] for i, c in zip(r['idx'], r['coef'])), r['sense'], r['rhs'])
    for q in M.quad:
        e = ps.quicksum(c * xs[i] * xs[j] for i, j, c in q['terms']) + \
            ps.quicksum(c * xs[i] for i, c in zip(q['lidx'], q['lcoef']))
        side(e, q['sense'], q['rhs'])
    for g in M.gen:
        rr = xs[g['res']]
        m.addCons(rr >= 0)
        args = [xs[i] for i in g['args']]
        if g['type'] == 'abs':
            m.addCons(rr == abs(args[0]))
        elif g['p'] == 2:
            m.addCons(rr * rr == ps.quicksum(a * a for a in args))
        elif g['p'] == 1:
            m.addCons(rr == ps.quicksum(abs(a) for a in args))
        else:
            bs = []
            for a in args:
                s = m.addVar(lb=0, ub=None)
                m.addCons(s == abs(a))
                m.addCons(rr >= s)
                b = m.addVar(vtype='B')
                bs.append(b)
                m.addConsIndicator(rr - s <= 0, binvar=b)
            m.addCons(ps.quicksum(bs) == 1)
    o = M.obj
    m.setObjective(ps.quicksum(c * xs[i] for i, c in o['c'].items()),
                   'maximize' if o['sense'] == 'max' else 'minimize')
    m.optimize()
    st = m.getStatus()
    out = {'status': st}
    if st == 'optimal':
        out['value'] = float(m.getObjVal()) + o['const']
        out['x'] = [float(m.getVal(v)) for v in xs]
    return out


def polish_clarabel(M, xint):
    """Fix the integer columns at xint and solve the rest with Clarabel."""
    import copy
    M2 = copy.deepcopy(M)
    for i, v in enumerate(M2.vars):
        if v['vt'] == 'I':
            v['vt'] = 'C'
            v['lb'] = v['ub'] = float(round(xint[i]))
    return ref_clarabel(M2)


def reference(M, meta):
    """Returns dict(status, value?, x?, how) or dict(skip=reason)."""
    st = meta['status']
    if st in ('ray', 'noray'):
        return {'status': 'unbounded', 'how': 'construction'}
    if M.convex_continuous():
        c = ref_clarabel(M)
        if st == 'infeasible':
            if c['status'] == 'infeasible':
                return {'status': 'infeasible', 'how': 'construction+clarabel'}
            if c['status'] == 'optimal' and check_point(M, c['x'], 0)[0] < 1e-7:
                return {'skip': 'genbug: clarabel found a point of a planted infeasible model'}
            return {'status': 'infeasible', 'how': 'construction (clarabel %s)' % c['status']}
        if c['status'] != 'optimal':
            return {'skip': 'clarabel %s' % c['status']}
        w = check_point(M, c['x'], 0)
        if w[0] > 1e-8:
            return {'skip': 'clarabel point off by %.2g (%s)' % w}
        s = ref_scip(M)
        if s['status'] == 'optimal':
            if abs(s['value'] - c['value']) > 1e-3 * max(1.0, abs(c['value'])):
                return {'skip': 'clarabel %.9g vs scip %.9g' % (c['value'], s['value'])}
        c['how'] = 'clarabel (scip %s)' % s['status']
        c['strict'] = True
        return c
    # the rest: SCIP twice
    a = ref_scip(M, presolve=True)
    if st == 'infeasible':
        if a['status'] == 'optimal' and check_point(M, a['x'], 0)[0] < 1e-7:
            return {'skip': 'genbug: scip found a point of a planted infeasible model'}
        return {'status': 'infeasible', 'how': 'construction (scip %s)' % a['status']}
    if a['status'] != 'optimal':
        return {'skip': 'scip %s' % a['status']}
    b = ref_scip(M, presolve=False, seed=7)
    if b['status'] != 'optimal':
        return {'skip': 'scip without presolve %s' % b['status']}
    if abs(a['value'] - b['value']) > 1e-6 * max(1.0, abs(a['value'])):
        return {'skip': 'scip %.9g vs scip without presolve %.9g' % (a['value'], b['value'])}
    best = a if (a['value'] >= b['value']) == (M.obj['sense'] == 'max') else b
    out = {'status': 'optimal', 'value': best['value'], 'x': best['x'], 'how': 'scip x2', 'strict': False}
    if not M.gen and all(q['cvx'] is not None for q in M.quad):
        p = polish_clarabel(M, best['x'])
        if p['status'] == 'optimal':
            out['value'] = p['value']
            out['x'] = p['x']
            out['how'] = 'scip x2 + clarabel with integers fixed'
    return out

"""A model and its road written out as a standalone vordalpy script that
prints its answer on a RESULT line: the child runs exactly this text, so
--show prints the model that was run."""
from .model import INF

TIME_LIMIT = 10.0


def fnum(v):
    if v == INF:
        return 'INF'
    if v == -INF:
        return '-INF'
    return repr(float(v))


def lin_expr(idx, coef):
    term_texts = ['%s*x[%d]' % (fnum(c), i) for i, c in zip(idx, coef)]
    return ' + '.join(term_texts) if term_texts else '0.0'


def quad_term_texts(terms):
    return ['%s*x[%d]*x[%d]' % (fnum(q), i, j) for i, j, q in terms]


SENSE_OP = {'<': '<=', '>': '>=', '=': '=='}
SENSE_CONST = {'<': 'VDL.LESS_EQUAL', '>': 'VDL.GREATER_EQUAL', '=': 'VDL.EQUAL'}
FLIP = {'<': '>', '>': '<', '=': '='}


def quad_stmt(q, k):
    terms, lidx, lcoef, sense, rhs = q['terms'], q['lidx'], q['lcoef'], q['sense'], q['rhs']
    w = q['write']
    name = 'q%d' % k
    if w == 1:  # negated
        e = ' + '.join(quad_term_texts([(i, j, -c) for i, j, c in terms]) +
                       ['%s*x[%d]' % (fnum(-c), i) for i, c in zip(lidx, lcoef)])
        return 'm.addQConstr(%s %s %s, name=%r)' % (e, SENSE_OP[FLIP[sense]], fnum(-rhs), name)
    if w == 2:  # negative quadratic terms on the other side
        pos = [(i, j, c) for i, j, c in terms if c > 0]
        neg = [(i, j, -c) for i, j, c in terms if c < 0]
        left = ' + '.join(quad_term_texts(pos) + ['%s*x[%d]' % (fnum(c), i) for i, c in zip(lidx, lcoef)]) or '0.0'
        right = ' + '.join(quad_term_texts(neg) + [fnum(rhs)])
        if not pos:
            left = vp_lin0(left)
        return 'm.addQConstr(%s %s %s, name=%r)' % (left, SENSE_OP[sense], right, name)
    e = ' + '.join(quad_term_texts(terms) + ['%s*x[%d]' % (fnum(c), i) for i, c in zip(lidx, lcoef)])
    if w == 3:
        return 'm.addQConstr(%s, %s, %s, name=%r)' % (e, SENSE_CONST[sense], fnum(rhs), name)
    if w == 4:
        return 'm.addConstr(%s %s %s, name=%r)' % (e, SENSE_OP[sense], fnum(rhs), name)
    return 'm.addQConstr(%s %s %s, name=%r)' % (e, SENSE_OP[sense], fnum(rhs), name)


def vp_lin0(left):
    return left if left != '0.0' else 'vp.LinExpr()'


def script_for(M, meta):
    L = []
    L.append('# seed %d: planted %s, mix %s, road %s' % (meta['seed'], meta['status'], meta['mix'], meta['road']))
    L.append('import json')
    L.append('import vordalpy as vp')
    L.append('from vordalpy import VDL')
    L.append('INF = VDL.INFINITY')
    L.append('m = vp.Model("seed%d")' % meta['seed'])
    L.append('m.Params.OutputFlag = 0')
    L.append('m.Params.TimeLimit = %r' % TIME_LIMIT)
    L.append('x = [None] * %d' % M.n)
    for i, v in enumerate(M.vars):
        L.append('x[%d] = m.addVar(lb=%s, ub=%s, vtype=%s, name="x%d")' % (
            i, fnum(v['lb']), fnum(v['ub']), 'VDL.INTEGER' if v['vt'] == 'I' else 'VDL.CONTINUOUS', i))
    for k, r in enumerate(M.lin):
        L.append('m.addConstr(%s %s %s, name="l%d")' % (lin_expr(r['idx'], r['coef']), SENSE_OP[r['sense']],
                                                        fnum(r['rhs']), k))
    for k, q in enumerate(M.quad):
        L.append(quad_stmt(q, k))
    for k, g in enumerate(M.gen):
        if g['type'] == 'norm':
            p = {1: '1.0', 2: '2.0'}.get(g['p'], 'VDL.INFINITY')
            L.append('m.addGenConstrNorm(x[%d], [%s], %s, name="g%d")' % (
                g['res'], ', '.join('x[%d]' % i for i in g['args']), p, k))
        else:
            L.append('m.addGenConstrAbs(x[%d], x[%d], name="g%d")' % (g['res'], g['args'][0], k))
    o = M.obj
    e = lin_expr(list(o['c'].keys()), list(o['c'].values()))
    if o['const']:
        e += ' + %s' % fnum(o['const'])
    L.append('m.setObjective(%s, %s)' % (e, 'VDL.MAXIMIZE' if o['sense'] == 'max' else 'VDL.MINIMIZE'))
    road = meta['road']
    cb = False
    if road == 'presolve0':
        L.append('m.Params.Presolve = 0')
    elif road == 'infunbd1':
        L.append('m.Params.InfUnbdInfo = 1')
    elif road.startswith('method'):
        L.append('m.Params.Method = %s' % road[6:])
    elif road == 'nonconvex2':
        L.append('m.Params.NonConvex = 2')
    elif road == 'callback':
        cb = True
        L.append('def cb(model, where):')
        L.append('    pass')
    L.append('m.optimize(cb)' if cb else 'm.optimize()')
    L.append('res = {"status": m.Status, "solcount": m.SolCount}')
    L.append('if m.SolCount > 0:')
    L.append('    res["objval"] = m.ObjVal')
    L.append('    res["x"] = [v.X for v in x]')
    L.append('print("RESULT " + json.dumps(res))')
    return '\n'.join(L) + '\n'

"""vordalpy's answer judged against the planted status and the reference."""
from .model import check_point, objective_value

ST_NAME = {1: 'LOADED', 2: 'OPTIMAL', 3: 'INFEASIBLE', 4: 'INF_OR_UNBD', 5: 'UNBOUNDED',
           6: 'CUTOFF', 7: 'ITERATION_LIMIT', 8: 'NODE_LIMIT', 9: 'TIME_LIMIT',
           10: 'SOLUTION_LIMIT', 11: 'INTERRUPTED', 12: 'NUMERIC', 13: 'SUBOPTIMAL',
           14: 'INPROGRESS', 15: 'USER_OBJ_LIMIT', 16: 'WORK_LIMIT', 17: 'MEM_LIMIT'}

PT_TOL = 2e-5
# the verdicts kept as a script under findings/ and listed below the table
FINDINGS = ('FALSE', 'crash', 'hang', 'error', 'refbetter')


def verdict(M, meta, ref, res):
    """(verdict, detail) with verdict in ok, weak, FALSE, crash, hang, error, skip."""
    if 'skip' in ref:
        return 'skip', ref['skip']
    if res['kind'] != 'result':
        return res['kind'], res.get('err', '')[-300:].replace('\n', ' | ')
    st = ST_NAME.get(res['status'], str(res['status']))
    truth = meta['status']
    detail = st
    if res.get('solcount', 0) > 0:
        X = res['x']
        w = check_point(M, X, PT_TOL)
        if w[0] > PT_TOL:
            return 'FALSE', '%s with a point violating %s by %.3g (relative)' % (st, w[1], w[0])
        ov = objective_value(M, X)
        if abs(ov - res['objval']) > 1e-6 + 1e-6 * max(abs(ov), abs(res['objval'])):
            return 'FALSE', '%s with ObjVal %.12g but the objective at X is %.12g' % (st, res['objval'], ov)
    if truth == 'optimal':
        if st in ('INFEASIBLE', 'UNBOUNDED', 'INF_OR_UNBD'):
            return 'FALSE', '%s on a model with optimum %.10g (%s)' % (st, ref['value'], ref['how'])
        if res.get('solcount', 0) > 0:
            v = res['objval']
            rv = ref['value']
            sg = 1 if M.obj['sense'] == 'max' else -1
            gap = sg * (rv - v)  # > 0: ours worse
            tol = 1e-6 + 1e-5 * max(abs(rv), abs(v))
            if gap < -tol:
                return 'refbetter', '%s %.10g better than reference %.10g (%s)' % (st, v, rv, ref['how'])
            if st == 'OPTIMAL':
                if gap <= tol:
                    return 'ok', 'OPTIMAL %.10g vs %.10g' % (v, rv)
                if not ref.get('strict') and gap <= 1e-4 * max(1.0, abs(rv)) + 1e-6:
                    return 'weak', 'OPTIMAL %.10g within MIPGap of %.10g' % (v, rv)
                return 'FALSE', 'OPTIMAL %.10g but the optimum is %.10g (%s)' % (v, rv, ref['how'])
            return 'weak', '%s %.10g vs %.10g' % (st, v, rv)
        if st == 'OPTIMAL':
            return 'FALSE', 'OPTIMAL without a solution'
        return 'weak', st
    if truth == 'infeasible':
        if st == 'INFEASIBLE':
            return 'ok', st
        if st in ('OPTIMAL', 'UNBOUNDED', 'SUBOPTIMAL'):
            return 'FALSE', '%s on an infeasible model (%s)' % (st, '; '.join(meta['notes']))
        return 'weak', st
    # unbounded
    if st == 'UNBOUNDED':
        return 'ok', st
    if st in ('OPTIMAL', 'INFEASIBLE'):
        extra = (' %.10g' % res['objval']) if st == 'OPTIMAL' and res.get('solcount') else ''
        return 'FALSE', '%s%s on an unbounded model (%s)' % (st, extra, 'ray' if truth == 'ray' else 'no improving ray: ' + '; '.join(meta['notes']))
    return 'weak', st

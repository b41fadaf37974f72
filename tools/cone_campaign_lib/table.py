"""The campaign's records summed up: verdicts per mix and planted status,
then every finding with the command that shows it."""
from collections import Counter, defaultdict

from .generate import STATUSES
from .verdict import FINDINGS


def table(recs):
    from collections import Counter, defaultdict
    cols = ['ok', 'weak', 'FALSE', 'crash', 'hang', 'error', 'refbetter', 'skip']
    cnt = defaultdict(Counter)
    for r in recs:
        cnt[(r['mix'], r['status'])][r['verdict']] += 1
    lines = ['%-22s %-11s %5s ' % ('mix', 'planted', 'total') + ' '.join('%6s' % c[:6] for c in cols)]
    tot = Counter()
    for key in sorted(cnt):
        c = cnt[key]
        lines.append('%-22s %-11s %5d ' % (key[0], key[1], sum(c.values())) + ' '.join('%6d' % c[k] for k in cols))
        tot.update(c)
    lines.append('%-22s %-11s %5d ' % ('ALL', '', sum(tot.values())) + ' '.join('%6d' % tot[k] for k in cols))
    by = defaultdict(Counter)
    for r in recs:
        by[r['status']][r['verdict']] += 1
    lines.append('')
    for s in STATUSES:
        lines.append('%-11s ' % s + ' '.join('%s=%d' % (k, by[s][k]) for k in cols if by[s][k]))
    wk = Counter((r['status'], r['vstatus']) for r in recs if r['verdict'] == 'weak')
    lines.append('weak answers: ' + ', '.join('%s/%s=%d' % (a, b, n) for (a, b), n in sorted(wk.items())))
    sk = Counter(r['detail'].split(':')[0][:40] for r in recs if r['verdict'] == 'skip')
    lines.append('skips: ' + ', '.join('%s=%d' % kv for kv in sorted(sk.items())))
    lines.append('')
    for r in sorted(recs, key=lambda r: r['seed']):
        if r['verdict'] in FINDINGS:
            lines.append('%s seed %d [%s/%s road %s] %s  -> tools/cone_campaign --show %d  (findings/%d.py)' % (
                r['verdict'], r['seed'], r['mix'], r['status'], r['road'], r['detail'], r['seed'], r['seed']))
    return '\n'.join(lines)

"""One seed: generate, reference, solve in a child, verdict; a finding is
written out as a script under findings/."""
import json
import os
import time

from .child import run_child
from .generate import build
from .reference import reference
from .script import script_for
from .verdict import FINDINGS, ST_NAME, verdict


def task(seed, out_dir):
    """The record of one seed; findings/ goes in out_dir, beside --out."""
    try:
        M, meta = build(seed)
    except Exception as ex:  # noqa
        return {'seed': seed, 'verdict': 'skip', 'detail': 'generator: %r' % ex, 'mix': '?', 'status': '?'}
    script = script_for(M, meta)
    t0 = time.time()
    try:
        ref = reference(M, meta)
    except Exception as ex:  # noqa
        ref = {'skip': 'reference raised %r' % ex}
    tref = time.time() - t0
    if 'skip' in ref:
        res = {'kind': 'notrun'}
    else:
        res = run_child(script)
    v, detail = verdict(M, meta, ref, res)
    rec = {'seed': seed, 'mix': meta['mix'], 'status': meta['status'], 'core': meta['core'],
           'road': meta['road'], 'int': meta['int'], 'huge': meta['huge'], 'free': meta['free'],
           'n': M.n, 'verdict': v, 'detail': detail, 'tref': round(tref, 2),
           'tsolve': round(res.get('secs', 0), 2),
           'vstatus': ST_NAME.get(res.get('status'), res.get('kind')),
           'ref': {k: ref[k] for k in ('status', 'value', 'how') if k in ref}}
    if v in FINDINGS:
        os.makedirs(os.path.join(out_dir, 'findings'), exist_ok=True)
        with open(os.path.join(out_dir, 'findings', '%d.py' % seed), 'w') as f:
            f.write('# verdict %s: %s\n' % (v, detail))
            f.write('# reference: %s\n' % json.dumps(rec['ref']))
            f.write('# notes: %s\n' % '; '.join(meta['notes']))
            f.write(script)
    return rec

"""The vordalpy script of a model run in a fresh child process: a crash or
a hang costs the child only."""
import json
import os
import subprocess
import sys
import time

from .script import TIME_LIMIT

PY = sys.executable
HANG = 2 * TIME_LIMIT + 20


def child_env():
    return dict(os.environ)


def run_child(script):
    t0 = time.time()
    p = subprocess.Popen([PY, '-c', script], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         env=child_env(), start_new_session=True, text=True)
    try:
        out, err = p.communicate(timeout=HANG)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(p.pid, 9)
        except ProcessLookupError:
            pass
        p.communicate()
        return {'kind': 'hang', 'secs': time.time() - t0}
    secs = time.time() - t0
    res = None
    for line in out.splitlines():
        if line.startswith('RESULT '):
            res = json.loads(line[7:])
    if res is not None:
        res['kind'] = 'result'
        res['secs'] = secs
        return res
    if p.returncode < 0:
        return {'kind': 'crash', 'rc': p.returncode, 'err': err[-600:], 'secs': secs}
    if 'Traceback' in err:
        return {'kind': 'error', 'rc': p.returncode, 'err': err[-600:], 'secs': secs}
    return {'kind': 'crash', 'rc': p.returncode, 'err': err[-600:], 'secs': secs}

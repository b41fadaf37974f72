"""Seeds spread over worker processes that re-invoke tools/cone_campaign
with --worker; each record is appended to --out as it comes."""
import json
import os
import queue
import select
import subprocess
import sys
import threading
import time

from .child import PY
from .generate import build
from .task import task

REF_TIMEOUT = 240  # seconds a worker may take over one seed before it is replaced
TOOL = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'cone_campaign')


def worker_main(out_dir):
    """Solve seeds read from stdin; one JSON line per seed on the original stdout."""
    out = os.fdopen(os.dup(1), 'w')
    os.dup2(2, 1)  # whatever the libraries print goes to stderr
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        rec = task(int(line), out_dir)
        out.write(json.dumps(rec) + '\n')
        out.flush()


def run(start, count, workers, out, out_dir, seeds=None):
    """Worker processes of our own: one that dies (a crash inside a reference
    solver) costs its seed only, and is started again."""
    q = queue.Queue()
    for s in (seeds if seeds else range(start, start + count)):
        q.put(s)
    lock = threading.Lock()
    recs = []
    t0 = time.time()
    fout = open(out, 'a')

    def loop(wid):
        proc = None
        errlog = open(os.path.join(out_dir, 'worker%d.err' % wid), 'a')
        while True:
            try:
                s = q.get_nowait()
            except queue.Empty:
                break
            if proc is None or proc.poll() is not None:
                proc = subprocess.Popen([PY, TOOL, '--worker', '--out', out], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=errlog, text=True,
                                        start_new_session=True)
            line = ''
            try:
                proc.stdin.write('%d\n' % s)
                proc.stdin.flush()
                ready, _, _ = select.select([proc.stdout], [], [], REF_TIMEOUT)
                if ready:
                    line = proc.stdout.readline()
            except (BrokenPipeError, OSError):
                line = ''
            if not line:
                why = 'reference process died' if proc.poll() is not None else 'reference process timed out'
                if proc.poll() is None:
                    try:
                        os.killpg(proc.pid, 9)
                    except ProcessLookupError:
                        pass
                proc.wait()
                rc = proc.returncode
                proc = None
                rec = {'seed': s, 'verdict': 'skip', 'detail': '%s (rc %s)' % (why, rc),
                       'mix': '?', 'status': '?', 'vstatus': None}
                try:
                    _M, _meta = build(s)
                    rec['mix'], rec['status'], rec['road'] = _meta['mix'], _meta['status'], _meta['road']
                except Exception:  # noqa
                    pass
            else:
                rec = json.loads(line)
            with lock:
                recs.append(rec)
                fout.write(json.dumps(rec) + '\n')
                fout.flush()
                if len(recs) % 100 == 0:
                    print('%d done, %.0f s' % (len(recs), time.time() - t0), flush=True)
        if proc is not None:
            proc.stdin.close()
            proc.wait()

    ths = [threading.Thread(target=loop, args=(w,)) for w in range(workers)]
    for t in ths:
        t.start()
    for t in ths:
        t.join()
    fout.close()
    return recs

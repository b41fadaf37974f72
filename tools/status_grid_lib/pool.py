"""Worker processes fed cases; a worker that dies or outlasts the timeout
is counted against its case and replaced."""
import glob
import json
import os
import queue
import signal
import subprocess
import sys
import threading

STARTUP_TIMEOUT = 300
TOOL = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "status_grid")


def exit_description(code):
    if code >= 0:
        return f"exit code {code}"
    try:
        return f"signal {signal.Signals(-code).name}"
    except ValueError:
        return f"signal {-code}"


def sanitizer_env(env, log_dir):
    def lib(name):
        return subprocess.run(["g++", f"-print-file-name={name}"], capture_output=True, text=True,
                              check=True).stdout.strip()
    env = dict(env)
    env["LD_PRELOAD"] = f"{lib('libasan.so')} {lib('libstdc++.so')}"
    env["ASAN_OPTIONS"] = f"detect_leaks=0:abort_on_error=1:halt_on_error=1:log_path={log_dir}/asan"
    env["UBSAN_OPTIONS"] = f"halt_on_error=1:abort_on_error=1:print_stacktrace=1:log_path={log_dir}/ubsan"
    env["PYTHONMALLOC"] = "malloc"
    return env


class Worker:
    def __init__(self, env):
        self.proc = subprocess.Popen([sys.executable, TOOL, "--worker"], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env,
                                     start_new_session=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        # The worker says "ready" once the module is loaded: a case's
        # timeout counts its solve, not the start-up of a fresh worker
        # (seconds on the sanitizer build of a busy machine).
        try:
            ready = self.lines.get(timeout=STARTUP_TIMEOUT) is not None
        except queue.Empty:
            ready = False
            self.kill()
        if not ready:
            self.lines.put(None)  # the first case reports the worker's death

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line)
        self.lines.put(None)

    def run(self, task, timeout):
        self.proc.stdin.write(json.dumps(task) + "\n")
        self.proc.stdin.flush()
        try:
            line = self.lines.get(timeout=timeout)
        except queue.Empty:
            self.kill()
            return {"verdict": "hang", "text": f"no answer within {timeout} s"}
        if line is None:
            code = self.proc.wait()
            return {"verdict": "crash", "text": f"worker died: {exit_description(code)}"}
        return json.loads(line)

    def kill(self):
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait()


def sanitizer_reports(log_dir, pid):
    """Text of the sanitizer reports a worker process wrote."""
    texts = []
    for path in sorted(glob.glob(f"{log_dir}/*.{pid}")):
        with open(path, errors="replace") as f:
            texts.append(f.read())
        os.rename(path, path + ".read")
    return "\n".join(texts)


def run_all(tasks, jobs, timeout, env, log_dir=None, on_result=None, cases_per_worker=None):
    """Runs every task {row, column, seed}; calls on_result(task, result).
    With cases_per_worker, a worker is replaced after that many cases: the
    sanitizer's quarantine of freed memory slows a long-lived process at
    every allocation, so after thousands of cases a check's budget of CPU
    time buys far less work there than on the library's own builds."""
    todo = queue.Queue()
    for t in tasks:
        todo.put(t)

    def slot():
        # A worker starts when a case is there for it, and is replaced after
        # a death, a hang, a sanitizer report or its share of cases.
        worker, ran = None, 0
        while True:
            try:
                task = todo.get_nowait()
            except queue.Empty:
                break
            if worker is None:
                worker, ran = Worker(env), 0
            pid = worker.proc.pid
            result = worker.run(task, timeout)
            if log_dir:
                report = sanitizer_reports(log_dir, pid)
                if report:
                    head = next((ln for ln in report.splitlines() if "ERROR" in ln or "runtime error" in ln),
                                report.splitlines()[0])
                    result = {"verdict": "sanitizer", "text": head.strip()[:300], "report": report[:4000]}
            on_result(task, result)
            ran += 1
            if result["verdict"] in ("crash", "hang", "sanitizer") or ran == cases_per_worker:
                worker.kill()
                worker = None
        if worker is not None:
            worker.kill()

    threads = [threading.Thread(target=slot) for _ in range(jobs)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

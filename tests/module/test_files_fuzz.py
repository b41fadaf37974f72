"""A bounded fuzz test of the model-file readers: a fixed seed, a few
hundred mutants of the shared models and of records of every
general-constraint kind, each read and, when accepted, queried, solved,
written and read back.  The mutants run in a child interpreter, so a crash
(or a sanitizer report in the sanitizer build) fails the test and names the
mutant."""
import pathlib
import sys

SEED, COUNT = 20261214, 300

DRIVER = """
import contextlib, io, sys
sys.path.insert(0, {tests!r})
import fuzz_files_support as fuzz
for n, (suffix, text) in enumerate(fuzz.mutants({seed}, {count})):
    path = {tmp!r} + "/mutant." + suffix
    with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write(text)
    print(n, flush=True)
    with contextlib.redirect_stdout(io.StringIO()):
        fuzz.check(path, {tmp!r})
print("done", flush=True)
"""


def test_mutated_model_files_never_crash(run_python, tmp_path):
    tests = str(pathlib.Path(__file__).parent.parent)
    proc = run_python(DRIVER.format(tests=tests, seed=SEED, count=COUNT, tmp=str(tmp_path)), check=False)
    lines = proc.stdout.split()
    if proc.returncode != 0 or lines[-1:] != ["done"]:
        last = lines[-1] if lines else "none"
        sys.path.insert(0, tests)
        import fuzz_files_support as fuzz
        suffix, text = fuzz.mutants(SEED, COUNT)[int(last)] if last.isdigit() else ("", "")
        raise AssertionError(f"mutant {last} ({suffix}) failed with exit code {proc.returncode}:\n{text}\n"
                             f"{proc.stderr[-3000:]}")

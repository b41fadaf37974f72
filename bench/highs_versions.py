"""Solve times of the shared models on two HiGHS releases, side by side.

Each side is either HiGHS's own Python package in an interpreter of its own
(`label=highspy:/path/to/python`, a virtual environment with the release
installed) or a vordalpy build (`label=vordalpy:/path/to/build/dev`, run
with this interpreter and that folder first on the path).  Every solve runs
in a fresh interpreter: the model is read first, then only the solve is
timed, silent and with default settings.  Rounds are interleaved in rotating
order so that drifting machine load falls on every side alike; the figures
are medians, and the last column is the ratio of the last side to the first.
The objective and status of each side are compared too: a model whose sides
disagree is marked.

    python bench/highs_versions.py [--rounds N] [--models DIR] \\
        h115=highspy:/tmp/venv_h115/bin/python h116=highspy:/tmp/venv_h116/bin/python \\
        before=vordalpy:/path/to/old/build/dev after=vordalpy:build/dev
"""
import argparse
import json
import os
import pathlib
import statistics
import subprocess
import sys

HIGHSPY_CHILD = """
import json, sys, time, highspy
h = highspy.Highs()
h.setOptionValue("output_flag", False)
h.readModel(sys.argv[1])
start = time.perf_counter()
h.run()
spent = time.perf_counter() - start
print(json.dumps({"time": spent, "status": h.modelStatusToString(h.getModelStatus()),
                  "objective": h.getInfo().objective_function_value}))
"""

VORDALPY_CHILD = """
import json, sys, time, vordalpy
env = vordalpy.Env(params={"OutputFlag": 0})
model = vordalpy.read(sys.argv[1], env=env)
start = time.perf_counter()
model.optimize()
spent = time.perf_counter() - start
status = {2: "Optimal", 3: "Infeasible", 4: "Infeasible or unbounded", 5: "Unbounded"}.get(model.Status, str(model.Status))
print(json.dumps({"time": spent, "status": status, "objective": model.ObjVal if model.SolCount else None}))
"""


def parse_side(text):
    label, _, rest = text.partition("=")
    kind, _, path = rest.partition(":")
    if kind not in ("highspy", "vordalpy") or not path:
        raise argparse.ArgumentTypeError(f"{text!r}: expected label=highspy:PYTHON or label=vordalpy:BUILD_DIR")
    return label, kind, path


def solve(side, model):
    _, kind, path = side
    if kind == "highspy":
        command, env = [path, "-c", HIGHSPY_CHILD, str(model)], None
    else:
        command = [sys.executable, "-c", VORDALPY_CHILD, str(model)]
        env = dict(os.environ, PYTHONPATH=str(pathlib.Path(path).resolve()))
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=3600)
    if done.returncode:
        raise RuntimeError(f"{side[0]} on {model.name}: {done.stderr[-2000:]}")
    return json.loads(done.stdout.strip().splitlines()[-1])


def agree(results):
    statuses = {r["status"] for r in results}
    objectives = [r["objective"] for r in results if r["objective"] is not None]
    if len(statuses) > 1:
        return False
    return not objectives or max(objectives) - min(objectives) <= 1e-6 * max(1.0, max(abs(v) for v in objectives))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("sides", nargs="+", type=parse_side)
    parser.add_argument("--models", default="/work/shared/data/models")
    args = parser.parse_args()
    models = sorted(pathlib.Path(args.models).glob("*.mps"))
    labels = [side[0] for side in args.sides]
    print("| model | " + " | ".join(f"{label} (s)" for label in labels) + f" | {labels[-1]} / {labels[0]} | answers |")
    print("|---" * (len(labels) + 3) + "|")
    totals = {label: 0.0 for label in labels}
    for model in models:
        times = {label: [] for label in labels}
        last = {}
        for round_ in range(args.rounds):
            shift = round_ % len(args.sides)
            for side in args.sides[shift:] + args.sides[:shift]:
                result = solve(side, model)
                times[side[0]].append(result["time"])
                last[side[0]] = result
        medians = {label: statistics.median(times[label]) for label in labels}
        for label in labels:
            totals[label] += medians[label]
        ratio = medians[labels[-1]] / max(medians[labels[0]], 1e-9)
        answers = "same" if agree(list(last.values())) else "DIFFER: " + "; ".join(
            f"{label} {last[label]['status']} {last[label]['objective']}" for label in labels)
        print(f"| {model.stem} | " + " | ".join(f"{medians[label]:.4f}" for label in labels) +
              f" | {ratio:.2f} | {answers} |", flush=True)
    ratio = totals[labels[-1]] / max(totals[labels[0]], 1e-9)
    print("| total | " + " | ".join(f"{totals[label]:.3f}" for label in labels) + f" | {ratio:.2f} | |")


if __name__ == "__main__":
    main()

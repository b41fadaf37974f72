"""What the benches against Clarabel share: each measurement in a fresh
interpreter (the script run again with --child SIDE KIND SIZE), rounds
interleaved so that the load of the machine falls on both sides alike."""
import argparse
import json
import os
import subprocess
import sys

SIDES = ("vordalpy", "clarabel")


def child_result(script, side, kind, size, timeout, failed):
    """The last line of the child's output as JSON; `failed` with a status
    where the child timed out or died."""
    cmd = [sys.executable, os.path.abspath(script), "--child", side, kind, str(size)]
    try:
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return dict(failed, status="timeout")
    lines = out.stdout.strip().splitlines()
    if out.returncode != 0 or not lines:
        return dict(failed, status="crash: " + out.stderr.strip()[-200:])
    return json.loads(lines[-1])


def interleaved(cases, rounds, run):
    """{(case, side): [run(side, *case) of each round]}, every case on both
    sides in turn within a round."""
    results = {(case, side): [] for case in cases for side in SIDES}
    for _ in range(rounds):
        for case in cases:
            for side in SIDES:
                results[(case, side)].append(run(side, *case))
    return results


def load_line(rounds):
    load = os.getloadavg()
    return (f"Rounds: {rounds}; load average at the end {load[0]:.1f}, {load[1]:.1f}, {load[2]:.1f} "
            f"on {os.cpu_count()} cores\n")


def parse_args(default_rounds, default_kinds, default_timeout, child):
    """The benches' command line: [rounds] [--kinds ...] [--timeout S]; run
    as a child (--child SIDE KIND SIZE), prints child(side, kind, size) as
    JSON and returns None."""
    parser = argparse.ArgumentParser()
    parser.add_argument("rounds", nargs="?", type=int, default=default_rounds)
    parser.add_argument("--kinds", default=",".join(default_kinds))
    parser.add_argument("--timeout", type=float, default=default_timeout)
    parser.add_argument("--child", nargs=3)
    args = parser.parse_args()
    if args.child:
        side, kind, size = args.child
        print(json.dumps(child(side, kind, int(size))))
        return None
    return args

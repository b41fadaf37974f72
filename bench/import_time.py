"""Time of `import vordalpy` in a fresh interpreter, beyond the interpreter's
own start-up (target: well under 150 ms)."""
import statistics
import subprocess
import sys

RUNS = 15


def timed(code):
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    return float(out.stdout)


def main():
    probe = "import time; t = time.perf_counter(); {imp}; print(time.perf_counter() - t)"
    baseline = [timed(probe.format(imp="pass")) for _ in range(RUNS)]
    module = [timed(probe.format(imp="import vordalpy")) for _ in range(RUNS)]
    median_ms = (statistics.median(module) - statistics.median(baseline)) * 1000
    print(f"import vordalpy: median {median_ms:.1f} ms over {RUNS} runs (min {min(module) * 1000:.1f} ms)")


if __name__ == "__main__":
    main()

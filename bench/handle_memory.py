"""Memory per model create/dispose cycle: a long-running service that makes
and frees models must stay flat.  Prints the growth of the resident set
over the cycles, in bytes per cycle (close to 0 when flat).

    PYTHONPATH=build/dev python bench/handle_memory.py [cycles]
"""
import gc
import sys

import vordalpy


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * 4096


def cycle(env, n):
    for _ in range(n):
        vordalpy.Model(env=env).dispose()


def main():
    cycles = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    env = vordalpy.Env()
    cycle(env, 2_000)  # warm caches and allocator pools
    gc.collect()
    before = resident_bytes()
    cycle(env, cycles)
    gc.collect()
    after = resident_bytes()
    print(f"{cycles} model create/dispose cycles: {(after - before) / cycles:.1f} bytes per cycle "
          f"(resident {before / 2**20:.1f} MiB -> {after / 2**20:.1f} MiB)")
    env.dispose()


if __name__ == "__main__":
    main()

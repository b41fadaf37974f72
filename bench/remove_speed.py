"""Removal speed: 200 000 variables marked by one Model.remove call.

Timed: the remove call on the flat list of handles, on the same handles as
a dict of lists (nesting), and the update that then deletes them.
"""
import gc
import time

import vordalpy

COUNT = 200_000


def fresh_model(env):
    m = vordalpy.Model("bench", env)
    m.addVars(COUNT)
    m.update()
    return m


def seconds(fn):
    gc.collect()
    start = time.perf_counter()
    fn()
    return time.perf_counter() - start


def main():
    env = vordalpy.Env(params={"OutputFlag": 0})
    with fresh_model(env) as m:
        handles = m.getVars()
        flat = seconds(lambda: m.remove(handles))
        apply = seconds(m.update)
    with fresh_model(env) as m:
        handles = m.getVars()
        nested = {k: handles[k:k + 100] for k in range(0, COUNT, 100)}
        nest = seconds(lambda: m.remove(nested))
    print(f"remove {COUNT} variables, flat list:      {flat * 1e3:8.1f} ms")
    print(f"remove {COUNT} variables, dict of lists:  {nest * 1e3:8.1f} ms")
    print(f"update deleting them:                   {apply * 1e3:8.1f} ms")
    env.dispose()


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Times 10^7 one-sample steps of the running variance three ways:
plenvask.simulate, Block.run in one call, and Block.run in calls of 10^5
steps; the cases interleave, and the medians of the repetitions and their
costs per step are printed.

Run from the source root:
    PYTHONPATH=build/default/python taskset -c 7 /usr/bin/python3 python/benchmarks/block_run.py
"""

import time
import warnings

import numpy as np

import plenvask

STEPS = 10**7
CHUNK = 10**5


def in_chunks(x):
    with plenvask.Block(running=True) as block:
        return np.concatenate([block.run(x[first:first + CHUNK])
                               for first in range(0, STEPS, CHUNK)]).reshape(STEPS)


def main():
    warnings.simplefilter("ignore", plenvask.BlockWarning)
    x = np.random.default_rng(0).normal(5.0, 1.0, STEPS)

    def one_call():
        with plenvask.Block(running=True) as block:
            return block.run(x).reshape(STEPS)

    cases = {"simulate": lambda: plenvask.simulate(x, running=True),
             "Block.run, one call": one_call,
             f"Block.run, calls of {CHUNK}": lambda: in_chunks(x)}
    times = {name: [] for name in cases}
    results = {}
    for _ in range(5):
        for name, call in cases.items():
            start = time.perf_counter()
            results[name] = call()
            times[name].append(time.perf_counter() - start)
    reference = results["simulate"]
    for name, result in results.items():
        assert np.array_equal(result.view(np.uint64), reference.view(np.uint64)), name
    base = np.median(times["simulate"])
    for name, values in times.items():
        median = np.median(values)
        print(f"{name:>24}: {median:6.3f} s, {median / STEPS * 1e9:5.1f} ns a step, "
              f"{median / base:4.2f} x simulate")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""numpy as a peer of the block, on the shapes of the benchmark suite.

Non-running cases: numpy.var (or numpy.std) with ddof=1 along axis 0 of a
rows x cols array stored column by column, like the block's input. Running
cases: a cumsum-based running variance over each step's rows x cols frame
(1 x width for a sample-based input), carrying the sums from step to step.

Reads case names (NonRunning/real/double/var/64x64 and the like) from the
command line or standard input; prints one JSON object per case with the
median samples per second over the repetitions.
"""
import argparse
import json
import sys
import time

import numpy as np


def parse(name):
    mode, kind, precision, fcn, shape = name.split("/")
    rows, cols = (int(v) for v in shape.split("x"))
    return mode, kind == "complex", precision == "single", fcn == "std", rows, cols


def make_input(is_complex, single, rows, cols):
    random = np.random.default_rng(12345)
    real = np.float32 if single else np.float64
    if is_complex:
        values = random.normal(3.0, 2.0, (rows, cols)) + 1j * random.normal(3.0, 2.0, (rows, cols))
        values = values.astype(np.complex64 if single else np.complex128)
    else:
        values = random.normal(3.0, 2.0, (rows, cols)).astype(real)
    return np.asfortranarray(values)


def abs2(x):
    return x.real * x.real + x.imag * x.imag if np.iscomplexobj(x) else x * x


def non_running_step(x, std):
    fn = np.std if std else np.var
    return lambda: fn(x, ddof=1, axis=0)


def running_step(x, std):
    rows, cols = x.shape
    state = {"s1": np.zeros(cols, dtype=x.dtype), "s2": np.zeros(cols, dtype=abs2(x).dtype),
             "count": 0}
    offsets = np.arange(1, rows + 1, dtype=abs2(x).dtype)[:, None]

    def step():
        cs1 = np.cumsum(x, axis=0)
        cs1 += state["s1"]
        cs2 = np.cumsum(abs2(x), axis=0)
        cs2 += state["s2"]
        n = offsets + state["count"]
        y = (cs2 - abs2(cs1) / n) / (n - 1)
        if std:
            y = np.sqrt(y)
        state["s1"], state["s2"] = cs1[-1], cs2[-1]
        state["count"] += rows
        return y

    return step


def time_step(step, min_time, repetitions):
    step()
    rates = []
    for _ in range(repetitions):
        calls, start = 0, time.perf_counter()
        while True:
            step()
            calls += 1
            elapsed = time.perf_counter() - start
            if elapsed >= min_time:
                break
        rates.append(calls / elapsed)
    rates.sort()
    return rates[len(rates) // 2]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cases", nargs="*")
    parser.add_argument("--min-time", type=float, default=0.2)
    parser.add_argument("--repetitions", type=int, default=5)
    args = parser.parse_args()
    names = args.cases or [line.strip() for line in sys.stdin if line.strip()]
    with np.errstate(divide="ignore", invalid="ignore"):
        for name in names:
            mode, is_complex, single, std, rows, cols = parse(name)
            x = make_input(is_complex, single, rows, cols)
            step = non_running_step(x, std) if mode == "NonRunning" else running_step(x, std)
            steps_per_second = time_step(step, args.min_time, args.repetitions)
            print(json.dumps({"case": name, "items_per_second": steps_per_second * rows * cols}),
                  flush=True)


if __name__ == "__main__":
    main()

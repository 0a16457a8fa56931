#!/usr/bin/python3
"""What a pandas DataFrame or Series or an xarray DataArray adds to
plenvask.simulate's time over the same values as a C-contiguous NumPy array,
against the yardstick of one copy of the data: np.ascontiguousarray of the
container's values as they lie (none for a DataFrame made from a C-ordered
array, a transpose for one made column by column, a strided gather for a
column of a DataFrame) and a plain copy of as many bytes; and a NumPy array
in Fortran order, which a DataFrame made column by column holds, and a
column of a 2-D array, which a DataFrame's column is. Running variance
of --steps x --channels float64; cases interleaved, --repeats runs each,
medians.

Run from the source root:
    PYTHONPATH=build/default/python taskset -c 7 /usr/bin/python3 \\
        python/benchmarks/labelled_speed.py
"""

import argparse
import statistics
import time
import warnings

import numpy as np
import pandas as pd
import xarray as xr

import plenvask


def timed(run):
    start = time.perf_counter()
    run()
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--steps", type=int, default=2 * 10**6)
    parser.add_argument("--channels", type=int, default=8)
    parser.add_argument("--repeats", type=int, default=7)
    args = parser.parse_args()
    warnings.simplefilter("ignore", plenvask.BlockWarning)
    values = np.random.default_rng(0).normal(5.0, 1.0, (args.steps, args.channels))
    index = pd.date_range("2024-01-01", periods=args.steps, freq="s", name="time")
    names = [f"c{k}" for k in range(args.channels)]
    frame = pd.DataFrame(values, index=index, columns=names)
    by_columns = pd.DataFrame({name: values[:, k] for k, name in enumerate(names)}, index=index)
    column = np.ascontiguousarray(values[:, 0])
    strided, series = frame["c0"], pd.Series(column, index=index, name="c0")
    array = xr.DataArray(values, dims=("time", "channel"), coords={"time": index,
                                                                   "channel": names})

    def run(x):
        return lambda: plenvask.simulate(x, running=True)

    def copy(x):
        return lambda: np.ascontiguousarray(x.to_numpy() if hasattr(x, "to_numpy") else x.values)

    cases = {
        "array (S, W)": run(values),
        "array (S, W) in Fortran order": run(np.asfortranarray(values)),
        "DataFrame of an array": run(frame),
        "DataFrame by columns": run(by_columns),
        "DataArray (S, W)": run(array),
        "array (S,)": run(column),
        "array (S,), a column of an array": run(values[:, 0]),
        "Series": run(series),
        "Series, a column of a DataFrame": run(strided),
    }
    yardsticks = {
        "copy (S, W)": lambda: values.copy(),
        "copy (S, W) of a DataFrame by columns": copy(by_columns),
        "copy (S,)": lambda: column.copy(),
        "copy (S,) of a column of a DataFrame": copy(strided),
    }
    # Each labelled case: its plain case and its yardsticks (as it lies, plain).
    compared = {
        "DataFrame of an array": ("array (S, W)", "copy (S, W)", "copy (S, W)"),
        "DataFrame by columns": ("array (S, W)", "copy (S, W) of a DataFrame by columns",
                                 "copy (S, W)"),
        "DataArray (S, W)": ("array (S, W)", "copy (S, W)", "copy (S, W)"),
        "Series": ("array (S,)", "copy (S,)", "copy (S,)"),
        "Series, a column of a DataFrame": ("array (S,)", "copy (S,) of a column of a DataFrame",
                                            "copy (S,)"),
    }
    assert np.array_equal(cases["DataFrame by columns"]().to_numpy(), cases["array (S, W)"]())
    everything = {**cases, **yardsticks}
    times = {name: [] for name in everything}
    for _ in range(args.repeats):
        for name, case in everything.items():
            times[name].append(timed(case))
    median = {name: statistics.median(values) for name, values in times.items()}
    print(f"{args.steps} steps x {args.channels} channels of float64, running variance, medians "
          f"of {args.repeats} interleaved runs:")
    for name, value in median.items():
        print(f"  {name:40s} {value * 1e3:8.1f} ms")
    for name, (plain, laid, flat) in compared.items():
        added = median[name] - median[plain]
        print(f"  {name}: adds {added * 1e3:.1f} ms to {plain}; one copy as it lies "
              f"{median[laid] * 1e3:.1f} ms, a plain copy {median[flat] * 1e3:.1f} ms")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Times plenvask.simulate and Block.run on arrays against a warm copy of the
same input (np.copyto into a buffer of the input's size that was written
before), in one process, the cases interleaved: frames (32, 1024, 256) and
samples (200000, 64) of the running variance, frames (16, 4096, 1024) of the
non-running variance, 10^7 one-sample steps, and a loop of Block.run over
chunks of a long input. Each case is run with the accuracy check and without
it; prints the median and the fastest of the repetitions in seconds, the
runs in warm copies of the input (median over median, fastest over
fastest) and the check's cost (with it over without it).

Run from the source root, pinned to the cores the run may have:
    PYTHONPATH=build/default/python taskset -c 11-13 /usr/bin/python3 \\
        python/benchmarks/data_path.py [--repetitions 7] [--cases frames,samples]
"""

import argparse
import time
import warnings

import numpy as np

import plenvask


def frames_running():
    return np.random.default_rng(1).normal(5.0, 2.0, (32, 1024, 256)), \
        dict(running=True, frames=True)


def frames_columns():
    return np.random.default_rng(2).normal(5.0, 2.0, (16, 4096, 1024)), \
        dict(running=False, frames=True)


def samples_running():
    return np.random.default_rng(3).normal(5.0, 2.0, (200000, 64)), dict(running=True)


def one_sample():
    return np.random.default_rng(4).normal(5.0, 2.0, 10**7), dict(running=True)


def chunks_running():
    # 10 chunks of 200 MB of 1000 channels, one Block.run each.
    return np.random.default_rng(5).normal(5.0, 2.0, (250000, 1000)), dict(running=True)


CASES = {
    "frames 32x1024x256 running": ("frames", frames_running, "simulate"),
    "frames 16x4096x1024 columns": ("columns", frames_columns, "simulate"),
    "samples 200000x64 running": ("samples", samples_running, "simulate"),
    "one sample 10^7 running": ("one", one_sample, "simulate"),
    "Block.run 10 x 200 MB chunks": ("chunks", chunks_running, "chunks"),
}


def in_chunks(x, options, accuracy_check):
    chunk = x.shape[0] // 10
    with plenvask.Block(dims=x.shape[1], accuracy_check=accuracy_check, **options) as block:
        last = None
        for first in range(0, x.shape[0], chunk):
            last = block.run(x[first:first + chunk])[-1]
        return last


def timed(call):
    start = time.perf_counter()
    result = call()
    return time.perf_counter() - start, result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--repetitions", type=int, default=7)
    parser.add_argument("--cases", default="frames,columns,samples,one,chunks",
                        help="a comma-separated selection of frames, columns, samples, one, "
                        "chunks")
    options = parser.parse_args()
    chosen = set(options.cases.split(","))
    warnings.simplefilter("ignore", plenvask.BlockWarning)
    print(f"{'case':<30}{'copy s':>9}{'check s':>9}{'none s':>9}{'x copy':>8}{'none x':>8}"
          f"{'check x':>9}   (median; fastest)")
    for name, (key, make, kind) in CASES.items():
        if key not in chosen:
            continue
        x, settings = make()
        warm = np.empty_like(x)
        np.copyto(warm, x)
        runs = {
            "copy": lambda: np.copyto(warm, x),
            "check": (lambda: plenvask.simulate(x, **settings)) if kind == "simulate" else
            (lambda: in_chunks(x, settings, True)),
            "none": (lambda: plenvask.simulate(x, accuracy_check=False, **settings))
            if kind == "simulate" else (lambda: in_chunks(x, settings, False)),
        }
        times = {run: [] for run in runs}
        results = {}
        for _ in range(options.repetitions):
            for run, call in runs.items():
                seconds, results[run] = timed(call)
                times[run].append(seconds)
            del results["copy"]
        check, none = results["check"], results["none"]
        assert np.array_equal(np.asarray(check).view(np.uint8), np.asarray(none).view(np.uint8))
        for statistic, label in ((np.median, "median"), (np.min, "fastest")):
            copy, checked, unchecked = (float(statistic(times[run])) for run in runs)
            print(f"{name if label == 'median' else '':<30}{copy:>9.4f}{checked:>9.4f}"
                  f"{unchecked:>9.4f}{checked / copy:>8.2f}{unchecked / copy:>8.2f}"
                  f"{checked / unchecked:>9.2f}   {label}")
        del x, warm, results, check, none


if __name__ == "__main__":
    main()

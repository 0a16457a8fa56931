#!/usr/bin/python3
"""Times the running variance of 10^7 samples three ways: plenvask.simulate
on an array in memory (with the host's accuracy check, as by default, and
without it), the text round trip (numpy.savetxt, plenvask-sim,
numpy.loadtxt), and a numpy.cumsum-based running variance; as one channel
of 10^7 steps and as 10^3 steps of 10^4 channels. Prints one line per case
with the median seconds of the repetitions and the ratios.

Run with PYTHONPATH=build/default/python from the source root:
    /usr/bin/python3 python/benchmarks/speed.py [--sim build/default/plenvask-sim]
"""

import argparse
import os
import subprocess
import tempfile
import time
import warnings

import numpy as np

import plenvask

SAMPLES = 10**7


def cumsum_running_variance(x):
    """Every channel's running sample variance along the first axis."""
    n = np.arange(1, x.shape[0] + 1, dtype=np.float64).reshape((-1, ) + (1, ) * (x.ndim - 1))
    s1 = np.cumsum(x, axis=0)
    s2 = np.cumsum(x * x, axis=0)
    with np.errstate(invalid="ignore", divide="ignore"):
        y = (s2 - s1 * s1 / n) / (n - 1)
    y[0] = 0.0
    return y


def text_round_trip(x, sim):
    """The same running variance through text files and plenvask-sim."""
    with tempfile.TemporaryDirectory() as folder:
        data, out = os.path.join(folder, "in.txt"), os.path.join(folder, "out.txt")
        np.savetxt(data, x.reshape(x.shape[0], -1), fmt="%.17g")
        subprocess.run([sim, "--running", "1", "--input", data, "--output", out], check=True)
        return np.loadtxt(out, delimiter=",")


def median_seconds(call, repetitions):
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return float(np.median(times))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sim", default="build/default/plenvask-sim")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--no-text", action="store_true", help="leave the text round trip out")
    options = parser.parse_args()
    rng = np.random.default_rng(1)
    print(f"{'case':<16}{'simulate s':>12}{'no check s':>12}{'cumsum s':>10}{'text s':>9}"
          f"{'x cumsum':>10}{'x text':>8}")
    for name, shape in (("1 x 10^7 steps", (SAMPLES, )), ("10^4 x 10^3", (1000, 10000))):
        x = rng.normal(5.0, 2.0, shape)
        with warnings.catch_warnings():
            # The accuracy check's findings on random data are not the subject here.
            warnings.simplefilter("ignore", plenvask.BlockWarning)
            block = median_seconds(lambda: plenvask.simulate(x, running=True),
                                   options.repetitions)
            unchecked = median_seconds(
                lambda: plenvask.simulate(x, running=True, accuracy_check=False),
                options.repetitions)
        peer = median_seconds(lambda: cumsum_running_variance(x), options.repetitions)
        text = float("nan")
        if not options.no_text:
            text = median_seconds(lambda: text_round_trip(x, options.sim), 1)
        print(f"{name:<16}{block:>12.3f}{unchecked:>12.3f}{peer:>10.3f}{text:>9.1f}"
              f"{block / peer:>10.2f}{text / block:>8.0f}")


if __name__ == "__main__":
    main()

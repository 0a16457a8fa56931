#!/usr/bin/python3
"""Times plenvask-sim's text path against its yardsticks, in interleaved
rounds: 10^7 one-value lines with --running 1 (the accuracy check on)
beside numpy.loadtxt reading the same file alone, and 10^5 lines of 100
values with --running 1 --last beside the table reader parsing that file
alone (melquarvent_bench's text/parse-alone). Prints the median and the
fastest seconds of each and their ratios.

With --peer SIM, another plenvask-sim (an earlier build, copied aside with
the melquarvent.so beside it) runs the same two runs in the same rounds, and
the ratios say how this build stands to it.

Run from the source root, pinned to the cores the run may use:
    taskset -c 11-13 /usr/bin/python3 python/benchmarks/text_speed.py
"""

import argparse
import json
import os
import subprocess
import tempfile
import time

import numpy as np


def seconds(call):
    start = time.perf_counter()
    call()
    return time.perf_counter() - start


def run_sim(sim, *args):
    subprocess.run([sim, *args], check=True, stdout=subprocess.DEVNULL)


def parse_alone(bench, path):
    """The table reader's own seconds over the file, as the benchmark reports them."""
    out = subprocess.run([bench, "--benchmark_filter=^text/parse-alone$",
                          "--benchmark_min_time=0", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True,
                         env={**os.environ, "PLENVASK_TEXT_FILE": path}).stdout
    return json.loads(out)["benchmarks"][0]["real_time"] / 1e3


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build/default")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--peer", help="another plenvask-sim to time in the same rounds")
    options = parser.parse_args()
    sim = os.path.join(options.build, "plenvask-sim")
    bench = os.path.join(options.build, "bench", "melquarvent_bench")
    rng = np.random.default_rng(2)
    names = ["loadtxt", "sim one", "parse alone", "sim wide --last"]
    if options.peer:
        names += ["peer one", "peer wide --last"]
    times = {name: [] for name in names}
    with tempfile.TemporaryDirectory() as folder:
        one, wide = os.path.join(folder, "one.txt"), os.path.join(folder, "wide.txt")
        np.savetxt(one, rng.normal(5.0, 2.0, 10**7), fmt="%.17g")
        np.savetxt(wide, rng.normal(5.0, 2.0, (10**5, 100)), fmt="%.17g", delimiter=",")
        out = os.path.join(folder, "out.txt")
        for _ in range(options.rounds):
            times["loadtxt"].append(seconds(lambda: np.loadtxt(one)))
            times["sim one"].append(
                seconds(lambda: run_sim(sim, "--input", one, "--running", "1", "--output", out)))
            times["parse alone"].append(parse_alone(bench, wide))
            times["sim wide --last"].append(
                seconds(lambda: run_sim(sim, "--input", wide, "--running", "1", "--last")))
            if options.peer:
                times["peer one"].append(seconds(
                    lambda: run_sim(options.peer, "--input", one, "--running", "1", "--output",
                                    out)))
                times["peer wide --last"].append(seconds(
                    lambda: run_sim(options.peer, "--input", wide, "--running", "1", "--last")))
    for name, values in times.items():
        print(f"{name:<16} median {np.median(values):.3f} s  fastest {min(values):.3f} s")
    pairs = [("loadtxt", "sim one"), ("parse alone", "sim wide --last")]
    if options.peer:
        pairs += [("peer one", "sim one"), ("peer wide --last", "sim wide --last")]
    for (peer, ours) in pairs:
        print(f"{ours} / {peer}: median {np.median(times[ours]) / np.median(times[peer]):.2f}"
              f"  fastest {min(times[ours]) / min(times[peer]):.2f}")


if __name__ == "__main__":
    main()

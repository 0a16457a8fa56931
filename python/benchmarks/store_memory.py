#!/usr/bin/python3
"""plenvask.simulate over a dataset not in memory: the peak growth of the
process's anonymous memory (what it owns, beside the file's pages the
kernel caches) and the time, for an h5py dataset, a zarr array and an .npy
memory map of --megabytes of float64, running variance with last=True, and
with out= into an h5py dataset; against the same file loaded whole into
memory first. Each case runs in a process of its own, the memory sampled
every millisecond by a thread while the steps run without the GIL. Makes
the files in --folder and removes them.

Run from the source root:
    PYTHONPATH=build/default/python taskset -c 7 /usr/bin/python3 \\
        python/benchmarks/store_memory.py
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import warnings

import numpy as np

# Case -> (the file read, what simulate returns: "last", "out" into an h5py
# dataset, or "whole", the result in memory).
CASES = {
    "npy loaded, last": ("npy loaded", "last"),
    "memmap, last": ("memmap", "last"),
    "h5py, last": ("h5py", "last"),
    "zarr, last": ("zarr", "last"),
    "h5py, out= h5py": ("h5py", "out"),
    "h5py, whole result": ("h5py", "whole"),
}


def anonymous_mb():
    with open("/proc/self/status") as file:
        for line in file:
            if line.startswith("RssAnon:"):
                return int(line.split()[1]) / 1024
    return 0.0


class PeakWatch:
    """The largest anonymous memory seen while it lives, sampled every ms."""

    def __init__(self):
        self.peak = anonymous_mb()
        self._done = threading.Event()
        self._thread = threading.Thread(target=self._watch, daemon=True)

    def _watch(self):
        while not self._done.wait(0.001):
            self.peak = max(self.peak, anonymous_mb())

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._done.set()
        self._thread.join()
        self.peak = max(self.peak, anonymous_mb())


def make_files(folder, megabytes, channels):
    import h5py
    import zarr

    steps = int(megabytes * 2**20 / 8 / channels)
    rng = np.random.default_rng(0)
    npy = np.lib.format.open_memmap(os.path.join(folder, "x.npy"), mode="w+", dtype=np.float64,
                                    shape=(steps, channels))
    chunk = 10**5
    with h5py.File(os.path.join(folder, "x.h5"), "w") as h5:
        data = h5.create_dataset("x", shape=(steps, channels), dtype="f8",
                                 chunks=(min(chunk, steps), channels))
        array = zarr.open(os.path.join(folder, "x.zarr"), mode="w", shape=(steps, channels),
                          chunks=(min(chunk, steps), channels), dtype="f8")
        for first in range(0, steps, chunk):
            part = rng.normal(5.0, 1.0, (min(chunk, steps - first), channels))
            npy[first:first + len(part)] = part
            data[first:first + len(part)] = part
            array[first:first + len(part)] = part
    npy.flush()
    return steps


def run_case(case, folder):
    """One case in this process: prints the peak growth in MB and the time."""
    import h5py
    import zarr

    import plenvask

    warnings.simplefilter("ignore", plenvask.BlockWarning)
    source, result = CASES[case]
    files = []
    if source == "h5py":
        files.append(h5py.File(os.path.join(folder, "x.h5"), "r"))
        x = files[0]["x"]
    elif source == "zarr":
        x = zarr.open(os.path.join(folder, "x.zarr"), mode="r")
    else:
        x = np.load(os.path.join(folder, "x.npy"), mmap_mode="r")
    out = None
    if result == "out":
        files.append(h5py.File(os.path.join(folder, "y.h5"), "w"))
        out = files[-1].create_dataset("y", shape=x.shape, dtype="f8")
    before = anonymous_mb()
    start = time.perf_counter()
    with PeakWatch() as watch:
        if source == "npy loaded":
            x = np.array(x)
        y = plenvask.simulate(x, running=True, last=result == "last", out=out)
    elapsed = time.perf_counter() - start
    check = float(np.asarray(y if result == "last" else y[-1])[0])
    for file in files:
        file.close()
    print(f"{watch.peak - before:.1f} {elapsed:.3f} {check!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--megabytes", type=float, default=384.0)
    parser.add_argument("--channels", type=int, default=8)
    parser.add_argument("--folder", default=tempfile.gettempdir())
    parser.add_argument("--case", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.case:
        return run_case(args.case, args.folder)
    folder = tempfile.mkdtemp(prefix="store-memory-", dir=args.folder)
    try:
        steps = make_files(folder, args.megabytes, args.channels)
        print(f"{steps} steps x {args.channels} channels of float64 ({args.megabytes:g} MB), "
              "running variance; anonymous memory's peak growth and time, one process a case")
        for case in CASES:
            run = subprocess.run([sys.executable, __file__, "--case", case, "--folder", folder],
                                 capture_output=True, text=True, check=True)
            growth, elapsed, check = run.stdout.split()
            print(f"  {case:20s} +{float(growth):7.1f} MB  {float(elapsed):6.2f} s  "
                  f"(last step's first output {check})")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()

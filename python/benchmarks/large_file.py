#!/usr/bin/python3
"""The running variance of an .npy file opened with np.load(mmap_mode="r")
and fed to Block.run in chunks of steps: the time, and the process's peak
memory, anonymous (what the process owns) and resident in all (with the
file's pages that the kernel keeps cached while memory is free and drops
when it is needed). Makes the file first (--gigabytes of float64,
--channels wide) in --folder, and removes it.

Run from the source root:
    PYTHONPATH=build/default/python taskset -c 7 /usr/bin/python3 python/benchmarks/large_file.py
"""

import argparse
import os
import tempfile
import time
import warnings

import numpy as np

import plenvask


def status(field):
    """A memory figure of /proc/self/status, in MB."""
    with open("/proc/self/status") as file:
        for line in file:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    return 0.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--gigabytes", type=float, default=2.0)
    parser.add_argument("--channels", type=int, default=1000)
    parser.add_argument("--chunk-steps", type=int, default=10**4)
    parser.add_argument("--folder", default=tempfile.gettempdir())
    args = parser.parse_args()
    warnings.simplefilter("ignore", plenvask.BlockWarning)
    steps = int(args.gigabytes * 2**30 / 8 / args.channels)
    path = os.path.join(args.folder, "large-file-benchmark.npy")
    try:
        out = np.lib.format.open_memmap(path, mode="w+", dtype=np.float64,
                                        shape=(steps, args.channels))
        rng = np.random.default_rng(0)
        for first in range(0, steps, args.chunk_steps):
            out[first:first + args.chunk_steps] = rng.normal(
                5.0, 1.0, (min(args.chunk_steps, steps - first), args.channels))
        out.flush()
        del out
        before = status("RssAnon")
        x = np.load(path, mmap_mode="r")
        peak_anon, peak_resident = before, status("VmRSS")
        start = time.perf_counter()
        with plenvask.Block(running=True, dims=args.channels) as block:
            for first in range(0, steps, args.chunk_steps):
                last = block.run(x[first:first + args.chunk_steps])[-1]
                peak_anon = max(peak_anon, status("RssAnon"))
                peak_resident = max(peak_resident, status("VmRSS"))
        elapsed = time.perf_counter() - start
        chunk_mb = args.chunk_steps * args.channels * 8 / 2**20
        print(f"{steps} steps x {args.channels} channels ({os.path.getsize(path) / 2**30:.2f} "
              f"GiB), chunks of {args.chunk_steps} steps ({chunk_mb:.0f} MiB in, as much out)")
        print(f"time {elapsed:.2f} s ({elapsed / (steps * args.channels) * 1e9:.2f} ns a sample)")
        print(f"anonymous memory: {before:.0f} MiB before, peak {peak_anon:.0f} MiB "
              f"(+{peak_anon - before:.0f} MiB); peak resident in all {peak_resident:.0f} MiB")
        print(f"last step's first outputs: {last[:2]}")
    finally:
        if os.path.exists(path):
            os.remove(path)


if __name__ == "__main__":
    main()

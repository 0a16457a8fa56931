#!/usr/bin/python3
"""plenvask.dask.simulate over an .npy file opened with np.load(mmap_mode="r"),
on Dask's threaded scheduler and on a LocalCluster of worker processes: the
time, and the growth of the anonymous memory (what the processes own, not
the file's cached pages) of this process and its workers. The threads share
the mapping; the graph carries the array to each worker process, which holds
a copy. Makes the file first (--megabytes of float64, --channels wide) in
--folder, and removes it.

Run from the source root:
    PYTHONPATH=build/default/python taskset -c 8-11 /usr/bin/python3 python/benchmarks/dask_memmap.py
"""

import argparse
import os
import shutil
import tempfile
import threading
import time
import warnings

import dask.array as da
import numpy as np
import psutil
from dask.distributed import Client, LocalCluster

import plenvask
import plenvask.dask


def anonymous_bytes(processes):
    total = 0
    for process in processes:
        try:
            with open(f"/proc/{process.pid}/status") as file:
                total += next(int(line.split()[1]) * 1024 for line in file
                              if line.startswith("RssAnon:"))
        except (OSError, StopIteration):
            pass
    return total


def tree():
    me = psutil.Process()
    return [me] + me.children(recursive=True)


def timed_with_peak(compute):
    """compute()'s result, its time and the peak growth of the tree's anonymous memory."""
    before, peak, done = anonymous_bytes(tree()), [0], threading.Event()

    def watch():
        while not done.is_set():
            peak[0] = max(peak[0], anonymous_bytes(tree()))
            time.sleep(0.02)

    watcher = threading.Thread(target=watch)
    watcher.start()
    start = time.monotonic()
    result = compute()
    seconds = time.monotonic() - start
    done.set()
    watcher.join()
    return result, seconds, max(peak[0] - before, 0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--megabytes", type=float, default=400)
    parser.add_argument("--channels", type=int, default=1000)
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--folder", default=tempfile.gettempdir())
    args = parser.parse_args()
    warnings.simplefilter("ignore", plenvask.BlockWarning)
    steps = int(args.megabytes * 1e6 / 8 / args.channels)
    # The file goes in a folder of the run's own, made for it and removed after.
    folder = tempfile.mkdtemp(prefix="dask-memmap-", dir=args.folder)
    path = os.path.join(folder, "x.npy")
    try:
        np.save(path, np.random.default_rng(0).normal(5.0, 1.0, (steps, args.channels)))
        x = np.load(path, mmap_mode="r")
        chunks = (10**4, max(args.channels // args.workers, 1))
        last = plenvask.dask.simulate(da.from_array(x, chunks=chunks), running=True)[-1]
        expected = plenvask.simulate(np.asarray(x), running=True)[-1]
        print(f"{steps} steps x {args.channels} channels ({x.nbytes / 2**30:.2f} GiB), "
              f"chunks {chunks}, {args.workers} workers")
        result, seconds, grown = timed_with_peak(
            lambda: last.compute(scheduler="threads", num_workers=args.workers))
        assert np.array_equal(result, expected)
        print(f"threaded scheduler: {seconds:.2f} s, anonymous memory +{grown / 2**30:.2f} GiB")
        with LocalCluster(n_workers=args.workers, threads_per_worker=1, host="127.0.0.1",
                          dashboard_address="127.0.0.1:0", worker_dashboard_address="127.0.0.1:0",
                          memory_limit=None) as cluster, Client(cluster) as client:
            client.wait_for_workers(args.workers)
            client.run(warnings.simplefilter, "ignore", plenvask.BlockWarning)
            result, seconds, grown = timed_with_peak(lambda: client.compute(last).result())
        assert np.array_equal(result, expected)
        print(f"{args.workers} worker processes: {seconds:.2f} s, "
              f"anonymous memory +{grown / 2**30:.2f} GiB")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()

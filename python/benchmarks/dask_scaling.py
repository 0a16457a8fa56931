#!/usr/bin/python3
"""Times plenvask.dask.simulate (running variance, 10^4 channels x 10^5
steps) on a dask.distributed.LocalCluster of 1, 2 and 4 worker processes
of one thread each, against plenvask's simulate in one process over the
same chunks one after the other (10^9 samples do not fit beside their
output in memory whole). Both generate the input chunk by chunk with the
same uniform generator, and both keep only the last step's outputs, so
that the figures compare the block's work and its chain of snapshots.
Cases interleave; the medians of the repetitions and the speed-ups over
one worker are printed.

--reuse feeds every chunk with one array made once per process instead, so
that the figures leave out making the input (which, for fresh 200 MB
chunks in four processes at once, costs more than the block's own work).

Run from the source root on the cores meant for it, one per worker:
    PYTHONPATH=build/default/python taskset -c 7-10 \\
        /usr/bin/python3 python/benchmarks/dask_scaling.py
"""

import argparse
import functools
import time
import warnings

import dask
import dask.array as da
import numpy as np
from dask.distributed import Client, LocalCluster

import plenvask
import plenvask.dask


@functools.lru_cache(maxsize=4)
def reused(shape):
    return np.random.default_rng(0).random(shape)


def make_chunk(first, end, first_channel, end_channel, channels, reuse):
    """The chunk of steps first to end and of the channels given."""
    shape = (end - first, end_channel - first_channel)
    if reuse:
        return reused(shape)
    return np.random.default_rng(first * channels + first_channel).random(shape)


def one_process(steps, channels, step_chunk, channel_chunk, reuse=False):
    """simulate's work in this process: each channel chunk's step chunks in order."""
    last = []
    for first_channel in range(0, channels, channel_chunk):
        end_channel = min(channels, first_channel + channel_chunk)
        with plenvask.Block(running=True, dims=end_channel - first_channel) as block:
            for first in range(0, steps, step_chunk):
                end = min(steps, first + step_chunk)
                output = block.run(
                    make_chunk(first, end, first_channel, end_channel, channels, reuse))
        last.append(output[-1])
    return np.concatenate(last)


def chunk_of(block_info=None, reuse=False):
    """The same chunk the one-process run makes, made on the worker."""
    (first, end), (first_channel, end_channel) = block_info[None]["array-location"]
    return make_chunk(first, end, first_channel, end_channel, block_info[None]["shape"][1],
                      reuse)


def dask_run(client, steps, channels, step_chunk, channel_chunk, reuse=False):
    x = da.map_blocks(chunk_of, dtype=np.float64, reuse=reuse,
                      chunks=(da.core.normalize_chunks((step_chunk, channel_chunk),
                                                       (steps, channels))))
    y = plenvask.dask.simulate(x, running=True)
    return y[-1].compute()


def seconds(call):
    start = time.perf_counter()
    result = call()
    return time.perf_counter() - start, result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--steps", type=int, default=10**5)
    parser.add_argument("--channels", type=int, default=10**4)
    parser.add_argument("--step-chunk", type=int, default=10**4)
    parser.add_argument("--channel-chunk", type=int, default=2500)
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--reuse", action="store_true",
                        help="feed every chunk with one array made once per process")
    parser.add_argument("--worker-saturation", help="the scheduler's worker-saturation")
    args = parser.parse_args()
    if args.worker_saturation is not None:
        saturation = args.worker_saturation
        dask.config.set({"distributed.scheduler.worker-saturation":
                         saturation if saturation == "inf" else float(saturation)})
    warnings.simplefilter("ignore", plenvask.BlockWarning)
    shape = (args.steps, args.channels, args.step_chunk, args.channel_chunk, args.reuse)
    clusters = {}
    for workers in (1, 2, 4):
        cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                               host="127.0.0.1", dashboard_address="127.0.0.1:0",
                               worker_dashboard_address="127.0.0.1:0", memory_limit=None)
        clusters[workers] = (cluster, Client(cluster))
    times = {"one process": []}
    times.update({workers: [] for workers in clusters})
    reference = None
    try:
        for _ in range(args.repetitions):
            elapsed, reference = seconds(lambda: one_process(*shape))
            times["one process"].append(elapsed)
            for workers, (_, client) in clusters.items():
                with dask.config.set(scheduler=client):
                    elapsed, last = seconds(lambda: dask_run(client, *shape))
                times[workers].append(elapsed)
                assert np.array_equal(last.view(np.uint64), reference.view(np.uint64))
    finally:
        for cluster, client in clusters.values():
            client.close()
            cluster.close()
    medians = {case: float(np.median(values)) for case, values in times.items()}
    print(f"{args.channels} channels x {args.steps} steps, chunks {args.step_chunk} steps x "
          f"{args.channel_chunk} channels, input {'reused' if args.reuse else 'generated'}, "
          f"worker-saturation "
          f"{dask.config.get('distributed.scheduler.worker-saturation')}, "
          f"median of {args.repetitions}")
    for case, median in medians.items():
        label = case if isinstance(case, str) else f"{case} worker{'s' if case > 1 else ''}"
        print(f"{label:>12}: {median:7.2f} s  {medians[1] / median:5.2f} x one worker  "
              f"{medians['one process'] / median:5.2f} x one process")


if __name__ == "__main__":
    main()

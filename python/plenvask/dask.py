"""plenvask.dask: a block run over a Dask array, chunk by chunk.

Chunks of channels run independently and in parallel. A block that keeps
state (running statistics, whose work vectors carry the sums) runs the
chunks of steps of each channel chunk one after the other, each continuing
the snapshot the one before left, so that every channel sees its samples in
order; a block without state runs every chunk in parallel. The result is
the one plenvask.simulate gives for the whole array, bit for bit, whatever
the chunks.

Importing this module imports Dask; the rest of the package does not.
"""

import itertools
import warnings

import dask.array as da
import numpy as np
from dask.highlevelgraph import HighLevelGraph
from dask.base import tokenize

from ._labels import labelled
from ._params import flag
from ._result import run_settings
from ._simulate import run_signal
from ._snapshot import Snapshot

__all__ = ["simulate"]


def _chunk(data, reset, state, settings, keep_state):
    """One chunk through the block: its output, and the state after it when
    kept (the snapshot's bytes, which travel to the next chunk's task)."""
    return run_signal(data, reset=reset, resume=state, keep_state=keep_state, **settings)


def _output(pair, shape):
    """A chunk's output in the shape of its place in the whole (simulate
    gives an output of one element per step as (S,))."""
    return pair[0].reshape(shape)


def _state(pair):
    return pair[1]


def _probe(x, reset, settings):
    """The output of one step of zeros of x's step shape and type, and
    whether the block keeps state (declares work vectors), without looking
    at x's values."""
    step = np.zeros((1, ) + x.shape[1:], dtype=x.dtype)
    probe_reset = None if reset is None else np.zeros(1, dtype=reset.dtype)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        output, state = run_signal(step, reset=probe_reset, keep_state=True, **settings)
    return output, bool(Snapshot(state).work)


def simulate(x, statistic=None, running=None, reset=None, frames=False, single=None, block=None,
             *, params=None, sample_time=1.0, offset=0.0, accuracy_check=True, **parameters):
    """plenvask.simulate over a Dask array: returns a lazy Dask array of the
    block's outputs.

    x is a dask.array.Array with the steps along axis 0, chunked along any
    axis, or an xarray DataArray (its first dimension the steps; backed by
    Dask, or else taken as one chunk), which gives a lazy DataArray with
    x's dims, coordinates and attributes as plenvask.simulate labels it;
    reset, when given, a 1-D array (Dask or NumPy) of one value per step. The other arguments are simulate's. Channels that the block
    computes apart (the elements of a sample-based input in running mode,
    the columns of a matrix or of frames) keep x's chunks; an axis whose
    elements one output combines (a frame's rows, the elements of a vector
    reduced to one value) is joined into one chunk first. Warnings are
    issued on the workers, by each chunk's run.
    """
    x, labels = labelled(x)
    if labels is not None:
        if not isinstance(x, da.Array):
            x = da.from_array(x, chunks=-1)
        y = simulate(x, statistic, running, reset, frames, single, block, params=params,
                     sample_time=sample_time, offset=offset, accuracy_check=accuracy_check,
                     **parameters)
        return labels.output(y, run_settings(statistic, running, frames, params, block))
    if not isinstance(x, da.Array):
        raise TypeError(f"x must be a dask.array.Array or an xarray DataArray; got {type(x)}")
    if x.ndim < 1 or x.ndim > 3:
        raise ValueError(f"x must have the shape (S,), (S, W) or (S, R, C); got {x.shape}")
    settings = {"statistic": statistic, "running": running, "frames": flag("frames", frames),
                "single": single, "block": block, "params": params,
                "sample_time": sample_time, "offset": offset,
                "accuracy_check": accuracy_check, "parameters": parameters}
    if reset is not None:
        if not isinstance(reset, da.Array):
            reset = da.from_array(np.asarray(reset), chunks=(x.chunks[0], ))
        if reset.ndim != 1 or reset.shape[0] != x.shape[0]:
            raise ValueError(f"reset must be a 1-D array of length {x.shape[0]} (one value per "
                             f"step); got shape {reset.shape}")
    probe, stateful = _probe(x, reset, settings)
    out_step = probe.shape[1:]
    # An axis keeps its chunks where the output has it whole (its channels
    # apart), but never a frame's rows, which follow each other in time.
    same = len(out_step) == x.ndim - 1  # the output has x's axes
    free = [same and out_step[a - 1] == x.shape[a]
            and not (settings["frames"] and a == 1) for a in range(1, x.ndim)]
    x = x.rechunk({a: (x.chunks[a] if free[a - 1] else -1) for a in range(1, x.ndim)})
    if reset is not None:
        reset = reset.rechunk((x.chunks[0], ))

    token = tokenize(x, reset, settings, stateful)
    name = "plenvask-simulate-" + token
    run_name, state_name = "plenvask-chunk-" + token, "plenvask-state-" + token
    out_chunks = (x.chunks[0], ) + tuple(
        x.chunks[a + 1] if same and free[a] else (n, ) for a, n in enumerate(out_step))
    tasks = {}
    step_blocks = len(x.chunks[0])
    channel_blocks = [range(len(c)) for c in x.chunks[1:]]
    for channels in itertools.product(*channel_blocks):
        out_index = channels if same else (0, ) * len(out_step)
        for i in range(step_blocks):
            reset_key = None if reset is None else (reset.name, i)
            previous = (state_name, i - 1) + channels if stateful and i > 0 else None
            keep = stateful and i + 1 < step_blocks
            # The output stays where it was computed; only the state's
            # bytes go on to the next chunk's task.
            tasks[(run_name, i) + channels] = (_chunk, (x.name, i) + channels, reset_key,
                                               previous, settings, keep)
            shape = tuple(sizes[k] for sizes, k in zip(out_chunks, (i, ) + out_index))
            tasks[(name, i) + out_index] = (_output, (run_name, i) + channels, shape)
            if keep:
                tasks[(state_name, i) + channels] = (_state, (run_name, i) + channels)
    dependencies = [x] if reset is None else [x, reset]
    graph = HighLevelGraph.from_collections(name, tasks, dependencies=dependencies)
    return da.Array(graph, name, out_chunks, dtype=probe.dtype)

"""plenvask.dask: a block run over a Dask array, chunk by chunk.

Chunks of channels run independently and in parallel. A block that keeps
state (running statistics, whose work vectors carry the sums) runs the
chunks of steps of each channel chunk one after the other, each continuing
the snapshot the one before left, so that every channel sees its samples in
order, and so do the chunks of a run whose accuracy check is on; a block
without state runs every chunk in parallel otherwise. Its warnings are
simulate's, told once. The result is
the one plenvask.simulate gives for the whole array, bit for bit, whatever
the chunks.

Importing this module imports Dask; the rest of the package does not.
"""

import itertools

import dask.array as da
import numpy as np
from dask.highlevelgraph import HighLevelGraph
from dask.base import tokenize

from . import _plenvask
from ._errors import collected_warnings, warn_block
from ._labels import labelled
from ._params import flag
from ._result import run_settings
from ._simulate import run_signal, step_dims
from ._snapshot import Snapshot

__all__ = ["simulate"]

# What a chunk warned at a step, in simulate's order at that step: the
# block's own, the data input's first NaN, the accuracy check's differences.
_BLOCK, _NAN, _DIFFERENCE = 0, 1, 2


def _chunk(data, reset, state, settings, keep_state):
    """One chunk through the block: its output, the state after it when
    kept (the snapshot's bytes, which travel to the next chunk's task), and
    what it warned, kept for the whole run's report."""
    with collected_warnings() as told:
        output, state = run_signal(data, reset=reset, resume=state, keep_state=keep_state,
                                   **settings)
    return output, state, told


def _output(pair, shape):
    """A chunk's output in the shape of its place in the whole (simulate
    gives an output of one element per step as (S,))."""
    return pair[0].reshape(shape)


def _state(pair):
    return pair[1]


def _element(local, local_shape, offsets, whole):
    """A chunk's output or input element (column-major, from 0) as the
    whole's."""
    if len(whole) < 2:
        return local + (offsets[0] if offsets else 0)
    row, column = local % local_shape[0], local // local_shape[0]
    return row + offsets[0] + whole[0] * (column + offsets[1])


def _found(pair, place):
    """What a chunk warned at its steps, as the whole run says it: the
    run's step, and the whole output's element for a difference the
    accuracy check found, the whole input's for its first NaN; (kind, step,
    order, text) each. And the differences it counted beyond those told.
    Its set-up warnings and closing notes are the whole run's, told once."""
    found, more = [], 0
    names = {}
    for seq, (step, text) in enumerate(pair[2]):
        if step is None:
            counted = [int(word) for word in text.split() if word.isdigit()]
            if counted and text == _plenvask.more_differences_text(counted[0]):
                more += counted[0]
            continue
        step += place["first"]
        found.append(_difference(step, text, place["output"], names)
                     or _first_nan(step, text, place["input"], names)
                     or (_BLOCK, step, (place["chunk"], seq), text))
    return found, more


def _local(names, kind, name, dims, name_of):
    """The chunk's element of this name (None if none is), its names made
    once per chunk and kind."""
    if kind not in names:
        count = int(np.prod(dims)) if dims else 1
        names[kind] = {name_of(list(dims), e): e for e in range(count)}
    return names[kind].get(name)


def _difference(step, text, place, names):
    """A difference the accuracy check found, in the whole output's
    element; None for another warning."""
    named, _, rest = text.partition(" is ")
    if not (rest and named.startswith("output ")):
        return None
    local = _local(names, _DIFFERENCE, named[len("output "):], place["shape"],
                   _plenvask.output_element_name)
    if local is None:
        return None
    element = _element(local, place["shape"], place["offsets"], place["whole"])
    return (_DIFFERENCE, step, (element, 0), "output " + _plenvask.output_element_name(
        list(place["whole"]), element) + " is " + rest)


def _first_nan(step, text, place, names):
    """The chunk's first NaN of the data input, in the whole input's
    element; None for another warning."""
    # The text around the element's name.
    head, _, tail = _plenvask.first_nan_text("\0").partition("\0")
    if not (text.startswith(head) and text.endswith(tail)):
        return None
    dims = step_dims((1, ) + place["sizes"], place["frames"])
    whole = step_dims((1, ) + place["whole"], place["frames"])
    local = _local(names, _NAN, text[len(head):len(text) - len(tail)], dims,
                   _plenvask.input_element_name)
    if local is None:
        return None
    offsets = place["offsets"] + [0] * (len(dims) - len(place["offsets"]))
    element = _element(local, dims, offsets, whole)
    return (_NAN, step, (element, 0),
            _plenvask.first_nan_text(_plenvask.input_element_name(whole, element)))


def _report(chunks, notes):
    """The whole run's warnings from every chunk's, in simulate's order: by
    step, the block's, then the data input's first NaN, then the check's by
    element; the earliest of the NaNs told (each chunk tells its own), the
    first ACCURACY_TOLD of the differences told and the rest counted; then
    the closing notes."""
    found = sorted((item for items, _ in chunks for item in items),
                   key=lambda item: (item[1], item[0], item[2]))
    more = sum(counted for _, counted in chunks)
    told, differences, nan_told = [], 0, False
    for kind, step, _, text in found:
        if kind == _NAN:
            if nan_told:
                continue
            nan_told = True
        elif kind == _DIFFERENCE:
            differences += 1
            if differences > _plenvask.ACCURACY_TOLD:
                continue
        told.append((step, text))
    more += max(0, differences - _plenvask.ACCURACY_TOLD)
    if more:
        told.append((None, _plenvask.more_differences_text(more)))
    return told + notes


def _told(pair, shape, report):
    """The last chunk of the output, which tells the whole run's warnings."""
    for step, text in report:
        warn_block(step, text)
    return _output(pair, shape)


def _probe(x, reset, settings):
    """What a run of x says before its steps and after them, without
    looking at x's values: its set-up warnings and closing notes (as
    (step, text) lists), the output of a step, and whether the run carries
    a state from step to step (the block's work vectors, or the accuracy
    check's reference), from runs on zeros of x's step shape and type. A
    run of no steps ends without a note, as simulate's does."""
    def run(steps, keep_state):
        data = np.zeros((steps, ) + x.shape[1:], dtype=x.dtype)
        probe_reset = None if reset is None else np.zeros(steps, dtype=reset.dtype)
        with collected_warnings() as told:
            output, state = run_signal(data, reset=probe_reset, keep_state=keep_state,
                                       **settings)
        return output, state, told

    _, state, setup = run(0, True)
    output, _, whole = run(1, False)
    notes = [(step, text) for step, text in whole[len(setup):] if step is None]
    if not x.shape[0]:
        notes = []
    snapshot = Snapshot(state)
    return output, bool(snapshot.work) or snapshot.accuracy_check, setup, notes


def _input_place(x, channels, frames):
    """Where a chunk of channels lies in the data input: its sizes and
    offsets along x's axes after the steps, and the whole's sizes."""
    return {"sizes": tuple(c[k] for c, k in zip(x.chunks[1:], channels)),
            "offsets": [sum(c[:k]) for c, k in zip(x.chunks[1:], channels)],
            "whole": x.shape[1:], "frames": frames}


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
    reduced to one value) is joined into one chunk first.

    The warnings are simulate's: the set-up's told once, when the graph is
    made; those of the steps, with the whole run's step and output
    element, and the closing notes, told in simulate's order by the task
    of the output's last chunk, once every chunk has run (on a cluster,
    where that task runs). So that the accuracy check sees every channel's
    steps in order, as it does in simulate, the chunks of steps follow one
    another while it runs, also for a block without state
    (accuracy_check=False runs those in parallel).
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
    probe, stateful, setup, notes = _probe(x, reset, settings)
    for step, text in setup:
        warn_block(step, text)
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
    found_name, report_name = "plenvask-found-" + token, "plenvask-report-" + token
    out_chunks = (x.chunks[0], ) + tuple(
        x.chunks[a + 1] if same and free[a] else (n, ) for a, n in enumerate(out_step))
    tasks = {}
    step_blocks = len(x.chunks[0])
    starts = np.concatenate([[0], np.cumsum(x.chunks[0])]).astype(int).tolist()
    channel_blocks = [range(len(c)) for c in x.chunks[1:]]
    last = None
    for order, channels in enumerate(itertools.product(*channel_blocks)):
        out_index = channels if same else (0, ) * len(out_step)
        offsets = [sum(out_chunks[a + 1][:k]) for a, k in enumerate(out_index)]
        for i in range(step_blocks):
            reset_key = None if reset is None else (reset.name, i)
            previous = (state_name, i - 1) + channels if stateful and i > 0 else None
            keep = stateful and i + 1 < step_blocks
            run_key = (run_name, i) + channels
            # The output stays where it was computed; only the state's
            # bytes go on to the next chunk's task, and the warnings to
            # the report.
            tasks[run_key] = (_chunk, (x.name, i) + channels, reset_key, previous, settings, keep)
            shape = tuple(sizes[k] for sizes, k in zip(out_chunks, (i, ) + out_index))
            tasks[(name, i) + out_index] = (_output, run_key, shape)
            last = ((name, i) + out_index, run_key, shape)
            # A resumed run counts its steps on from the state's.
            place = {"first": 0 if stateful else starts[i], "chunk": order,
                     "output": {"shape": shape[1:], "offsets": offsets, "whole": out_step},
                     "input": _input_place(x, channels, settings["frames"])}
            tasks[(found_name, i) + channels] = (_found, run_key, place)
            if keep:
                tasks[(state_name, i) + channels] = (_state, run_key)
    # The output's last chunk waits for every chunk's warnings and tells them.
    tasks[(report_name, )] = (_report, [key for key in tasks if key[0] == found_name], notes)
    tasks[last[0]] = (_told, last[1], last[2], (report_name, ))
    dependencies = [x] if reset is None else [x, reset]
    graph = HighLevelGraph.from_collections(name, tasks, dependencies=dependencies)
    return da.Array(graph, name, out_chunks, dtype=probe.dtype)

"""Signals not held in memory (h5py and zarr datasets, netCDF variables,
memory maps, Dask arrays, DataArrays of a file opened lazily) run in chunks
of steps through one block, so that memory holds one chunk of their input
and output at a time, beside the output kept."""

import numpy as np

# About this much input a chunk of steps.
CHUNK_BYTES = 16 << 20


def in_memory(x):
    """Whether x is taken whole from memory: an array (not a memory map), a
    list, a number; anything else with a shape, a dtype and slices by steps
    is read chunk by chunk."""
    if isinstance(x, np.ndarray):
        return not isinstance(x, np.memmap)
    return not all(hasattr(x, name) for name in ("shape", "dtype", "__getitem__"))


def step_chunks(steps, step_bytes, store=None):
    """(first, end) of each chunk of steps: about CHUNK_BYTES of input, made
    of whole chunks of the store's own where it has them (an h5py or zarr
    dataset's chunk length, a Dask array's chunks of steps), so that none is
    read twice."""
    per = max(1, CHUNK_BYTES // max(1, step_bytes))
    own = getattr(store, "chunks", None)
    own = own[0] if isinstance(own, tuple) and own else None
    if isinstance(own, (int, np.integer)) and own > 0:
        per = max(int(own), per // int(own) * int(own))
    elif isinstance(own, tuple) and sum(own) == steps:
        chunks, first = [], 0
        for end in np.cumsum(own).tolist():
            if end - first >= per or end == steps:
                chunks.append((first, end))
                first = end
        return [chunk for chunk in chunks if chunk[1] > chunk[0]]
    return [(first, min(steps, first + per)) for first in range(0, steps, per)]


def step_bytes(shape, dtype):
    """The bytes of one step of an array of shape and dtype."""
    return int(np.prod(shape[1:], dtype=np.int64)) * np.dtype(dtype).itemsize


def read(x, first, end):
    """Steps first to end of x, in memory: a memory map's as a plain array on
    the same pages, a lazy array's computed."""
    chunk = x[first:end]
    if isinstance(chunk, np.memmap):
        return chunk.view(np.ndarray)
    return chunk if in_memory(chunk) else np.asarray(chunk)


def checked_out(out, shape, dtype):
    """out, the caller's array-like for every step's output, checked to take
    it: its shape, and a type that holds the output's values."""
    if not all(hasattr(out, name) for name in ("shape", "dtype", "__setitem__")):
        raise TypeError(f"out must be an array-like with a shape, a dtype and slices to write "
                        f"(a NumPy array, an h5py or zarr dataset); got {type(out)}")
    if tuple(out.shape) != tuple(shape):
        raise ValueError(f"out must have the output's shape {tuple(shape)}; got {tuple(out.shape)}")
    if not np.can_cast(dtype, out.dtype, casting="same_kind"):
        raise TypeError(f"out must hold values of type {np.dtype(dtype)}; got {out.dtype}")
    return out


def gather(run, chunks, shape, dtype, last=False, out=None):
    """Each chunk's output, run(first, end), gathered: into a new array of
    shape and dtype, into out (the caller's), or only the last step's (a
    one-step array; None without steps)."""
    whole = None if last or out is not None else np.empty(shape, dtype)
    kept = None
    for first, end in chunks:
        output = run(first, end)
        if out is not None:
            out[first:end] = output
        elif last:
            kept = output[-1:]
        else:
            whole[first:end] = output
    return out if out is not None else kept if last else whole


def block_chunks(block, x, reset):
    """block.run over x (steps along its first axis) read chunk by chunk,
    reset sliced alike; the whole output, as one block.run gives it."""
    steps = int(x.shape[0])
    if reset is not None and tuple(np.shape(reset)) != (steps, ):
        raise ValueError(f"reset must be a 1-D array of length {steps}; got shape "
                         f"{tuple(np.shape(reset))}")

    def run(first, end):
        return block.run(read(x, first, end), None if reset is None else read(reset, first, end))

    empty = run(0, 0)  # checks x's shape and type before any step
    chunks = step_chunks(steps, step_bytes(x.shape, x.dtype), x)
    return gather(run, chunks, (steps, ) + empty.shape[1:], empty.dtype)

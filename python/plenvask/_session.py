"""Opening a session on the block and running it over arrays: what simulate,
Block and plot share."""

import numbers
import os
import sys

import numpy as np

from . import _plenvask
from ._errors import warn_block
from ._types import NUMPY_TYPES, TYPE_IDS, numpy_type_of_id

_PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))

# Reset arrays of 64-bit integers (NumPy's default) go to the block as the
# 32-bit type of the same signedness when every value fits.
_NARROWED_RESET_TYPES = {np.dtype(np.int64): np.int32, np.dtype(np.uint64): np.uint32}


def default_block():
    """The plug-in installed with the package, else the one built beside it."""
    installed = os.path.join(_PACKAGE_DIR, "melquarvent.so")
    return installed if os.path.exists(installed) else _plenvask.BUILD_BLOCK_PATH


def block_path(block):
    """The plug-in library to load: block, else the package's."""
    return default_block() if block is None else os.fspath(block)


def refuse_masked(values, name):
    """Refuses an array with masked values: the block would take the values
    they hide."""
    if np.ma.is_masked(values):
        raise TypeError(f"{name} is a masked array with masked values, which the block cannot "
                        f"take; fill them first ({name}.filled(value)) or pass {name}.data")


def reset_array(reset, steps):
    """A reset signal as a contiguous 1-D array of a host type, and its type name."""
    values = np.asarray(reset)
    if values.ndim != 1 or values.shape[0] != steps:
        raise ValueError(f"reset must be a 1-D array of length {steps} (one value per step); "
                         f"got shape {values.shape}")
    if not values.dtype.isnative:
        values = values.astype(values.dtype.newbyteorder("="))
    narrowed = _NARROWED_RESET_TYPES.get(values.dtype)
    if narrowed is not None:
        limits = np.iinfo(narrowed)
        if values.size and (values.min() < limits.min or values.max() > limits.max):
            raise ValueError(f"reset values of type {values.dtype} must fit in "
                             f"{np.dtype(narrowed)}, the widest host integer type")
        values = values.astype(narrowed)
    for name, numpy_type in NUMPY_TYPES.items():
        if values.dtype == numpy_type:
            return np.ascontiguousarray(values), name
    raise TypeError(f"reset must be of an integer, boolean or floating type the host has "
                    f"({', '.join(NUMPY_TYPES)}); got {values.dtype}")


def _number(name, value):
    """A number argument and its text for messages."""
    if isinstance(value, (bool, np.bool_, str)) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a number; got {value!r}")
    if isinstance(value, numbers.Integral):
        return float(value), str(int(value))
    return float(value), repr(float(value))


def _sizes(dims):
    """dims as a list of one or two sizes, and their text for messages."""
    sizes = [dims] if not isinstance(dims, (tuple, list, np.ndarray)) else list(dims)
    for size in sizes:
        if isinstance(size, (bool, np.bool_)) or not isinstance(size, numbers.Integral):
            raise TypeError(f"dims must be a width or a (rows, columns) pair of integers; "
                            f"got {dims!r}")
    return [int(size) for size in sizes], ",".join(str(int(size)) for size in sizes)


def open_session(*, params, dims, frames, complex_input, data_type, reset_type, sample_time,
                 offset, block, accuracy_check, want_reset):
    """A started session on the block, with its dialog parameters as given."""
    period, period_text = _number("sample_time", sample_time)
    start, start_text = _number("offset", offset)
    sizes, sizes_text = _sizes(dims)
    path = block_path(block)
    return _plenvask.Session(path, params, sizes, sizes_text, bool(frames), bool(complex_input),
                             TYPE_IDS[data_type], TYPE_IDS[reset_type], period, period_text,
                             start, start_text, bool(accuracy_check),
                             None if want_reset is None else bool(want_reset))


class OutputArrays:
    """The large output arrays a Block returned, kept for its next runs: one
    that nothing refers to any more (its caller has let it go, and every
    view of it) is written again rather than fresh memory, whose every page
    the system would clear first."""

    # The last two: a loop that keeps a view of one run's output until the
    # next run returns lets it go then, for the run after.
    KEPT = 2
    SMALLEST = 1 << 20

    def __init__(self):
        self._kept = []

    def take(self, shape, dtype):
        """An array of this shape and type to write, its values undefined."""
        for i in range(len(self._kept)):
            # Referred to by the list and the argument alone.
            if sys.getrefcount(self._kept[i]) == 2 and self._kept[i].shape == shape and \
                    self._kept[i].dtype == dtype:
                return self._kept[i]
        output = np.empty(shape, dtype=dtype)
        if output.nbytes >= self.SMALLEST:
            self._kept = (self._kept + [output])[-self.KEPT:]
        return output

    def clear(self):
        self._kept = []


def run_steps(session, data, reset, steps, outputs=None):
    """The block's output for each of steps steps of data (steps along the
    first axis), as an array of shape (steps,) + the output's shape; written
    into one of outputs (OutputArrays) where it has one free."""
    shape = (steps, ) + tuple(session.output_shape)
    dtype = np.dtype(numpy_type_of_id(session.output_type))
    output = outputs.take(shape, dtype) if outputs is not None else np.empty(shape, dtype=dtype)
    session.run(data, reset, output, steps, warn_block)
    return output


def finish_session(session):
    """Ends the simulation, passing on what the checks still had to say."""
    session.finish(warn_block)

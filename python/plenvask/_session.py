"""Opening a session on the block and running it over arrays: what simulate,
Block and plenvask-plot share."""

import os

import numpy as np

from . import _plenvask
from ._errors import warn_block
from ._types import NUMPY_TYPES, TYPE_IDS, numpy_type_of_id

_PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))

STATISTICS = {"var": 0.0, "std": 1.0}

# Reset arrays of 64-bit integers (NumPy's default) go to the block as the
# 32-bit type of the same signedness when every value fits.
_NARROWED_RESET_TYPES = {np.dtype(np.int64): np.int32, np.dtype(np.uint64): np.uint32}


def default_block():
    """The plug-in installed with the package, else the one built beside it."""
    installed = os.path.join(_PACKAGE_DIR, "melquarvent.so")
    return installed if os.path.exists(installed) else _plenvask.BUILD_BLOCK_PATH


def statistic_parameter(statistic):
    """The block's Fcn parameter for "var" or "std"."""
    if not isinstance(statistic, str):
        raise TypeError(f"statistic must be 'var' or 'std'; got {statistic!r}")
    if statistic not in STATISTICS:
        raise ValueError(f"statistic must be 'var' or 'std'; got {statistic!r}")
    return STATISTICS[statistic]


def flag(name, value):
    """A bool argument: True, False, or an integer 0 or 1."""
    if isinstance(value, (bool, np.bool_)) or (isinstance(value, (int, np.integer))
                                               and value in (0, 1)):
        return bool(value)
    raise TypeError(f"{name} must be True or False; got {value!r}")


def reset_array(reset, steps):
    """A reset signal as a contiguous 1-D array of a host type, and its type name."""
    values = np.asarray(reset)
    if values.ndim != 1 or values.shape[0] != steps:
        raise ValueError(f"reset must be a 1-D array of length {steps} (one value per step); "
                         f"got shape {values.shape}")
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


def open_session(*, fcn, running, reset_port, dims, frames, complex_input, data_type,
                 reset_type, sample_time, offset, block):
    """A started session on the block, with its dialog parameters as given."""
    for name, value in (("sample_time", sample_time), ("offset", offset)):
        if isinstance(value, (bool, np.bool_)) or not np.isscalar(value):
            raise TypeError(f"{name} must be a number; got {value!r}")
    path = default_block() if block is None else os.fspath(block)
    return _plenvask.Session(path, float(fcn), float(running), float(reset_port),
                             [int(size) for size in dims], bool(frames), bool(complex_input),
                             TYPE_IDS[data_type], TYPE_IDS[reset_type], float(sample_time),
                             float(offset))


def run_steps(session, data, reset, steps):
    """The block's output for each of steps steps of data (steps along the
    first axis), as an array of shape (steps,) + the output's shape."""
    output = np.empty((steps, ) + tuple(session.output_shape),
                      dtype=numpy_type_of_id(session.output_type))
    session.run(data, reset, output, steps, warn_block)
    return output

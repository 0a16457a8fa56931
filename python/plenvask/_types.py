"""Host data types and the NumPy types that hold them."""

import numbers

import numpy as np

from . import _plenvask

# Host data type name -> NumPy type, for every type the host has.
NUMPY_TYPES = {
    "double": np.float64,
    "single": np.float32,
    "int8": np.int8,
    "uint8": np.uint8,
    "int16": np.int16,
    "uint16": np.uint16,
    "int32": np.int32,
    "uint32": np.uint32,
    "boolean": np.bool_,
}

# The host's type ids, by name.
TYPE_IDS = {name: _plenvask.data_type_from_name(name) for name in NUMPY_TYPES}


def numpy_type_of_id(type_id):
    """The NumPy type of a host data type id."""
    for name, number in TYPE_IDS.items():
        if number == type_id:
            return NUMPY_TYPES[name]
    raise ValueError(f"unknown host data type id {type_id}")


def reset_type_name(value):
    """The host type name of a reset type given as a name or a NumPy type."""
    if isinstance(value, str):
        if value not in NUMPY_TYPES:
            raise ValueError(
                f"reset_type must be one of {', '.join(NUMPY_TYPES)}; got {value!r}")
        return value
    try:
        dtype = np.dtype(value)
    except TypeError:
        raise TypeError(f"reset_type must be a type name or a NumPy type; got {value!r}") from None
    for name, numpy_type in NUMPY_TYPES.items():
        if dtype == numpy_type:
            return name
    raise TypeError(f"reset_type {dtype} has no host data type; "
                    f"use one of {', '.join(NUMPY_TYPES)}")


def _article(name):
    return "an" if name[0] in "aeiou" else "a"


def reset_value(value, numpy_type):
    """value as a reset input of numpy_type holds it, by the host's rule: a
    value the type cannot hold (out of range, not a whole number for an
    integer type, a non-zero value that single precision rounds to 0) is a
    ValueError naming both."""
    name = reset_type_name(np.dtype(numpy_type))
    if isinstance(value, (str, bytes)) or not isinstance(value, (numbers.Number, np.generic)):
        raise TypeError(f"reset must be a number; got {value!r}")
    if isinstance(value, (complex, np.complexfloating)):
        raise TypeError(f"reset must be a real number; got {value!r}")
    exact = int(value) if isinstance(value, (numbers.Integral, np.integer)) else float(value)
    held = _plenvask.reset_value(exact, TYPE_IDS[name])
    if held is None:
        raise ValueError(f"reset: {value!r} is not {_article(name)} {name} value")
    return held

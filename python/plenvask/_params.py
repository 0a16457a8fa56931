"""The block's dialog parameters: by the names its profile gives them
(statistic, running, reset_port), or as a numbered list (params)."""

import numbers
import os

import numpy as np

from . import _plenvask

# The project's block's named parameters: keyword -> (index, names); names
# maps a choice's names to values, and is empty for a flag.
NAMED = {keyword: (index, names) for keyword, index, names in _plenvask.named_params()}


def flag(name, value):
    """A bool argument: True, False, or an integer 0 or 1."""
    if isinstance(value, (bool, np.bool_)) or (isinstance(value, (int, np.integer))
                                               and value in (0, 1)):
        return bool(value)
    raise TypeError(f"{name} must be True or False; got {value!r}")


def _choice(keyword, names, value):
    listed = " or ".join(repr(name) for name in names)
    if not isinstance(value, str):
        raise TypeError(f"{keyword} must be {listed}; got {value!r}")
    if value not in names:
        raise ValueError(f"{keyword} must be {listed}; got {value!r}")
    return names[value]


def named_value(keyword, value):
    """The dialog parameter's value for a named parameter's keyword value."""
    _, names = NAMED[keyword]
    return _choice(keyword, names, value) if names else float(flag(keyword, value))


def _listed(params):
    try:
        values = list(params)
    except TypeError:
        raise TypeError(f"params must be a list of numbers; got {params!r}") from None
    for value in values:
        if isinstance(value, (bool, np.bool_, str)) or not isinstance(value, numbers.Real):
            raise TypeError(f"params must be a list of numbers; got {value!r} in it")
    return [float(value) for value in values]


def param_values(params, named, block=None):
    """The dialog parameters in order: params (a list, for any block), else
    the block's defaults with the named ones given (None: not given); none
    for a block file (block) the host has no profile of, when none is given,
    as the command line has it."""
    given = {keyword: value for keyword, value in named.items() if value is not None}
    if params is None and not given and block is not None and \
            not _plenvask.has_profile(os.fspath(block)):
        return []
    for keyword in given:
        if keyword not in NAMED:
            raise TypeError(f"unexpected keyword argument {keyword!r} (the block's named "
                            f"parameters are {', '.join(NAMED)})")
    if params is not None:
        if given:
            raise TypeError(f"params replaces the named parameters; got {', '.join(given)} too")
        return _listed(params)
    values = list(_plenvask.default_params())
    for keyword, value in given.items():
        values[NAMED[keyword][0]] = named_value(keyword, value)
    return values

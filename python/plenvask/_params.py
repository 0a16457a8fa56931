"""The block's dialog parameters: by the names its profile gives them
(melquarvent's statistic, running, reset_port), or as a numbered list
(params) for any block."""

import numbers

import numpy as np

from . import _plenvask
from ._session import block_path


def named_params(block):
    """The named parameters of block's profile: keyword -> (index, names);
    names maps a choice's names to values, and is empty for a flag. Empty
    for a block the host has no profile of."""
    return {keyword: (index, names)
            for keyword, index, names in _plenvask.named_params(block_path(block))}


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


def named_value(keyword, value, block=None):
    """The dialog parameter's value for a value of one of block's named
    parameters, by its keyword."""
    _, names = named_params(block)[keyword]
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


def _not_a_parameter(keyword, path, named):
    """The TypeError of a keyword that names no parameter of the block."""
    name = _plenvask.block_name(path)
    if named:
        why = f"the block {name}'s named parameters are {', '.join(named)}"
    elif _plenvask.has_profile(path) and not _plenvask.default_params(path):
        why = f"the block {name} takes no parameters"
    else:
        why = f"the block {name} has no named parameters; give params, in order"
    return TypeError(f"unexpected keyword argument {keyword!r} ({why})")


def param_values(params, named, block=None):
    """The dialog parameters in order: params (a list, for any block), else
    the block's defaults with the named ones given (None: not given), as
    block's profile has them; none for a block the host has no profile
    of, when none is given, as the command line has it."""
    path = block_path(block)
    known = named_params(block)
    given = {keyword: value for keyword, value in named.items() if value is not None}
    for keyword in given:
        if keyword not in known:
            raise _not_a_parameter(keyword, path, known)
    if params is not None:
        if given:
            raise TypeError(f"params replaces the named parameters; got {', '.join(given)} too")
        return _listed(params)
    values = list(_plenvask.default_params(path))
    for keyword, value in given.items():
        values[known[keyword][0]] = named_value(keyword, value, block)
    return values

"""The block's output as simulate returns it: a NumPy array that also says
how it was made, so that a figure of it is labelled by what it holds."""

import dataclasses
from typing import Optional

import numpy as np

from . import _plenvask
from ._params import flag, named_params, param_values
from ._session import block_path


@dataclasses.dataclass(frozen=True)
class RunSettings:
    """How a run's output was made.

    statistic: "var" or "std"; None for a block whose profile has no
    statistic parameter (or no profile).
    running: the running mode; None when not known, as for statistic.
    frames: the input was frame-based.
    label: what the output holds, as the block's profile names it for a
    figure ("running standard deviation", "output" for a block without a
    profile); None: as statistic and running tell. It is not compared or
    shown: the other settings say how the output was made.
    """
    statistic: Optional[str]
    running: Optional[bool]
    frames: bool = False
    label: Optional[str] = dataclasses.field(default=None, compare=False, repr=False)


def statistic_name(value, block=None):
    """The statistic's keyword value ("var", "std") of a dialog parameter
    value, or None for a value that names none (or a block without a
    statistic)."""
    _, names = named_params(block).get("statistic", (None, {}))
    for name, number in names.items():
        if number == value:
            return name
    return None


def settings_of(values, frames=False, block=None):
    """The settings of a run of block (None: the package's default) with
    these dialog parameters, in order: statistic and running where its
    profile has them, and its output's label."""
    values = list(values)
    named = named_params(block)
    statistic = running = None
    if "statistic" in named and named["statistic"][0] < len(values):
        statistic = statistic_name(values[named["statistic"][0]], block)
    if "running" in named and named["running"][0] < len(values):
        running = bool(values[named["running"][0]])
    return RunSettings(statistic, running, flag("frames", frames),
                       _plenvask.output_label(block_path(block), values))


def run_settings(statistic=None, running=None, frames=False, params=None, block=None,
                 parameters=None):
    """The settings of a run made with simulate's arguments: the dialog
    parameters they give the block, read by its profile."""
    values = param_values(params, {"statistic": statistic, "running": running,
                                   **(parameters or {})}, block)
    return settings_of(values, frames, block)


def settings_attrs(settings):
    """The settings as a labelled output's attributes (numbers and text, as a
    netCDF file keeps them): statistic, running (0 or 1) and frames (0 or 1),
    those not known left out."""
    attrs = {}
    if settings.statistic is not None:
        attrs["statistic"] = settings.statistic
    if settings.running is not None:
        attrs["running"] = int(settings.running)
    attrs["frames"] = int(settings.frames)
    return attrs


def carried_settings(y):
    """The settings y carries: a Result's, or a labelled output's read from
    its attributes; None when it carries none."""
    if isinstance(y, Result):
        return y.settings
    attrs = getattr(y, "attrs", None)
    if not isinstance(attrs, dict) or "frames" not in attrs:
        return None
    running = attrs.get("running")
    return RunSettings(attrs.get("statistic"), None if running is None else bool(running),
                       bool(attrs["frames"]))


def _plain(value):
    """value with every Result in it, in lists, tuples and dicts too, as a
    plain ndarray view."""
    if isinstance(value, Result):
        return value.view(np.ndarray)
    if isinstance(value, (list, tuple)):
        return type(value)(_plain(item) for item in value)
    if isinstance(value, dict):
        return {key: _plain(item) for key, item in value.items()}
    return value


class Result(np.ndarray):
    """The block's output at every step, a NumPy array in every way, with
    settings: how simulate made it (a RunSettings), which plot draws its
    labels from.

    Views and copies of it (slices, reshapes, copy(), pickling) keep the
    settings: they hold the same statistic. Arithmetic and NumPy's
    functions make new values, which are plain arrays; an array that an
    operation writes into (y *= 2) loses its settings.
    """

    def __new__(cls, values, settings):
        result = np.asarray(values).view(cls)
        result.settings = settings
        return result

    def __array_finalize__(self, source):
        self.settings = getattr(source, "settings", None)

    def __array_ufunc__(self, ufunc, method, *inputs, **keywords):
        outputs = keywords.get("out")
        if outputs is not None:
            for output in outputs:
                if isinstance(output, Result):
                    output.settings = None
            keywords["out"] = _plain(outputs)
        result = getattr(ufunc, method)(*_plain(inputs), **keywords)
        if outputs is None or method == "at":
            return result
        return outputs[0] if len(outputs) == 1 else outputs

    def __array_function__(self, function, types, arguments, keywords):
        return function(*_plain(arguments), **_plain(keywords))

    def __reduce__(self):
        constructor, arguments, state = super().__reduce__()
        return constructor, arguments, (state, self.settings)

    def __setstate__(self, state):
        array_state, self.settings = state
        super().__setstate__(array_state)

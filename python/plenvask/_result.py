"""The block's output as simulate returns it: a NumPy array that also says
how it was made, so that a figure of it is labelled by what it holds."""

import dataclasses
from typing import Optional

import numpy as np

from ._params import NAMED, flag, named_value


@dataclasses.dataclass(frozen=True)
class RunSettings:
    """How a run's output was made.

    statistic: "var" or "std"; None for a block whose dialog parameters
    have no names here (params given for another block).
    running: the running mode; None when not known, as for statistic.
    frames: the input was frame-based.
    """
    statistic: Optional[str]
    running: Optional[bool]
    frames: bool = False


def statistic_name(value):
    """The statistic's keyword value ("var", "std") of a dialog parameter
    value, or None for a value that names none."""
    for name, number in NAMED["statistic"][1].items():
        if number == value:
            return name
    return None


def _from_params(params):
    """statistic and running as the project's block reads its dialog
    parameters in order; None for one not there."""
    values = list(params)
    statistic, running = (NAMED[keyword][0] for keyword in ("statistic", "running"))
    return (statistic_name(values[statistic]) if statistic < len(values) else None,
            bool(values[running]) if running < len(values) else None)


def run_settings(statistic=None, running=None, frames=False, params=None, block=None):
    """The settings of a run made with simulate's arguments: statistic and
    running as given or by default, else read from params for the
    project's block (block None); unknown for params of another block."""
    if params is not None:
        statistic, running = _from_params(params) if block is None else (None, None)
    else:
        statistic = statistic_name(named_value("statistic", statistic)) \
            if statistic is not None else "var"
        running = flag("running", running) if running is not None else False
    return RunSettings(statistic, running, flag("frames", frames))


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

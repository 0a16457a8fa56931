"""plot: a run's input channels and statistic on two aligned axes."""

import dataclasses
import warnings
from typing import Optional, Tuple

import numpy as np

from ._labels import labelled
from ._params import flag
from ._result import RunSettings, carried_settings, run_settings
from ._simulate import input_array, simulate

# Channels beyond this many are drawn without a legend.
_LEGEND_LIMIT = 8
# A title longer than this is cut with an ellipsis.
_TITLE_LIMIT = 200
# The largest figure side, in inches.
_FIGURE_LIMIT = 200.0
# A channel longer than this is drawn as its envelope: the least and the
# greatest value of each of _BUCKETS stretches, which a figure cannot tell
# apart from every point and draws in a fraction of the time.
_ENVELOPE_FROM = 200_000
_BUCKETS = 20_000


def _envelope(positions, column):
    """positions and values of column reduced to each stretch's least and
    greatest value, in that order; all-NaN stretches stay NaN (a gap)."""
    per = len(positions) // _BUCKETS
    cuts = list(range(0, len(positions), per)) + [len(positions)]
    with np.errstate(all="ignore"), warnings.catch_warnings():
        warnings.simplefilter("ignore", RuntimeWarning)
        low = np.fmin.reduceat(column, cuts[:-1])
        high = np.fmax.reduceat(column, cuts[:-1])
    starts = positions[cuts[:-1]]
    ends = positions[np.array(cuts[1:]) - 1]
    return np.column_stack([starts, ends]).ravel(), np.column_stack([low, high]).ravel()


def _finite(values):
    """values with infinities and NaNs made NaN, which are drawn as gaps, and
    how many there were."""
    parts = (values.real, values.imag) if np.iscomplexobj(values) else (values, )
    bad = np.zeros(values.shape, dtype=bool)
    for part in parts:
        bad |= ~np.isfinite(part)
    if not bad.any():
        return values, 0
    drawn = values.astype(np.complex128 if np.iscomplexobj(values) else np.float64)
    drawn[bad] = np.nan
    return drawn, int(bad.sum())


def _drawn(positions, column):
    """What a line of the column is drawn through: every point, or the
    envelope of a long column."""
    if len(positions) < _ENVELOPE_FROM:
        return positions, column
    return _envelope(positions, column)


def _scale_of(columns):
    """1, or for values whose range a double cannot hold (-1e308 to 1e308),
    which matplotlib cannot place, the largest magnitude to draw them in."""
    parts = np.concatenate([columns.real.ravel(), columns.imag.ravel()]) \
        if np.iscomplexobj(columns) else columns.ravel()
    finite = parts[np.isfinite(parts)]
    if finite.size == 0:
        return 1.0
    with np.errstate(over="ignore"):
        spread = np.float64(finite.max()) - np.float64(finite.min())
    return 1.0 if np.isfinite(spread) else float(np.abs(finite).max())


def _scale_text(scale):
    return "" if scale == 1.0 else f" (\N{MULTIPLICATION SIGN} {scale:.3g})"


def _checked_figsize(figsize):
    try:
        width, height = (float(side) for side in figsize)
    except (TypeError, ValueError):
        raise TypeError(f"figsize must be a (width, height) pair of numbers; got {figsize!r}") \
            from None
    if not (0.0 < width <= _FIGURE_LIMIT and 0.0 < height <= _FIGURE_LIMIT):
        raise ValueError(f"figsize must be a width and a height from above 0 to "
                         f"{_FIGURE_LIMIT:g} inches; got {figsize!r}")
    return width, height


def _checked_title(title):
    if title is None:
        return None
    if not isinstance(title, str):
        raise TypeError(f"title must be a string; got {title!r}")
    return title if len(title) <= _TITLE_LIMIT else title[:_TITLE_LIMIT - 1] + "\N{HORIZONTAL ELLIPSIS}"


def _checked_output(y, steps):
    values = np.asarray(y)
    if values.dtype.kind not in "biufc" or values.ndim == 0:
        raise ValueError(f"y must be the block's output: numbers, one row per step of x; "
                         f"got {y!r:.60}")
    if values.shape[0] != steps:
        raise ValueError(f"y must have one row per step of x ({steps}); got {values.shape[0]}")
    return values


@dataclasses.dataclass(frozen=True)
class AxisLabels:
    """What labels a figure beside the values: the input's channel names (a
    header's, a DataFrame's columns), each step's time (datetime64 or
    numbers; None: none) and the name of what stamps the steps."""
    names: Tuple[str, ...] = ()
    times: Optional[np.ndarray] = None
    time_name: str = ""


def stamp_times(stamps):
    """Each step's time read from its stamp's text: numbers where every one
    reads as a number, else datetime64 where every one reads as a date and
    time; None when they do not all read as one or the other."""
    for kind in (np.float64, "datetime64[ns]"):
        try:
            return np.array(stamps, dtype=kind)
        except (TypeError, ValueError):
            continue
    return None


def _at_times(times, positions):
    """The times of positions counted in steps from 0, between two steps' times
    in proportion (the last step lasting as long as the one before)."""
    dated = times.dtype.kind == "M"
    values = times.astype("datetime64[ns]").astype(np.int64) if dated else times.astype(float)
    span = np.diff(values, append=values[-1:] + (values[-1:] - values[-2:-1] if len(values) > 1
                                                  else 0))
    whole = np.minimum(np.floor(positions).astype(np.int64), len(values) - 1)
    between = (positions - whole) * span[whole]
    if not dated:
        return values[whole] + between
    return (values[whole] + np.round(between).astype(np.int64)).astype("datetime64[ns]")


def _channel_names(values, spread, name, names=()):
    """The channels' names as the command line gives them, counted from 1:
    x1, x2, ... for a 1-D port, x(k,j) for a matrix, "x column j" for a
    frame's column spread over its step; just the name for one channel. The
    input's own names (names) where there is one for each of a 1-D port's
    channels."""
    if not spread and values.ndim == 2 and len(names) == values.shape[1] > 1:
        return list(names)
    if spread:
        count = values.shape[2] if values.ndim == 3 else 1
        names = [f"{name} column {j + 1}" for j in range(count)]
    elif values.ndim == 3:
        names = [f"{name}({k + 1},{j + 1})" for k in range(values.shape[1])
                 for j in range(values.shape[2])]
    else:
        names = [f"{name}{k + 1}" for k in range(1 if values.ndim == 1 else values.shape[1])]
    return [name] if len(names) == 1 else names


def _samples(values, frames, name, names=()):
    """values (S, ...) as (positions, columns, names): the positions of the
    rows counted in steps from 0, a frame's rows spread evenly over its step."""
    steps = values.shape[0]
    spread = bool(frames) and values.ndim >= 2 and values.shape[1] > 1
    names = _channel_names(values, spread, name, names)
    if spread:
        rows = values.shape[1]
        return np.arange(steps * rows) / rows, values.reshape(steps * rows, -1), names
    return np.arange(steps, dtype=float), values.reshape(steps, -1), names


def _draw(axes, positions, columns, names, what):
    """Lines of every column, real (solid) and imaginary (dotted) parts
    apart for complex values, in a legend up to _LEGEND_LIMIT channels (past
    it the legend only tells the parts' lines apart); infinite and NaN values
    are gaps, which the legend counts."""
    columns, gaps = _finite(columns)
    scale = _scale_of(columns)
    if scale != 1.0:
        columns = columns / scale
    complex_values = np.iscomplexobj(columns)
    many = columns.shape[1] > _LEGEND_LIMIT
    named = not many and (complex_values or columns.shape[1] > 1)
    marker = "." if columns.shape[0] <= 200 else None
    for index in range(columns.shape[1]):
        column = columns[:, index]
        label = names[index] if named else None
        if complex_values:
            line, = axes.plot(*_drawn(positions, column.real), marker=marker,
                              label=None if label is None else f"{label} real")
            axes.plot(*_drawn(positions, column.imag), linestyle=":", color=line.get_color(),
                      marker=marker, fillstyle="none",
                      label=None if label is None else f"{label} imaginary")
        else:
            axes.plot(*_drawn(positions, column), marker=marker, label=label)
    if complex_values and many:
        axes.plot([], [], color="0.2", label="real parts")
        axes.plot([], [], color="0.2", linestyle=":", label="imaginary parts")
    if gaps:
        axes.plot([], [], " ", label=f"{gaps} {what} value{'s' if gaps > 1 else ''} not finite "
                  "(gaps)")
    if axes.get_legend_handles_labels()[0]:
        axes.legend(loc="best", fontsize="small")
    return scale


def _axes_pair(ax, figsize):
    """The figure and its two axes: new ones, or the pair given."""
    if ax is None:
        from matplotlib.figure import Figure

        figure = Figure(figsize=figsize, layout="constrained")
        top, bottom = figure.subplots(2, 1, sharex=True)
        return figure, top, bottom
    try:
        top, bottom = ax
    except (TypeError, ValueError):
        raise TypeError("ax must be a pair of matplotlib Axes (input, statistic)") from None
    return top.figure, top, bottom


def _given_settings(statistic, running, frames, params, block):
    """The settings plot was given, by name (those not given left out)."""
    given = {}
    if params is not None:
        read = run_settings(params=params, block=block)
        given.update(statistic=read.statistic, running=read.running)
    if statistic is not None:
        given["statistic"] = run_settings(statistic=statistic, block=block).statistic
    if running is not None:
        given["running"] = flag("running", running)
    if frames is not None:
        given["frames"] = flag("frames", frames)
    return given


def _output_settings(y, given):
    """How y was made: the settings it carries, which those given must
    match, else those given, which must say at least the statistic and the
    mode."""
    carried = carried_settings(y)
    if carried is not None:
        for name, value in given.items():
            if value != getattr(carried, name):
                raise ValueError(f"{name}={value!r} does not match y, which simulate made with "
                                 f"{name}={getattr(carried, name)!r}; leave {name} out to draw y "
                                 "as it was made")
        return carried
    missing = [name for name in ("statistic", "running") if name not in given]
    if missing:
        raise ValueError("y does not say how it was made (it is not simulate's result as "
                         "returned); pass the settings it was made with: statistic='var' or "
                         "'std', running=True or False, and frames=True for frame-based input "
                         f"({' and '.join(missing)} missing here)")
    return RunSettings(given["statistic"], given["running"], given.get("frames", False))


def _output_label(settings, block):
    """What the output holds, as the block's profile names it: the label y
    carries, else the one of the statistic and mode given."""
    if settings.label is not None:
        return settings.label
    if settings.statistic is None:
        return "output"
    return run_settings(settings.statistic, settings.running, block=block).label


def _reset_marks(reset, reset_steps, steps):
    """The 0-based steps at which the block was reset, from a mask (reset)
    or from step numbers counted from 1 (reset_steps)."""
    if reset_steps is None:
        return None if reset is None else np.flatnonzero(np.asarray(reset) != 0)
    if reset is not None:
        raise TypeError("give reset (a value per step) or reset_steps (step numbers), not both")
    try:
        numbers = np.asarray(reset_steps)
    except (TypeError, ValueError):
        numbers = None
    if numbers is None or numbers.ndim != 1 or (numbers.size and numbers.dtype.kind not in "iu"):
        raise TypeError("reset_steps must be a list of whole step numbers counted from 1; got "
                        f"{reset_steps!r:.60}")
    outside = numbers[(numbers < 1) | (numbers > steps)]
    if outside.size:
        raise ValueError(f"reset_steps: step {int(outside[0])} is not a step of x, which has "
                         f"steps 1 to {steps}")
    return np.unique(numbers.astype(np.int64) - 1)


def plot(x, y=None, reset=None, ax=None, *, statistic=None, running=None, frames=None,
         single=None, block=None, params=None, sample_time=None, offset=None, title=None,
         figsize=(8.0, 5.0), accuracy_check=True, reset_steps=None, **parameters):
    """Draws the input channels and the block's statistic against the step.

    x, reset, statistic, running, frames, single, block, params,
    accuracy_check and the block's other named parameters are as for
    simulate; when y (the block's output) is not given, plot runs the
    simulation itself. y as simulate returns it carries its settings, which
    label the figure: statistic, running and frames need not be given
    again, and are refused when they differ. Any other y needs statistic
    and running (and frames=True for frames).

    The upper axes show every channel of x (real and imaginary parts of
    complex values apart), the lower ones the statistic, against the step
    counted from 1, or against the time offset + step * sample_time when
    sample_time or offset is given (they also go to the block). Channels
    are named as plenvask-sim's output names them, from 1 (y1, y2, ...,
    y(k,j) for a matrix), or by x's own names: a DataFrame's columns, a
    DataArray's coordinate. An x indexed by times (a DatetimeIndex, a
    DataArray's datetime64 coordinate of its steps) is drawn against them.
    A frame's rows are spread over its step. Steps at which reset is not
    zero are marked on both axes; reset_steps gives them as step numbers
    from 1 instead (reset_steps=[21, 40]).

    ax: a pair of matplotlib Axes to draw in; by default a new Figure (not
    shown on any display) of figsize inches. title: the figure's title.
    matplotlib is imported only here. Returns the figure.
    """
    x, labels = labelled(x)
    axis = AxisLabels() if labels is None else AxisLabels(labels.names, labels.times,
                                                          labels.stamps)
    return plot_labelled(x, y, reset, ax, axis, statistic=statistic, running=running,
                         frames=frames, single=single, block=block, params=params,
                         sample_time=sample_time, offset=offset, title=title, figsize=figsize,
                         accuracy_check=accuracy_check, reset_steps=reset_steps, **parameters)


def plot_labelled(x, y, reset, ax, axis, *, statistic, running, frames, single, block, params,
                  sample_time, offset, title, figsize, accuracy_check, reset_steps,
                  **parameters):
    """plot of x's values with its labels (an AxisLabels)."""
    figsize = _checked_figsize(figsize)
    title = _checked_title(title)
    timed = sample_time is not None or offset is not None
    period = 1.0 if sample_time is None else float(sample_time)
    start = 0.0 if offset is None else float(offset)
    x = input_array(x, None if single is None else bool(single))
    if x.ndim == 0 or x.shape[0] == 0:
        raise ValueError("x holds no steps: there is nothing to draw")
    resets = _reset_marks(reset, reset_steps, x.shape[0])
    if reset_steps is not None:
        reset = np.zeros(x.shape[0])
        reset[resets] = 1.0
    if y is None:
        y = simulate(x, statistic, running, reset, bool(frames), single, block, params=params,
                     sample_time=period, offset=start, accuracy_check=accuracy_check,
                     **parameters)
    settings = _output_settings(y, _given_settings(statistic, running, frames, params, block))
    running = bool(settings.running)
    y = _checked_output(labelled(y, "y")[0], x.shape[0])
    stamped = axis.times is not None and len(axis.times) == x.shape[0]

    def place(positions):
        if stamped:
            return _at_times(axis.times, positions)
        return start + positions * period if timed else positions + 1.0

    timed = timed or stamped
    figure, top, bottom = _axes_pair(ax, figsize)
    x_scale = _draw(top, *_placed(place, _samples(x, settings.frames, "x", axis.names)), "x")
    y_scale = _draw(bottom, *_placed(place, _samples(y, settings.frames and running, "y",
                                                     axis.names)), "y")
    if resets is not None:
        marks = place(resets.astype(float))
        for axes in (top, bottom):
            for index, mark in enumerate(marks):
                axes.axvline(mark, color="0.5", linestyle="--", linewidth=1.0,
                             label="reset" if index == 0 and axes is top else None)
        if len(marks):
            top.legend(loc="best", fontsize="small")
    top.set_ylabel("input" + _scale_text(x_scale))
    bottom.set_ylabel(_output_label(settings, block) + _scale_text(y_scale))
    bottom.set_xlabel((axis.time_name or "time") if timed else "step")
    for axes in (top, bottom):
        axes.grid(True, alpha=0.3)
        if not timed:
            axes.xaxis.set_major_locator(_step_locator())
    if stamped and axis.times.dtype.kind == "M":
        _date_ticks(bottom)
    if title is not None:
        figure.suptitle(title)
    return figure


def _placed(place, samples):
    positions, columns, names = samples
    return place(positions), columns, names


def _step_locator():
    """Ticks at whole steps only, however few steps there are."""
    from matplotlib.ticker import MaxNLocator

    return MaxNLocator(integer=True, min_n_ticks=1)


def _date_ticks(axes):
    """Dates and times on the axis written as briefly as they differ."""
    from matplotlib.dates import AutoDateLocator, ConciseDateFormatter

    locator = AutoDateLocator()
    axes.xaxis.set_major_locator(locator)
    axes.xaxis.set_major_formatter(ConciseDateFormatter(locator))

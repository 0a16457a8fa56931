"""plenvask-plot: runs one block over a signal file, as plenvask-sim does
with the same options (the host reads the command line and the files and
runs the simulation), and draws the run."""

import os
import sys

from . import _plenvask
from ._plot import AxisLabels, plot_labelled, stamp_times
from ._result import Result, settings_of
from ._session import default_block

EXIT_OK, EXIT_ERROR, EXIT_USAGE = 0, 1, 2


def _draw(command, result):
    """The figure of a run, written to the command's output file."""
    y = Result(result["y"], settings_of(result["params"], command.frames, result["block"]))
    # The header's names, and the time column's stamps where they read as times.
    stamps = result["stamps"]
    axis = AxisLabels(tuple(result["names"]), None if stamps is None else stamp_times(stamps),
                      result["time_name"])
    width, height = command.size
    figure = plot_labelled(result["x"], y, result["reset"], None, axis, statistic=None,
                           running=None, frames=None, single=None, block=None, params=None,
                           sample_time=command.sample_time if command.timed else None,
                           offset=command.offset if command.timed else None,
                           title=command.title, figsize=(width / 100, height / 100),
                           accuracy_check=True, reset_steps=None)
    figure.savefig(command.output, dpi=100)


def run(argv, out, err):
    """The command on the given arguments; returns the exit status."""
    command = _plenvask.PlotCommand(list(argv), default_block())
    if command.action in ("help", "version"):
        return _write_whole(command.text, out, err)
    if command.action == "usage":
        print(command.text, end="", file=err)
        return EXIT_USAGE
    result = command.run()
    print(result["err"], end="", file=err)
    if result["status"] != EXIT_OK:
        return result["status"]
    try:
        _draw(command, result)
    except OSError as error:
        print(f"plenvask-plot: cannot write '{command.output}': {error.strerror or error}",
              file=err)
        return EXIT_USAGE
    except Exception as error:  # the drawing's failure is told, not shown as a traceback
        print(f"plenvask-plot: error: cannot draw the figure: {error}", file=err)
        return EXIT_ERROR
    return EXIT_OK


def _write_whole(text, out, err):
    """text written to standard output; status 2 when it could not take it."""
    try:
        out.write(text)
        out.flush()
    except OSError as error:
        print(f"plenvask-plot: cannot write 'standard output': {error.strerror or error}",
              file=err)
        return EXIT_USAGE
    return EXIT_OK


def main():
    """plenvask-plot's entry: figures need no display."""
    import matplotlib

    matplotlib.use("Agg")
    status = run(sys.argv[1:], sys.stdout, sys.stderr)
    # What standard output still holds is written now, where a failure can
    # still be told; at the interpreter's exit it could not.
    try:
        sys.stdout.flush()
    except OSError:
        status = status or EXIT_USAGE
    try:
        sys.stdout = open(os.devnull, "w")
    except OSError:
        pass
    return status

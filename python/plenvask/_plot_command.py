"""plenvask-plot: runs one block over a signal file, as plenvask-sim does
with the same options, and writes a figure of the run."""

import os
import sys
import warnings

import numpy as np

from . import _plenvask
from ._errors import BlockError, BlockWarning
from ._plot import plot
from ._plot_options import PROGRAM, UsageError, parser
from ._session import open_session, run_steps
from ._types import NUMPY_TYPES

EXIT_OK, EXIT_BLOCK_ERROR, EXIT_USAGE = 0, 1, 2
FIGURE_FORMATS = (".png", ".svg", ".pdf")


class FileError(Exception):
    """A file that cannot be read or written, or a malformed line."""


def _check(options):
    if options.input is None:
        raise UsageError("--input FILE is required")
    if options.output is None:
        raise UsageError("--output FILE is required")
    if os.path.splitext(options.output)[1].lower() not in FIGURE_FORMATS:
        raise UsageError(f"--output: the file name must end in {', '.join(FIGURE_FORMATS)}")
    if options.input == "-" and options.reset == "-":
        raise UsageError("--input and --reset cannot both read standard input")
    if options.single:
        options.data_type = "single"
    has_reset = options.running != 0 and options.reset_port != 0
    if not has_reset and options.reset is not None:
        raise UsageError("--reset: the block has no reset input (it has one in running mode "
                         "with --reset-port 1)")
    if has_reset and options.reset is None:
        raise UsageError("the block has a reset input: --reset FILE is required")


def _read(options):
    """The data steps as an array (S, N) or (S, R, C), and the reset values."""
    type_id = _plenvask.data_type_from_name(options.data_type)
    width = int(np.prod(options.dims)) if options.dims else 0
    try:
        parts = _plenvask.read_signal(options.input, width, options.complex, type_id,
                                      options.steps or 0)
        resets = None
        if options.reset is not None:
            resets = _plenvask.read_reset(options.reset, parts.shape[0],
                                          _plenvask.data_type_from_name(options.reset_type))
    except ValueError as error:
        raise FileError(str(error)) from None
    numpy_type = NUMPY_TYPES[options.data_type]
    if options.complex:
        values = parts.view(np.complex128)
        values = values.astype(np.complex64 if numpy_type == np.float32 else np.complex128)
    else:
        values = parts.astype(numpy_type)
    if options.dims and len(options.dims) == 2:
        rows, cols = options.dims
        values = values.reshape(-1, cols, rows).transpose(0, 2, 1)
    if resets is not None:
        resets = resets.astype(NUMPY_TYPES[options.reset_type])
    return np.ascontiguousarray(values), resets


def _simulate(options, data, resets):
    dims = options.dims or [data.shape[1]]
    session = open_session(fcn=options.fcn, running=options.running,
                           reset_port=options.reset_port, dims=dims, frames=options.frames,
                           complex_input=options.complex, data_type=options.data_type,
                           reset_type=options.reset_type,
                           sample_time=1.0 if options.sample_time is None else options.sample_time,
                           offset=0.0 if options.offset is None else options.offset,
                           block=options.block)
    output = run_steps(session, data, resets, data.shape[0])
    session.finish()
    return output


def _figure(options, data, output, resets):
    steps = data.shape[0]
    plotted = data.reshape(steps) if data.shape[1:] == (1, ) else data
    statistic = output.reshape(steps) if output.shape[1:] == (1, ) else output
    figure = plot(plotted, statistic, resets, statistic="std" if options.fcn == 1 else "var",
                  running=options.running != 0, frames=options.frames,
                  sample_time=options.sample_time, offset=options.offset, title=options.title,
                  figsize=(options.size[0] / 100, options.size[1] / 100))
    try:
        figure.savefig(options.output, dpi=100)
    except OSError as error:
        raise FileError(f"cannot write '{options.output}': {error.strerror or error}") from None


def _print_warnings(caught, err):
    for record in caught:
        if isinstance(record.message, BlockWarning):
            prefix = "" if record.message.step is None else f"step {record.message.step}: "
            print(f"{PROGRAM}: warning: {prefix}{record.message.text}", file=err)


def run(argv, err):
    """The command on the given arguments; returns the exit status."""
    caught = []
    try:
        options = parser().parse_args(argv)
        _check(options)
        data, resets = _read(options)
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always", BlockWarning)
            try:
                output = _simulate(options, data, resets)
            finally:
                _print_warnings(caught, err)
        _figure(options, data, output, resets)
    except UsageError as error:
        print(f"{PROGRAM}: usage error: {error}", file=err)
        return EXIT_USAGE
    except FileError as error:
        print(f"{PROGRAM}: {error}", file=err)
        return EXIT_USAGE
    except OSError as error:
        print(f"{PROGRAM}: {error}", file=err)
        return EXIT_USAGE
    except (BlockError, ValueError, TypeError) as error:
        print(f"{PROGRAM}: error: {error}", file=err)
        return EXIT_BLOCK_ERROR
    return EXIT_OK


def main():
    """plenvask-plot's entry: figures need no display."""
    import matplotlib

    matplotlib.use("Agg")
    return run(sys.argv[1:], sys.stderr)

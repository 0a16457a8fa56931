"""plenvask-plot's options: plenvask-sim's signal and mode options, with
their value forms, and the figure's."""

import argparse
import re

from . import _plenvask
from ._types import NUMPY_TYPES

PROGRAM = "plenvask-plot"
_NUMBER = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?|nan|inf|-inf")


class UsageError(Exception):
    """Options that are malformed or do not fit together."""


def _number(text):
    if not _NUMBER.fullmatch(text):
        raise argparse.ArgumentTypeError(f"expected a number, found '{text}'")
    return float(text)


def _dims(text):
    parts = text.split(",")
    if len(parts) not in (1, 2) or not all(part.isdigit() for part in parts):
        raise argparse.ArgumentTypeError(f"expected N or R,C, found '{text}'")
    return [int(part) for part in parts]


def _steps(text):
    if not text.isdigit() or int(text) < 1:
        raise argparse.ArgumentTypeError(f"expected a positive integer, found '{text}'")
    return int(text)


def _size(text):
    parts = text.split(",")
    if len(parts) != 2 or not all(part.isdigit() and int(part) > 0 for part in parts):
        raise argparse.ArgumentTypeError(f"expected W,H in pixels, found '{text}'")
    return int(parts[0]), int(parts[1])


def _type_name(text):
    if text not in NUMPY_TYPES:
        raise argparse.ArgumentTypeError(
            f"expected one of {', '.join(NUMPY_TYPES)}, found '{text}'")
    return text


class _Parser(argparse.ArgumentParser):

    def error(self, message):
        raise UsageError(message)


def parser():
    """The command's options: plenvask-sim's signal and mode options, and the figure's."""
    p = _Parser(prog=PROGRAM, description="Runs one block over a signal file, as plenvask-sim "
                "does with the same options, and writes a figure of the run.")
    p.add_argument("--version", action="version", version=f"{PROGRAM} {_plenvask.__version__}")
    p.add_argument("--block", metavar="PATH", help="the plug-in library; default the "
                   "melquarvent.so built or installed with the package")
    p.add_argument("--fcn", metavar="V", type=_number, default=0.0,
                   help="dialog parameter 1: 0 variance, 1 standard deviation; default 0")
    p.add_argument("--running", metavar="V", type=_number, default=0.0,
                   help="dialog parameter 2: 0 non-running, 1 running; default 0")
    p.add_argument("--reset-port", metavar="V", type=_number, default=0.0,
                   help="dialog parameter 3: 1 gives the block a reset input in running mode")
    p.add_argument("--input", metavar="FILE", help="the data input, one step per line; "
                   "'-' reads standard input (required)")
    p.add_argument("--dims", metavar="N|R,C", type=_dims,
                   help="the data input's shape; default 1-D of the first line's width")
    p.add_argument("--frames", action="store_true", help="the data input is frame-based")
    p.add_argument("--complex", action="store_true", help="the data input is complex")
    p.add_argument("--single", action="store_true", help="single-precision data ports")
    p.add_argument("--data-type", metavar="T", type=_type_name, default="double",
                   help="the data type proposed for the data input; default double")
    p.add_argument("--reset", metavar="FILE", help="the reset input, one value per line and "
                   "step; required exactly when the block has a reset input")
    p.add_argument("--reset-type", metavar="T", type=_type_name, default="double",
                   help="the reset input's data type; default double")
    p.add_argument("--sample-time", metavar="T", type=_number,
                   help="the data input's sample time (default 1); plots against time")
    p.add_argument("--offset", metavar="O", type=_number,
                   help="the data input's offset time (default 0); plots against time")
    p.add_argument("--steps", metavar="N", type=_steps, help="run at most N steps")
    p.add_argument("--output", metavar="FILE", help="the figure to write: .png, .svg or .pdf "
                   "(required)")
    p.add_argument("--title", metavar="TEXT", help="the figure's title")
    p.add_argument("--size", metavar="W,H", type=_size, default=(800, 500),
                   help="the figure's size in pixels at 100 dots per inch; default 800,500")
    return p

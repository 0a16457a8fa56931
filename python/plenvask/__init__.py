"""Plenvask's simulation host over NumPy arrays.

simulate runs a block over a whole signal held in an array and returns the
block's output at every step, with the exact bits plenvask-sim prints for
the same signal; Block drives one step by step; plot draws a run.
"""

from ._errors import BlockError, BlockWarning
from ._plenvask import __version__
from ._block import Block
from ._result import Result, RunSettings
from ._simulate import simulate
from ._plot import plot

__all__ = ["Block", "BlockError", "BlockWarning", "Result", "RunSettings", "simulate", "plot",
           "__version__"]

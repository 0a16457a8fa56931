"""Plenvask's simulation host over NumPy arrays.

simulate runs a block over a whole signal held in an array and returns the
block's output at every step, with the exact bits plenvask-sim prints for
the same signal; Block drives one step by step or in chunks of steps, and
its Snapshot saves and continues a simulation; plot draws a run;
plenvask.dask runs a block over a Dask array.
"""

from ._errors import BlockError, BlockWarning
from ._plenvask import __version__
from ._block import Block
from ._result import Result, RunSettings
from ._snapshot import Snapshot
from ._simulate import simulate
from ._plot import plot

__all__ = ["Block", "BlockError", "BlockWarning", "Result", "RunSettings", "Snapshot", "simulate",
           "plot", "__version__"]

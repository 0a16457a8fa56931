# Types of the package's public interface.
import os
from typing import Any, Literal, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt
from matplotlib.axes import Axes
from matplotlib.figure import Figure

__version__: str

_Path = Union[str, os.PathLike[str]]
_Statistic = Literal["var", "std"]
_ResetType = Union[Literal["double", "single", "int8", "uint8", "int16", "uint16", "int32",
                           "uint32", "boolean"], npt.DTypeLike]

class BlockError(ValueError):
    """The block refused something; str() is the block's own text."""
    text: str
    step: Optional[int]
    parameter: Optional[int]
    def __init__(self, text: str, step: Optional[int] = ...,
                 parameter: Optional[int] = ...) -> None: ...

class BlockWarning(UserWarning):
    """A warning the block gave, with the step it came at."""
    text: str
    step: Optional[int]
    def __init__(self, text: str, step: Optional[int] = ...) -> None: ...

class RunSettings:
    """How a run's output was made; None where the block's profile has no
    such parameter. label: what the output holds, as the block's profile
    names it (None: as statistic and running tell)."""
    statistic: Optional[_Statistic]
    running: Optional[bool]
    frames: bool
    label: Optional[str]
    def __init__(self, statistic: Optional[_Statistic], running: Optional[bool],
                 frames: bool = ..., label: Optional[str] = ...) -> None: ...

class Result(np.ndarray[Any, np.dtype[Any]]):
    """simulate's output: an ndarray that carries its settings."""
    settings: Optional[RunSettings]
    def __new__(cls, values: npt.ArrayLike, settings: Optional[RunSettings]) -> "Result": ...

def simulate(x: Any, statistic: Optional[_Statistic] = ...,
             running: Optional[bool] = ..., reset: Optional[npt.ArrayLike] = ...,
             frames: bool = ..., single: Optional[bool] = ..., block: Optional[_Path] = ...,
             *, params: Optional[Sequence[float]] = ..., sample_time: float = ...,
             offset: float = ..., accuracy_check: bool = ..., last: bool = ...,
             out: Any = ..., **parameters: Any) -> Any:
    """Runs the block over a whole signal (steps along the first axis) and
    returns its output at every step, shape (S,) + the output's dimensions,
    with the settings it was made with: a Result for an array, a Series or
    DataFrame for pandas input, a DataArray for xarray input; the last
    step's alone with last=True; out when given."""
    ...

class Block:
    """One block through one simulation, step by step; a context manager."""
    def __init__(self, statistic: Optional[_Statistic] = ..., running: Optional[bool] = ...,
                 reset_port: Optional[bool] = ..., dims: Union[int, Sequence[int]] = ...,
                 frames: bool = ..., complex: bool = ..., single: bool = ...,
                 reset_type: _ResetType = ..., block: Optional[_Path] = ..., *,
                 params: Optional[Sequence[float]] = ..., sample_time: float = ...,
                 offset: float = ..., accuracy_check: bool = ..., **parameters: Any) -> None: ...
    @property
    def input_shape(self) -> Tuple[int, ...]: ...
    @property
    def output_shape(self) -> Tuple[int, ...]: ...
    @property
    def has_reset(self) -> bool: ...
    @property
    def steps(self) -> int: ...
    def step(self, u: npt.ArrayLike,
             reset: Optional[Union[float, int, bool]] = ...) -> npt.NDArray[np.floating[Any]]:
        """Runs one step and returns its output, of output_shape."""
        ...
    def run(self, x: Any, reset: Optional[npt.ArrayLike] = ...) -> Any:
        """Runs len(x) steps and returns their outputs, (S,) + output_shape
        (labelled as x for pandas and xarray input); later calls go on from
        the last step."""
        ...
    def snapshot(self) -> "Snapshot":
        """The simulation's state after the last step."""
        ...
    @classmethod
    def resume(cls, snapshot: "Snapshot", block: Optional[_Path] = ...) -> "Block":
        """A block that continues a snapshot's simulation."""
        ...
    def describe(self) -> dict[str, Any]:
        """The block as plenvask-sim --describe gives it."""
        ...
    def codegen(self) -> list[str]:
        """The code-generation record's lines."""
        ...
    def close(self) -> None: ...
    def __enter__(self) -> "Block": ...
    def __exit__(self, *exc_info: object) -> Literal[False]: ...

class Snapshot:
    """A simulation's state after a step, in the state file's format."""
    def __init__(self, state: bytes) -> None: ...
    @classmethod
    def load(cls, path: _Path) -> "Snapshot": ...
    def save(self, path: _Path) -> None: ...
    def to_bytes(self) -> bytes: ...
    @property
    def block(self) -> str: ...
    @property
    def version(self) -> int: ...
    @property
    def params(self) -> Tuple[float, ...]: ...
    @property
    def dims(self) -> Tuple[int, ...]: ...
    @property
    def frames(self) -> bool: ...
    @property
    def complex(self) -> bool: ...
    @property
    def single(self) -> bool: ...
    @property
    def has_reset(self) -> bool: ...
    @property
    def reset_type(self) -> str: ...
    @property
    def output_shape(self) -> Tuple[int, ...]: ...
    @property
    def output_type(self) -> type: ...
    @property
    def sample_time(self) -> float: ...
    @property
    def offset(self) -> float: ...
    @property
    def accuracy_check(self) -> bool: ...
    @property
    def steps(self) -> int: ...
    @property
    def columns(self) -> Tuple[str, ...]: ...
    @property
    def time_column(self) -> Optional[str]: ...
    @property
    def work(self) -> dict[str, npt.NDArray[Any]]: ...

def plot(x: Any, y: Optional[Any] = ..., reset: Optional[npt.ArrayLike] = ...,
         ax: Optional[Tuple[Axes, Axes]] = ..., *, statistic: Optional[_Statistic] = ...,
         running: Optional[bool] = ..., frames: Optional[bool] = ...,
         single: Optional[bool] = ..., block: Optional[_Path] = ...,
         params: Optional[Sequence[float]] = ..., sample_time: Optional[float] = ...,
         offset: Optional[float] = ..., title: Optional[str] = ...,
         figsize: Tuple[float, float] = ..., accuracy_check: bool = ...,
         reset_steps: Optional[Sequence[int]] = ..., **parameters: Any) -> Figure:
    """Draws the input channels and the statistic against the step (or time)."""
    ...

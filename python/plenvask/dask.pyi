# Types of plenvask.dask.
import os
from typing import Any, Literal, Optional, Sequence, Union

import dask.array as da
import numpy.typing as npt

def simulate(x: Any, statistic: Optional[Literal["var", "std"]] = ...,
             running: Optional[bool] = ..., reset: Optional[Union[da.Array, npt.ArrayLike]] = ...,
             frames: bool = ..., single: Optional[bool] = ...,
             block: Optional[Union[str, os.PathLike[str]]] = ..., *,
             params: Optional[Sequence[float]] = ..., sample_time: float = ...,
             offset: float = ..., accuracy_check: bool = ..., **parameters: Any) -> Any:
    """plenvask.simulate over a Dask array (or a DataArray), lazily."""
    ...

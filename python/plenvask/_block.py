"""Block: one block driven step by step, as a context manager."""

import json

import numpy as np

from ._session import flag, open_session, run_steps, statistic_parameter
from ._types import NUMPY_TYPES, reset_type_name


def _dims_of(dims):
    """dims as a list of one or two sizes."""
    if isinstance(dims, (int, np.integer)) and not isinstance(dims, bool):
        return [int(dims)]
    try:
        sizes = [int(size) for size in dims]
    except TypeError:
        raise TypeError(f"dims must be a width or a (rows, columns) pair; got {dims!r}") from None
    if len(sizes) not in (1, 2):
        raise ValueError(f"dims must hold one or two sizes; got {dims!r}")
    return sizes


class Block:
    """One block through one simulation, step by step.

    Parameters
    ----------
    statistic : {"var", "std"}
        The variance or the standard deviation.
    running : bool
        Running statistics since the start or the last reset.
    reset_port : bool
        Give the block a reset input (it has one in running mode).
    dims : int or tuple
        The data input's shape: a width N (1-D) or (rows, columns).
    frames, complex, single : bool
        Frame-based, complex, single-precision data input.
    reset_type : str or NumPy type
        The reset input's type: "double", "single", "int8", "uint8",
        "int16", "uint16", "int32", "uint32" or "boolean".
    block : str or os.PathLike, optional
        The plug-in library; by default the one built or installed with the
        package.
    sample_time, offset : float
        The data input's sample time and offset.

    The block is set up and started when the object is made; the block's
    refusals raise BlockError. ``with Block(...) as b:`` ends the
    simulation (the block's finish call) on leaving; so does ``close()``.
    """

    def __init__(self, statistic="var", running=False, reset_port=False, dims=1, frames=False,
                 complex=False, single=False, reset_type="double", block=None, *,
                 sample_time=1.0, offset=0.0):
        running, reset_port = flag("running", running), flag("reset_port", reset_port)
        frames, complex = flag("frames", frames), flag("complex", complex)
        single = flag("single", single)
        self._reset_type = NUMPY_TYPES[reset_type_name(reset_type)]
        self._session = open_session(fcn=statistic_parameter(statistic), running=running,
                                     reset_port=reset_port, dims=_dims_of(dims),
                                     frames=frames, complex_input=complex,
                                     data_type="single" if single else "double",
                                     reset_type=reset_type_name(reset_type),
                                     sample_time=sample_time, offset=offset, block=block)
        real = np.float32 if single else np.float64
        self._input_type = np.dtype((np.complex64 if single else np.complex128) if complex else real)

    @property
    def input_shape(self):
        """The shape of one step's input array."""
        return tuple(self._session.input_shape)

    @property
    def output_shape(self):
        """The shape of one step's output array."""
        return tuple(self._session.output_shape)

    @property
    def has_reset(self):
        """Whether the block has a reset input."""
        return self._session.has_reset

    @property
    def steps(self):
        """The number of steps made so far."""
        return self._session.steps

    def step(self, u, reset=None):
        """Runs one step and returns the output, an array of output_shape.

        u holds the step's input, of input_shape (a scalar for an input of
        one element); values are converted to the input's type (real values
        to a complex input, not complex to a real one). reset is the reset
        input's value at this step (0 when not given); the block restarts
        its statistics when it is not zero.
        """
        values = np.asarray(u)
        if not np.can_cast(values.dtype, self._input_type, casting="same_kind"):
            raise TypeError(f"u must hold values of type {self._input_type}; got {values.dtype}")
        if values.shape != self.input_shape:
            if values.size == 1 and np.prod(self.input_shape) == 1:
                values = values.reshape(self.input_shape)
            else:
                raise ValueError(f"u must have the shape {self.input_shape}; got {values.shape}")
        data = np.ascontiguousarray(values, dtype=self._input_type)[np.newaxis]
        resets = None
        if self._session.has_reset:
            resets = np.array([0 if reset is None else reset], dtype=self._reset_type)
        elif reset is not None:
            raise ValueError("the block has no reset input (it has one in running mode with "
                             "reset_port=True)")
        return run_steps(self._session, data, resets, 1)[0]

    def describe(self):
        """The block as plenvask-sim --describe gives it: a dict with sizes,
        inputs, outputs, workVectors and options."""
        return json.loads(self._session.describe_json)

    def codegen(self):
        """The block's code-generation record, a list of lines."""
        return list(self._session.codegen())

    def close(self):
        """Ends the simulation (the block's finish call); later calls do nothing."""
        self._session.finish()

    def __enter__(self):
        return self

    def __exit__(self, *exc_info):
        self.close()
        return False

"""Block: one block driven step by step, as a context manager."""

import json

import numpy as np

from ._params import flag, param_values
from ._session import finish_session, open_session, run_steps
from ._types import NUMPY_TYPES, reset_type_name, reset_value


class Block:
    """One block through one simulation, step by step.

    Parameters
    ----------
    statistic : {"var", "std"}, default "var"
        The variance or the standard deviation.
    running : bool, default False
        Running statistics since the start or the last reset.
    reset_port : bool, default False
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
    params : sequence of float, optional
        The block's dialog parameters in order, for any block, in place of
        statistic, running, reset_port and the other named parameters.
    sample_time, offset : float
        The data input's sample time and offset.
    accuracy_check : bool
        Warn where the block's one-pass sums lost the result (the
        project's block only); False turns the check off.
    **parameters
        The block's other named parameters, by their keywords.

    The block is set up and started when the object is made; the block's
    refusals raise BlockError, and its warnings and those of the host's
    checks are issued as BlockWarning. ``with Block(...) as b:`` ends the
    simulation (the block's finish call) on leaving; so does ``close()``.
    """

    def __init__(self, statistic=None, running=None, reset_port=None, dims=1, frames=False,
                 complex=False, single=False, reset_type="double", block=None, *, params=None,
                 sample_time=1.0, offset=0.0, accuracy_check=True, **parameters):
        frames, complex = flag("frames", frames), flag("complex", complex)
        single = flag("single", single)
        values = param_values(params, {"statistic": statistic, "running": running,
                                       "reset_port": reset_port, **parameters})
        self._reset_type = NUMPY_TYPES[reset_type_name(reset_type)]
        self._session = open_session(params=values, dims=dims, frames=frames,
                                     complex_input=complex,
                                     data_type="single" if single else "double",
                                     reset_type=reset_type_name(reset_type),
                                     sample_time=sample_time, offset=offset, block=block,
                                     accuracy_check=flag("accuracy_check", accuracy_check),
                                     want_reset=None)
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
        input's value at this step (0 when not given), which the reset
        input's type must hold; the block restarts its statistics when it
        is not zero.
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
            resets = np.array([reset_value(0 if reset is None else reset, self._reset_type)],
                              dtype=self._reset_type)
        elif reset is not None:
            raise ValueError("the block has no reset input" + self._session.reset_hint)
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
        finish_session(self._session)

    def __enter__(self):
        return self

    def __exit__(self, *exc_info):
        self.close()
        return False

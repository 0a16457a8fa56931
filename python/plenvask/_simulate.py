"""simulate: one block over a whole signal held in an array."""

import numpy as np

from ._session import flag, open_session, reset_array, run_steps, statistic_parameter

# Array types the data input takes as they are: type -> (host type, complex).
_INPUT_TYPES = {
    np.dtype(np.float64): ("double", False),
    np.dtype(np.float32): ("single", False),
    np.dtype(np.complex128): ("double", True),
    np.dtype(np.complex64): ("single", True),
}


def input_array(x, single):
    """x as a C-contiguous array of a type the data input takes, without a
    copy when it already is one; integers and booleans become float64 and
    float16 float32 (both exactly)."""
    values = np.asarray(x)
    if values.dtype.kind in "biu":
        values = values.astype(np.float64)
    elif values.dtype == np.float16:
        values = values.astype(np.float32)
    if values.dtype not in _INPUT_TYPES:
        raise TypeError("x must hold float64, float32, complex128 or complex64 values "
                        f"(or integers or booleans); got {values.dtype}")
    if single and values.dtype.itemsize in (8, 16):
        values = values.astype(np.complex64 if values.dtype.kind == "c" else np.float32)
    return np.ascontiguousarray(values)


def step_dims(shape, frames):
    """The data input's dimensions for an array of the given shape."""
    if len(shape) == 1 and not frames:
        return [1]
    if len(shape) == 2:
        return [shape[1], 1] if frames else [shape[1]]
    if len(shape) == 3:
        return [shape[1], shape[2]]
    expected = "(S, R) or (S, R, C)" if frames else "(S,), (S, W) or (S, R, C)"
    raise ValueError(f"x must have the shape {expected}; got {shape}")


def simulate(x, statistic="var", running=False, reset=None, frames=False, single=False,
             block=None, *, sample_time=1.0, offset=0.0):
    """Runs the block over a whole signal and returns its output at every step.

    Parameters
    ----------
    x : array_like
        The data input, steps along the first axis. Shape (S,): S steps of
        one sample; (S, W): S steps of a 1-D input of width W; (S, R, C):
        S steps of an R x C input, element (k, j) of step s being x[s, k, j].
        float64 or float32 (single-precision ports, computed in single),
        complex128 or complex64 (complex input); integers and booleans are
        taken as float64. A C-contiguous array of these types is not copied.
    statistic : {"var", "std"}
        The variance or the standard deviation.
    running : bool
        False: each step's input reduced column by column. True: every
        channel's statistic over every sample since the start or last reset.
    reset : array_like, optional
        Running mode only: a 1-D array of length S, one value per step, of
        a host type (float64, float32, int8, uint8, int16, uint16, int32,
        uint32 or bool; int64 and uint64 when the values fit in 32 bits).
        The block gets a reset input of that type and restarts its
        statistics at every step whose value is not zero (NaN included).
    frames : bool
        The input is frame-based: (S, R) is S frames of R x 1, (S, R, C) S
        frames of R x C.
    single : bool
        Single-precision ports: float64 or complex128 input is rounded to
        float32 or complex64 first (a copy).
    block : str or os.PathLike, optional
        The plug-in library; by default the melquarvent.so built or
        installed with the package.
    sample_time, offset : float
        The data input's sample time and offset (also the reset input's).

    Returns
    -------
    numpy.ndarray
        Shape (S,) + the output port's dimensions ((S,) for an output of one
        element of a 1-D port), float64, or float32 for single precision:
        the block's exact bits at every step.

    Raises
    ------
    BlockError
        The block refused something (a ValueError with the block's text).
    TypeError, ValueError
        Arguments that are not what is expected.

    Warnings from the block are issued as BlockWarning with their step.
    """
    fcn = statistic_parameter(statistic)
    running, frames = flag("running", running), flag("frames", frames)
    data = input_array(x, flag("single", single))
    dims = step_dims(data.shape, frames)
    steps = data.shape[0]
    reset_type = "double"
    if reset is not None:
        if not running:
            raise ValueError("reset is taken in running mode only (running=True)")
        reset, reset_type = reset_array(reset, steps)
    data_type, complex_input = _INPUT_TYPES[data.dtype]
    session = open_session(fcn=fcn, running=running, reset_port=reset is not None,
                           dims=dims, frames=frames, complex_input=complex_input,
                           data_type=data_type, reset_type=reset_type,
                           sample_time=sample_time, offset=offset, block=block)
    output = run_steps(session, data, reset, steps)
    session.finish()
    if output.shape[1:] == (1, ) and len(session.output_shape) == 1:
        output = output.reshape(steps)
    return output

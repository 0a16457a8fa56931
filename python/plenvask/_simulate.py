"""simulate: one block over a whole signal held in an array."""

import numpy as np

from ._block import Block
from ._errors import warn_block
from ._params import flag, param_values
from ._result import Result, run_settings
from ._session import finish_session, open_session, refuse_masked, reset_array

# Array types the data input takes as they are: type -> (host type, complex).
_INPUT_TYPES = {
    np.dtype(np.float64): ("double", False),
    np.dtype(np.float32): ("single", False),
    np.dtype(np.complex128): ("double", True),
    np.dtype(np.complex64): ("single", True),
}


def _precision(name, single):
    """single as given: None (the data decides), True or False."""
    return None if single is None else flag(name, single)


def input_array(x, single=None):
    """x as a C-contiguous array of a type the data input takes, without a
    copy when it already is one. Integers and booleans become float64 and
    float16 float32 (both exactly); the other byte order becomes this
    machine's. single (True or False) rounds to single or widens to double;
    None keeps the data's own precision."""
    refuse_masked(x, "x")
    values = np.asarray(np.ma.getdata(x))
    if values.dtype.kind in "biu":
        values = values.astype(np.float64)
    elif values.dtype == np.float16:
        values = values.astype(np.float32)
    if not values.dtype.isnative:
        values = values.astype(values.dtype.newbyteorder("="))
    if values.dtype not in _INPUT_TYPES:
        raise TypeError("x must hold float64, float32, complex128 or complex64 values "
                        f"(or integers or booleans); got {values.dtype}")
    complex_input = values.dtype.kind == "c"
    if single is True and _INPUT_TYPES[values.dtype][0] == "double":
        values = values.astype(np.complex64 if complex_input else np.float32)
    elif single is False and _INPUT_TYPES[values.dtype][0] == "single":
        values = values.astype(np.complex128 if complex_input else np.float64)
    return np.ascontiguousarray(values)


def step_dims(shape, frames):
    """The data input's dimensions for an array of the given shape."""
    if len(shape) == 1 and not frames:
        dims = [1]
    elif len(shape) == 2:
        dims = [shape[1], 1] if frames else [shape[1]]
    elif len(shape) == 3:
        dims = [shape[1], shape[2]]
    else:
        expected = "(S, R) or (S, R, C)" if frames else "(S,), (S, W) or (S, R, C)"
        raise ValueError(f"x must have the shape {expected}; got {shape}")
    if 0 in dims:
        raise ValueError(f"x must hold at least one sample per step; got shape {shape}")
    return dims


def simulate(x, statistic=None, running=None, reset=None, frames=False, single=None,
             block=None, *, params=None, sample_time=1.0, offset=0.0, accuracy_check=True,
             **parameters):
    """Runs the block over a whole signal and returns its output at every step.

    Parameters
    ----------
    x : array_like
        The data input, steps along the first axis. Shape (S,): S steps of
        one sample; (S, W): S steps of a 1-D input of width W; (S, R, C):
        S steps of an R x C input, element (k, j) of step s being x[s, k, j].
        float64 or complex128 (double-precision ports), float32 or
        complex64 (single-precision ports, computed in single); integers
        and booleans are taken as float64, either byte order as this
        machine's. A C-contiguous array of these types is not copied.
    statistic : {"var", "std"}, default "var"
        The variance or the standard deviation.
    running : bool, default False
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
    single : bool, optional
        The ports' precision; by default the data's (float32 and complex64
        single, the rest double). True rounds float64 or complex128 input
        to single first, False widens float32 or complex64 to double (both
        a copy).
    block : str or os.PathLike, optional
        The plug-in library; by default the melquarvent.so built or
        installed with the package.
    params : sequence of float, optional
        The block's dialog parameters in order, for any block, in place of
        statistic, running and the other named parameters.
    sample_time, offset : float
        The data input's sample time and offset (also the reset input's).
    accuracy_check : bool
        Compare the block's output with the host's accurate reference and
        warn where its one-pass sums lost the result (the project's block
        only); False turns the check off.
    **parameters
        The block's other named parameters, by their keywords.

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

    Warnings from the block and from the host's checks of its set-up and
    output are issued as BlockWarning with their step.
    """
    output, _ = run_signal(x, statistic, running, reset, frames, single, block, params,
                           sample_time, offset, accuracy_check, parameters)
    return Result(output, run_settings(statistic, running, frames, params, block))


def run_signal(x, statistic, running, reset, frames, single, block, params, sample_time, offset,
               accuracy_check, parameters, resume=None, keep_state=False):
    """simulate's run, which may continue a state (a state file's bytes,
    which the same arguments give) and keep the state after its last step:
    (output, the state's bytes or None)."""
    frames = flag("frames", frames)
    data = input_array(x, _precision("single", single))
    dims = step_dims(data.shape, frames)
    steps = data.shape[0]
    values = param_values(params, {"statistic": statistic, "running": running, **parameters},
                          block)
    reset_type = "double"
    if reset is not None:
        if params is None:
            if running is None or not flag("running", running):
                raise ValueError("reset is taken in running mode only (running=True)")
            values = param_values(None, {"statistic": statistic, "running": running,
                                         "reset_port": True, **parameters})
        reset, reset_type = reset_array(reset, steps)
    data_type, complex_input = _INPUT_TYPES[data.dtype]
    session = open_session(params=values, dims=dims, frames=frames, complex_input=complex_input,
                           data_type=data_type, reset_type=reset_type, sample_time=sample_time,
                           offset=offset, block=block,
                           accuracy_check=flag("accuracy_check", accuracy_check),
                           want_reset=reset is not None)
    if resume is not None:
        try:
            session.resume(resume, "the snapshot")
        except BaseException:
            finish_session(session)
            raise
    with Block._of_session(session, complex_input, data_type == "single", reset_type) as runner:
        output = runner.run(data, reset)
        state = None
        if keep_state:
            state = runner.snapshot().to_bytes()
            # The run that continues the state tells what the checks found.
            session.finish(warn_block, True)
    if output.shape[1:] == (1, ) and len(session.output_shape) == 1:
        output = output.reshape(steps)
    return output, state

"""simulate: one block over a whole signal held in an array."""

import numpy as np

from ._block import Block
from ._chunked import checked_out, gather, in_memory, read, step_bytes, step_chunks
from ._errors import warn_block
from ._labels import labelled
from ._params import flag, named_params, param_values
from ._result import Result, run_settings
from ._session import finish_session, open_session, refuse_masked, reset_array
from ._types import numpy_type_of_id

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
    values = np.asarray(x.data if isinstance(x, np.ma.MaskedArray) else x)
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
             last=False, out=None, **parameters):
    """Runs the block over a whole signal and returns its output at every step.

    Parameters
    ----------
    x : array_like, pandas Series or DataFrame, xarray DataArray
        The data input, steps along the first axis. Shape (S,): S steps of
        one sample; (S, W): S steps of a 1-D input of width W; (S, R, C):
        S steps of an R x C input, element (k, j) of step s being x[s, k, j].
        float64 or complex128 (double-precision ports), float32 or
        complex64 (single-precision ports, computed in single); integers
        and booleans are taken as float64, either byte order as this
        machine's. A C-contiguous array of these types is not copied.
        A Series or DataFrame (numeric columns only), or a DataArray
        (its first dimension the steps), gives a result labelled alike.
        An array-like not in memory (an h5py or zarr dataset, a netCDF
        variable, a memory map, a Dask array, a DataArray of a file opened
        lazily) is read and run in chunks of steps through one block.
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
    last : bool
        Return only the last step's output, what result[-1] would be (as
        plenvask-sim --last does); memory then holds one chunk of output.
    out : array-like, optional
        Where every step's output goes, chunk by chunk, instead of a new
        array (a NumPy array, an h5py or zarr dataset of the result's shape);
        it is returned.
    **parameters
        The block's other named parameters, by their keywords.

    Returns
    -------
    numpy.ndarray
        Shape (S,) + the output port's dimensions ((S,) for an output of one
        element of a 1-D port), float64, or float32 for single precision:
        the block's exact bits at every step. For a Series or DataFrame a
        Series (one value a step) or a DataFrame with x's index (and its
        columns, for a column's output each); for a DataArray a DataArray
        with x's dims, coordinates and attributes. The settings go with it:
        in its settings (an array's) or its attrs (statistic, running,
        frames).

    Raises
    ------
    BlockError
        The block refused something (a ValueError with the block's text).
    TypeError, ValueError
        Arguments that are not what is expected.

    Warnings from the block and from the host's checks of its set-up and
    output are issued as BlockWarning with their step.
    """
    last = flag("last", last)
    if last and out is not None:
        raise TypeError("give last=True or out=, not both")
    values, labels = labelled(x)
    output, _ = run_signal(values, statistic, running, reset, frames, single, block, params,
                           sample_time, offset, accuracy_check, parameters, last=last, out=out)
    settings = run_settings(statistic, running, frames, params, block, parameters)
    if out is not None:
        return out
    if labels is not None:
        return labels.last(output, settings) if last else labels.output(output, settings)
    result = Result(output, settings)
    return result[-1] if last else result


def _steps_of(x, single):
    """x's steps as the data input takes them: (shape, dtype, read(first,
    end)), the whole array converted once when it is in memory, else each
    chunk as it is read."""
    if in_memory(x):
        data = input_array(x, single)
        return data.shape, data.dtype, lambda first, end: data[first:end]
    dtype = input_array(read(x, 0, 0), single).dtype
    return (tuple(int(n) for n in x.shape), dtype,
            lambda first, end: input_array(read(x, first, end), single))


def _resets_of(reset, steps):
    """The reset signal as (read(first, end), its host type name); read
    whole when it is in memory, else by chunks."""
    if in_memory(reset):
        values, name = reset_array(reset, steps)
        return (lambda first, end: values[first:end]), name
    if tuple(reset.shape) != (steps, ):
        raise ValueError(f"reset must be a 1-D array of length {steps} (one value per step); "
                         f"got shape {tuple(reset.shape)}")
    _, name = reset_array(read(reset, 0, 0), 0)
    return (lambda first, end: reset_array(read(reset, first, end), end - first)[0]), name


def run_signal(x, statistic, running, reset, frames, single, block, params, sample_time, offset,
               accuracy_check, parameters, resume=None, keep_state=False, last=False, out=None):
    """simulate's run, which may continue a state (a state file's bytes,
    which the same arguments give) and keep the state after its last step:
    (output, the state's bytes or None). An x not in memory, last or out run
    by chunks of steps; last gives the last step alone, as a one-step
    array, and out receives the output."""
    frames = flag("frames", frames)
    shape, dtype, steps_read = _steps_of(x, _precision("single", single))
    dims = step_dims(shape, frames)
    steps = shape[0]
    values = param_values(params, {"statistic": statistic, "running": running, **parameters},
                          block)
    reset_type, resets_read = "double", None
    if reset is not None:
        # A block whose profile names a reset port gets it for a reset given.
        if params is None and "reset_port" in named_params(block):
            if running is None or not flag("running", running):
                raise ValueError("reset is taken in running mode only (running=True)")
            values = param_values(None, {"statistic": statistic, "running": running,
                                         "reset_port": True, **parameters}, block)
        resets_read, reset_type = _resets_of(reset, steps)
    data_type, complex_input = _INPUT_TYPES[dtype]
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
    # An output of one element of a 1-D port is one value a step.
    output_step = tuple(session.output_shape)
    output_step = () if output_step == (1, ) else output_step
    output_type = numpy_type_of_id(session.output_type)
    if out is not None:
        checked_out(out, (steps, ) + output_step, output_type)

    with Block._of_session(session, complex_input, data_type == "single", reset_type) as runner:

        def run(first, end):
            resets = None if resets_read is None else resets_read(first, end)
            return runner.run(steps_read(first, end), resets).reshape((end - first, ) +
                                                                    output_step)

        if in_memory(x) and not last and out is None:
            output = run(0, steps)
        else:
            chunks = step_chunks(steps, step_bytes(shape, dtype), x)
            output = gather(run, chunks, (steps, ) + output_step, output_type, last, out)
            if last and output is None:
                raise ValueError("x holds no steps: there is no last step")
        state = None
        if keep_state:
            state = runner.snapshot().to_bytes()
            # The run that continues the state tells what the checks found.
            session.finish(warn_block, True)
    return output, state

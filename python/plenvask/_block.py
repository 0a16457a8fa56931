"""Block: one block driven step by step, as a context manager."""

import json

import numpy as np

from . import _plenvask
from ._chunked import block_chunks, in_memory
from ._labels import EARLIER_STEPS, labelled
from ._params import flag, param_values
from ._result import RunSettings, run_settings, settings_of
from ._session import (OutputArrays, block_path, finish_session, open_session, refuse_masked,
                       run_steps)
from ._snapshot import Snapshot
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
                                       "reset_port": reset_port, **parameters}, block)
        session = open_session(params=values, dims=dims, frames=frames, complex_input=complex,
                               data_type="single" if single else "double",
                               reset_type=reset_type_name(reset_type), sample_time=sample_time,
                               offset=offset, block=block,
                               accuracy_check=flag("accuracy_check", accuracy_check),
                               want_reset=None)
        self._attach(session, complex, single, reset_type_name(reset_type))
        self._settings = settings_of(values, frames, block)

    def _attach(self, session, complex_input, single, reset_type):
        """Takes a started session, its data input's complexity and precision
        and its reset input's type name."""
        self._session = session
        # What labels a labelled run's output; where the column names came from.
        self._settings = RunSettings(None, None, False)
        self._names_lead = f"x: {EARLIER_STEPS}"
        self._outputs = OutputArrays()
        self._reset_type = NUMPY_TYPES[reset_type]
        real = np.float32 if single else np.float64
        self._input_type = np.dtype((np.complex64 if single else np.complex128)
                                    if complex_input else real)

    @classmethod
    def _of_session(cls, session, complex_input, single, reset_type):
        block = cls.__new__(cls)
        block._attach(session, complex_input, single, reset_type)
        return block

    @classmethod
    def resume(cls, snapshot, block=None):
        """A block that continues a snapshot's simulation.

        The block (the plug-in library; by default the one built or
        installed with the package) is set up and started with the
        snapshot's settings, as usual; the saved contents of its work
        vectors are then written before the first step, which is step
        snapshot.steps + 1. A ValueError names what differs where the
        block is not the snapshot's (another block or version, other work
        vectors).
        """
        if not isinstance(snapshot, Snapshot):
            raise TypeError(f"snapshot must be a plenvask.Snapshot; got {type(snapshot)}")
        # Before its parameters reach a block that is not the one that saved them.
        _plenvask.check_state_block(snapshot.block, block_path(block), "the snapshot")
        dims = snapshot.dims
        session = open_session(params=list(snapshot.params),
                               dims=dims[0] if len(dims) == 1 else dims, frames=snapshot.frames,
                               complex_input=snapshot.complex,
                               data_type="single" if snapshot.single else "double",
                               reset_type=snapshot.reset_type, sample_time=snapshot.sample_time,
                               offset=snapshot.offset, block=block,
                               accuracy_check=snapshot.accuracy_check, want_reset=None)
        session.resume(snapshot.to_bytes(), "the snapshot")
        resumed = cls._of_session(session, snapshot.complex, snapshot.single, snapshot.reset_type)
        resumed._settings = run_settings(frames=snapshot.frames, params=snapshot.params,
                                         block=block)
        resumed._names_lead = "x: the snapshot was saved with"
        return resumed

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
        refuse_masked(u, "u")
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

    def run(self, x, reset=None):
        """Runs len(x) steps in one call and returns their outputs, an array
        of shape (S,) + output_shape; later calls go on from the last step.

        x holds the steps along its first axis: shape (S,) + input_shape,
        or (S,) for an input of one element, of a type that converts to the
        input's as step takes it (a C-contiguous array of the input's own
        type is not copied). reset: S values of the reset input, of a type
        that its type holds without loss (0, no reset, when not given). The
        steps run without the GIL and without Python work per step.

        A Series, DataFrame or DataArray gives its output labelled as
        simulate labels it. The block keeps the first one's column names:
        a later one's columns (and a snapshot's, when resumed) are taken by
        those names, whatever their order. An array-like not in memory (an
        h5py or zarr dataset, a memory map, ...) is read in chunks of steps.
        """
        x, labels = labelled(x)
        if labels is not None:
            return self._labelled_run(x, labels, reset)
        if not in_memory(x):
            return block_chunks(self, x, reset)
        refuse_masked(x, "x")
        values = np.asarray(x)
        if not np.can_cast(values.dtype, self._input_type, casting="same_kind"):
            raise TypeError(f"x must hold values of type {self._input_type}; got {values.dtype}")
        shape = self.input_shape
        # Axes of length 1 may be left out or added: (S,) for one element,
        # (S, R) for frames of R x 1.
        if values.ndim >= 1 and values.shape[1:] != shape and (
                [n for n in values.shape[1:] if n != 1] == [n for n in shape if n != 1]):
            values = values.reshape((values.shape[0], ) + shape)
        if values.ndim < 1 or values.shape[1:] != shape:
            raise ValueError(f"x must have the shape (S,) + {shape}; got {values.shape}")
        steps = values.shape[0]
        data = np.ascontiguousarray(values, dtype=self._input_type)
        resets = None
        if self._session.has_reset:
            if reset is None:
                resets = np.zeros(steps, dtype=self._reset_type)
            else:
                resets = np.asarray(reset)
                if resets.shape != (steps, ):
                    raise ValueError(f"reset must be a 1-D array of length {steps}; "
                                     f"got shape {resets.shape}")
                if resets.dtype != self._reset_type:
                    if not np.can_cast(resets.dtype, self._reset_type, casting="safe"):
                        raise TypeError(f"reset must hold values that the reset input's type "
                                        f"{np.dtype(self._reset_type)} holds; got {resets.dtype}")
                    resets = resets.astype(self._reset_type)
                resets = np.ascontiguousarray(resets)
        elif reset is not None:
            raise ValueError("the block has no reset input" + self._session.reset_hint)
        return run_steps(self._session, data, resets, steps, self._outputs)

    def _labelled_run(self, values, labels, reset):
        """run over a labelled input's values, its columns matched with the
        names the block keeps (or named by it), its output labelled."""
        saved, _ = self._session.names
        if saved:
            values, labels = labels.named_for(saved, self._names_lead)
        elif labels.names:
            self._session.set_names(list(labels.names), labels.stamps)
        return labels.output(self.run(values, reset), self._settings)

    def snapshot(self):
        """The simulation's state after the last step, a plenvask.Snapshot."""
        return Snapshot(self._session.snapshot())

    def describe(self):
        """The block as plenvask-sim --describe gives it: a dict with sizes,
        inputs, outputs, workVectors and options."""
        return json.loads(self._session.describe_json)

    def codegen(self):
        """The block's code-generation record, a list of lines."""
        return list(self._session.codegen())

    def close(self):
        """Ends the simulation (the block's finish call); later calls do nothing."""
        self._outputs.clear()
        finish_session(self._session)

    def __enter__(self):
        return self

    def __exit__(self, *exc_info):
        self.close()
        return False

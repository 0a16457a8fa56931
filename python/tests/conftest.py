"""Shared helpers: plenvask-sim run on the same signal as text, and its
output read back exactly."""

import os
import subprocess

import numpy as np
import pytest

SIM = os.environ.get("PLENVASK_SIM", "plenvask-sim")
PLOT = os.environ.get("PLENVASK_PLOT", "plenvask-plot")
EXAMPLES = os.environ.get("PLENVASK_EXAMPLES", "examples")


def text_of(value):
    """A value as plenvask-sim reads it back exactly: the shortest decimal in
    the value's own precision, A+Bi for complex values."""
    if value.dtype.kind in "biu":
        return str(int(value))
    if np.iscomplexobj(value):
        return f"{text_of(value.real)}{'+' if value.imag >= 0 else ''}{text_of(value.imag)}i"
    return repr(float(value)) if value.dtype == np.float64 else repr(value.item())


def step_lines(x):
    """One line per step, each step's elements in column-major order."""
    steps = x.reshape(x.shape[0], -1) if x.ndim < 3 else x.transpose(0, 2, 1).reshape(x.shape[0], -1)
    return "".join(" ".join(text_of(v) for v in step) + "\n" for step in steps)


@pytest.fixture
def sim(tmp_path):
    """Runs plenvask-sim with the given options on x (and the reset values)
    and returns its output as an array of shape (S,) + output dims."""

    def run(x, options, reset=None, out_dims=None, single=False):
        data = tmp_path / "in.txt"
        data.write_text(step_lines(x))
        command = [SIM, "--input", str(data)] + options
        if reset is not None:
            (tmp_path / "reset.txt").write_text("".join(f"{text_of(v)}\n" for v in reset))
            command += ["--reset", str(tmp_path / "reset.txt")]
        done = subprocess.run(command, capture_output=True, text=True, check=True)
        dtype = np.float32 if single else np.float64
        rows = [[float(v) for v in line.split(",")] for line in done.stdout.splitlines()]
        values = np.array(rows, dtype=np.float64).astype(dtype)
        if out_dims is not None and len(out_dims) == 2:
            return values.reshape(-1, out_dims[1], out_dims[0]).transpose(0, 2, 1)
        return values if values.shape[1] > 1 else values.reshape(-1)

    return run


def assert_same_bits(actual, expected):
    """Equal shapes, types and bits; NaNs (which plenvask-sim prints as nan) in
    the same places."""
    assert actual.shape == expected.shape and actual.dtype == expected.dtype
    nan = np.isnan(expected)
    np.testing.assert_array_equal(np.isnan(actual), nan)
    unsigned = np.uint32 if actual.dtype == np.float32 else np.uint64
    np.testing.assert_array_equal(actual[~nan].view(unsigned), expected[~nan].view(unsigned))

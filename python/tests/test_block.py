"""Block: step by step as simulate runs it, the description and the
code-generation record as plenvask-sim gives them, and its end."""

import json
import os
import subprocess
import warnings

import numpy as np
import pytest

import plenvask
from conftest import SIM, assert_same_bits

X = np.random.default_rng(3).normal(0.0, 1.0, (8, 2, 3))


def test_steps_give_what_simulate_gives():
    resets = np.array([0, 0, 0, 1, 0, 0, 0, 0], dtype=np.uint8)
    with plenvask.Block("std", running=True, reset_port=True, dims=(2, 3),
                        reset_type="uint8") as block:
        steps = np.array([block.step(u, reset) for u, reset in zip(X, resets)])
    assert_same_bits(steps, plenvask.simulate(X, "std", running=True, reset=resets))


def test_scalar_step_and_real_values_into_a_complex_input():
    with plenvask.Block(running=True, complex=True) as block:
        assert block.step(2.0).shape == (1, )
        assert block.step(1 + 1j)[0] == 1.0


# id -> (Block keywords, plenvask-sim options)
DESCRIBED = {
    "running-vector": ({"running": True, "dims": 3}, ["--running", "1", "--dims", "3"]),
    "reset-port-single": ({"running": True, "reset_port": True, "single": True, "dims": 1,
                           "reset_type": np.int16},
                          ["--running", "1", "--reset-port", "1", "--single", "--dims", "1",
                           "--reset-type", "int16"]),
    "frames-complex": ({"frames": True, "complex": True, "dims": (4, 2)},
                       ["--frames", "--complex", "--dims", "4,2"]),
}


@pytest.mark.parametrize("case", DESCRIBED.values(), ids=DESCRIBED.keys())
def test_describe_and_codegen_are_plenvask_sims(case):
    keywords, options = case
    described = subprocess.run([SIM, "--describe"] + options, capture_output=True, text=True,
                               check=True).stdout
    record = subprocess.run([SIM, "--codegen", "-"] + options, capture_output=True, text=True,
                            check=True).stdout
    with plenvask.Block(**keywords) as block:
        assert block.describe() == json.loads(described)
        assert block.codegen() == record.splitlines()


def test_leaving_the_context_ends_the_simulation():
    with plenvask.Block(running=True) as block:
        block.step(1.0)
    with pytest.raises(ValueError, match="ended"):
        block.step(2.0)
    block.close()


def test_refusal_at_set_up_has_the_blocks_text():
    with pytest.raises(plenvask.BlockError,
                       match="^Input to running variance and running standard deviation blocks "
                       "must have a discrete sample time.$"):
        plenvask.Block(running=True, sample_time=0.0)


# id -> (Block keywords, step arguments, exception, text in the message)
BAD_STEPS = {
    "wrong-shape": ({"dims": (2, 3)}, (np.ones((3, 2)), ), ValueError, "(2, 3)"),
    "complex-into-real": ({"dims": 1}, (1j, ), TypeError, "float64"),
    "reset-without-reset-input": ({"running": True}, (1.0, 1), ValueError, "no reset input"),
}


@pytest.mark.parametrize("case", BAD_STEPS.values(), ids=BAD_STEPS.keys())
def test_bad_steps_say_what_was_expected(case):
    keywords, arguments, exception, text = case
    with plenvask.Block(**keywords) as block:
        with pytest.raises(exception) as caught:
            block.step(*arguments)
        assert text in str(caught.value)


MASKED = np.ma.masked_array([[1.0, 2.0], [3.0, 4.0]], [[0, 1], [0, 0]])

# id -> (the call on a block of width 2, its argument's name)
MASKED_CALLS = {
    "simulate": (lambda block: plenvask.simulate(MASKED), "x"),
    "Block.run": (lambda block: block.run(MASKED), "x"),
    "Block.step": (lambda block: block.step(MASKED[0]), "u"),
}


@pytest.mark.parametrize("case", MASKED_CALLS.values(), ids=MASKED_CALLS.keys())
def test_masked_values_are_refused_as_simulate_refuses_them(case):
    call, name = case
    with plenvask.Block(dims=2) as block:
        with pytest.raises(TypeError) as caught:
            call(block)
        assert str(caught.value) == (f"{name} is a masked array with masked values, which the "
                                     f"block cannot take; fill them first ({name}.filled(value)) "
                                     f"or pass {name}.data")
        assert block.steps == 0
        assert block.run(MASKED[1:]).tolist() == [[0.5]]


# id -> (Block keywords, exception, text in the message)
BAD_BLOCKS = {
    "dims-of-three": ({"dims": (1, 2, 3)}, ValueError, "expected N or R,C"),
    "dims-not-sizes": ({"dims": "x"}, TypeError, "'x'"),
    "reset-type-name": ({"reset_type": "int64"}, ValueError, "int64"),
    "reset-type-numpy": ({"reset_type": np.complex64}, TypeError, "complex64"),
}


@pytest.mark.parametrize("case", BAD_BLOCKS.values(), ids=BAD_BLOCKS.keys())
def test_bad_blocks_say_what_was_expected(case):
    keywords, exception, text = case
    with pytest.raises(exception) as caught:
        plenvask.Block(**keywords)
    assert text in str(caught.value)


def test_version_is_the_projects():
    assert plenvask.__version__ == os.environ["PLENVASK_PROJECT_VERSION"]


# id -> (reset input type, value that the type cannot hold)
UNHELD_RESETS = {
    "uint8-256": ("uint8", 256),
    "int8-half": ("int8", 0.5),
    "int16-65536": ("int16", 65536),
    "uint32-2-to-the-32": ("uint32", 1 << 32),
    "single-underflow": ("single", 1e-46),
    "boolean-2": ("boolean", 2),
}


@pytest.mark.parametrize("case", UNHELD_RESETS.values(), ids=UNHELD_RESETS.keys())
def test_a_reset_its_type_cannot_hold_is_refused_naming_both(case):
    reset_type, value = case
    with plenvask.Block(running=True, reset_port=True, dims=2, reset_type=reset_type) as block:
        block.step(np.ones(2))
        with pytest.raises(ValueError) as caught:
            block.step(np.ones(2), reset=value)
        assert str(caught.value) == (f"reset: {value!r} is not "
                                     f"{'an' if reset_type[0] in 'aeiou' else 'a'} {reset_type} "
                                     "value")
        assert block.steps == 1


# id -> (Block keywords, exception, text in the message)
REFUSED_SETTINGS = {
    "dims-zero": ({"dims": 0}, ValueError, "dims: expected N or R,C with sizes of at least 1, "
                                           "found '0'"),
    "dims-negative": ({"dims": -1}, ValueError, "found '-1'"),
    "dims-text": ({"dims": "12"}, TypeError, "pair of integers"),
    "dims-fraction": ({"dims": [2.7]}, TypeError, "pair of integers"),
    "dims-overflowing": ({"dims": (65536, 65536)}, ValueError, "4294967296 elements"),
    "sample-time-negative": ({"sample_time": -1}, ValueError, "sample_time: expected 0"),
}


@pytest.mark.parametrize("case", REFUSED_SETTINGS.values(), ids=REFUSED_SETTINGS.keys())
def test_settings_plenvask_sim_refuses_are_refused_with_its_text(case):
    keywords, exception, text = case
    with pytest.raises(exception) as caught:
        plenvask.Block(**keywords)
    assert text in str(caught.value)


# Signals with channels of large offsets, the settings that run them, and
# the steps of the runs that give the warnings to compare: one (Block.step,
# each step checked where it is made), or chunks short enough to be checked
# where they are made; simulate checks the longest signals (2^21 elements
# and more) behind their steps where a core is spare.
LONG_SIGNALS = {
    "samples-step-by-step": ((20000, 5), {}, 1),
    "samples-behind": ((440000, 5), {}, 1000),
    "frames-behind": ((27000, 16, 5), {"frames": True}, 100),
}


@pytest.mark.parametrize("case", LONG_SIGNALS.values(), ids=LONG_SIGNALS.keys())
def test_a_long_simulate_warns_as_shorter_runs_do_at_the_same_steps(case):
    shape, settings, steps = case
    rng = np.random.default_rng(11)
    x = np.array([1e3, 1e4, 3e4, 1e5, 1e6]) + rng.normal(0, 0.01, shape)

    def found(caught):
        return [(w.message.step, w.message.text) for w in caught
                if isinstance(w.message, plenvask.BlockWarning)]

    with warnings.catch_warnings(record=True) as whole:
        warnings.simplefilter("always")
        expected_y = plenvask.simulate(x, running=True, **settings)
    with warnings.catch_warnings(record=True) as stepped:
        warnings.simplefilter("always")
        with plenvask.Block(running=True, dims=shape[1:], **settings) as block:
            if steps == 1:
                y = np.array([block.step(row) for row in x])
            else:
                y = np.concatenate([block.run(x[first:first + steps])
                                    for first in range(0, shape[0], steps)])
    assert found(whole), "the signal gets warnings"
    assert found(stepped) == found(whole)
    np.testing.assert_array_equal(y, expected_y)


def test_block_run_writes_an_output_again_only_once_nothing_refers_to_it():
    # Outputs of 1.6 MB each, which the block keeps for its next runs.
    x = np.random.default_rng(12).normal(5.0, 1.0, (10000, 100))
    expected = plenvask.simulate(x, running=True, accuracy_check=False)
    runs = [expected[first:first + 2000] for first in range(0, 10000, 2000)]
    with plenvask.Block(running=True, dims=100, accuracy_check=False) as block:
        first = block.run(x[:2000])
        view = block.run(x[2000:4000])[10:]
        third = block.run(x[4000:6000])
        # Both are still referred to, the second through a view.
        np.testing.assert_array_equal(first, runs[0])
        np.testing.assert_array_equal(view, runs[1][10:])
        del first, view
        fourth = block.run(x[6000:8000])
        fifth = block.run(x[8000:])
        np.testing.assert_array_equal(third, runs[2])
        np.testing.assert_array_equal(fourth, runs[3])
        np.testing.assert_array_equal(fifth, runs[4])

"""The block's warnings become BlockWarning with their step, and its
refusals during the steps BlockError with the step, on a pass-through test
block that warns and refuses where it is told to."""

import os
import warnings

import numpy as np
import pytest

import plenvask

WARNING_BLOCK = os.environ.get("WARNING_BLOCK", "warning_block.so")
X = np.arange(1.0, 200001.0)


def run(warn_step, refuse_step=0, warn_at_init=0):
    # The test block reads its three dialog parameters as the steps to act at.
    return plenvask.simulate(X, block=WARNING_BLOCK, params=[warn_step, refuse_step, warn_at_init])


def test_warning_comes_with_its_step_and_the_run_goes_on():
    with pytest.warns(plenvask.BlockWarning) as caught:
        y = run(warn_step=150000)
    assert [(w.message.step, w.message.text, str(w.message)) for w in caught] == [
        (150000, "half way", "step 150000: half way")]
    assert caught[0].filename == __file__
    np.testing.assert_array_equal(y, X)


def test_warning_outside_the_steps_has_no_step():
    with pytest.warns(plenvask.BlockWarning) as caught:
        run(warn_step=0, warn_at_init=1)
    assert [(w.message.step, str(w.message)) for w in caught] == [(None, "set up")]


def test_refusal_during_the_steps_raises_with_its_step_after_earlier_warnings():
    with pytest.warns(plenvask.BlockWarning), pytest.raises(plenvask.BlockError) as caught:
        run(warn_step=3, refuse_step=170001)
    assert (str(caught.value), caught.value.step) == ("refused at step 170001", 170001)


def test_warnings_as_errors_end_the_run():
    with warnings.catch_warnings():
        warnings.simplefilter("error", plenvask.BlockWarning)
        with pytest.raises(plenvask.BlockWarning):
            run(warn_step=2)

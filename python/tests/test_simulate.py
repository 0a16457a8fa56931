"""simulate gives plenvask-sim's bits for the same signal, in plenvask-sim's
shapes, without copying its input, and says what is wrong with bad arguments."""

import tracemalloc

import warnings

import numpy as np
import pytest

import plenvask
from conftest import assert_same_bits

RNG = np.random.default_rng(7)


def noise(shape, dtype=np.float64):
    values = RNG.normal(3.0, 2.0, shape)
    if np.dtype(dtype).kind == "c":
        values = values + 1j * RNG.normal(-1.0, 0.5, shape)
    return values.astype(dtype)


RESETS = np.array([0, 0, 1, 0, 0, 0, 5, 0, 0, 0], dtype=np.int8)

# id -> (x, simulate's keywords, plenvask-sim's options, output dims when a matrix)
CASES = {
    "scalar-var": (noise(10), {}, [], None),
    "vector-std": (noise((10, 3)), {"statistic": "std"}, ["--fcn", "1"], None),
    "matrix-var": (noise((10, 3, 2)), {}, ["--dims", "3,2"], (1, 2)),
    "matrix-running-std": (noise((10, 3, 2)), {"statistic": "std", "running": True},
                           ["--dims", "3,2", "--fcn", "1", "--running", "1"], (3, 2)),
    "frames-running": (noise((10, 4)), {"running": True, "frames": True},
                       ["--dims", "4,1", "--frames", "--running", "1"], (4, 1)),
    "frames-matrix-var": (noise((10, 4, 3)), {"frames": True}, ["--dims", "4,3", "--frames"],
                          (1, 3)),
    "complex128-running-std": (noise((10, 2), np.complex128), {"statistic": "std",
                                                               "running": True},
                               ["--complex", "--fcn", "1", "--running", "1"], None),
    "complex64-frames": (noise((10, 5, 2), np.complex64), {"frames": True},
                         ["--complex", "--single", "--dims", "5,2", "--frames"], (1, 2)),
    "float32-running": (noise((10, 3), np.float32), {"running": True},
                        ["--single", "--running", "1"], None),
    "float32-frames-running-std": (noise((10, 3, 2), np.float32),
                                   {"running": True, "frames": True, "statistic": "std"},
                                   ["--single", "--dims", "3,2", "--frames", "--running", "1",
                                    "--fcn", "1"], (3, 2)),
}


@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_matches_plenvask_sim(sim, case):
    x, keywords, options, out_dims = case
    single = x.dtype in (np.float32, np.complex64)
    assert_same_bits(plenvask.simulate(x, **keywords), sim(x, options, None, out_dims, single))


# id -> (reset values, reset type for plenvask-sim)
RESET_CASES = {
    "int8": (RESETS, "int8"),
    "boolean": (RESETS.astype(bool), "boolean"),
    "uint32": (RESETS.astype(np.uint32), "uint32"),
    "double-nan-resets-negative-zero-does-not": (
        np.array([0, -0.0, np.nan, 0, -0.0, 0, 0, 2.5, 0, 0]), "double"),
    "single": (RESETS.astype(np.float32), "single"),
    "int64-as-int32": (RESETS.astype(np.int64), "int32"),
}


@pytest.mark.parametrize("case", RESET_CASES.values(), ids=RESET_CASES.keys())
def test_reset_input_in_its_type_matches_plenvask_sim(sim, case):
    reset, reset_type = case
    x = noise((10, 2))
    expected = sim(x, ["--running", "1", "--reset-port", "1", "--reset-type", reset_type], reset)
    assert_same_bits(plenvask.simulate(x, running=True, reset=reset), expected)


def test_result_survives_npy_exactly(tmp_path, sim):
    x = noise((10, 3, 2))
    result = plenvask.simulate(x, statistic="std", running=True)
    np.save(tmp_path / "y.npy", result)
    loaded = np.load(tmp_path / "y.npy")
    assert_same_bits(loaded, sim(x, ["--dims", "3,2", "--fcn", "1", "--running", "1"],
                                 out_dims=(3, 2)))


# id -> (x, keywords, the block's exact result as literal values)
LITERALS = {
    "one-to-four": ([1, 2, 3, 4], {"running": True},
                    [0.0, 0.5, 1.0, float.fromhex("0x1.aaaaaaaaaaaabp+0")]),
    "one-to-four-single": (np.float32([1, 2, 3, 4]), {"running": True},
                           np.float32([0.0, 0.5, 1.0, float.fromhex("0x1.aaaaaap+0")])),
    "large-offset-cancels": ([[1e8 + 0.1] * 3], {}, [2.0]),
    "negative-variance-passed-on": ([[0.1] * 3], {}, [-1.734723475976807e-18]),
    "its-square-root-is-nan": ([[0.1] * 3], {"statistic": "std"}, [np.nan]),
    "exact-on-large-integers": ([[10000001, 10000003, 10000002]], {}, [1.0]),
}


@pytest.mark.parametrize("case", LITERALS.values(), ids=LITERALS.keys())
def test_literal_values(case):
    x, keywords, expected = case
    expected = np.asarray(expected)
    assert_same_bits(plenvask.simulate(x, **keywords), expected.astype(expected.dtype))


# id -> (x shape, dtype, keywords, result shape, result dtype)
SHAPES = {
    "scalar-steps": ((6, ), np.float64, {}, (6, ), np.float64),
    "width-one-column": ((6, 1), np.float64, {}, (6, ), np.float64),
    "vector-non-running": ((6, 4), np.float64, {}, (6, ), np.float64),
    "vector-running": ((6, 4), np.float32, {"running": True}, (6, 4), np.float32),
    "matrix-non-running": ((6, 3, 2), np.complex128, {}, (6, 1, 2), np.float64),
    "row-matrix-non-running": ((6, 1, 5), np.float64, {}, (6, 1, 1), np.float64),
    "frames-non-running": ((6, 4), np.complex64, {"frames": True}, (6, 1, 1), np.float32),
    "single-flag-rounds-input": ((6, 2), np.float64, {"single": True}, (6, ), np.float32),
    "no-steps": ((0, 3), np.float64, {"running": True}, (0, 3), np.float64),
}


@pytest.mark.parametrize("case", SHAPES.values(), ids=SHAPES.keys())
def test_result_shape_and_type(case):
    shape, dtype, keywords, result_shape, result_dtype = case
    result = plenvask.simulate(np.ones(shape, dtype), **keywords)
    assert result.shape == result_shape and result.dtype == result_dtype


@pytest.mark.parametrize("dtype", [np.float64, np.float32, np.complex128],
                         ids=["float64", "float32", "complex128"])
def test_contiguous_input_is_not_copied(dtype):
    x = np.ones(1 << 20, dtype)
    output_bytes = x.size * np.dtype(dtype).itemsize // (2 if x.dtype.kind == "c" else 1)
    tracemalloc.start()
    try:
        plenvask.simulate(x, running=True)
        peak = tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()
    assert peak < output_bytes + (1 << 16)


def test_strided_input_gives_the_same_result():
    x = noise((10, 6))
    assert_same_bits(plenvask.simulate(x[:, ::2], running=True),
                     plenvask.simulate(np.ascontiguousarray(x[:, ::2]), running=True))


def test_block_error_has_the_blocks_text():
    with pytest.raises(plenvask.BlockError) as caught:
        plenvask.simulate([1.0, 2.0], running=True, sample_time=0.0)
    assert str(caught.value) == ("Input to running variance and running standard deviation "
                                 "blocks must have a discrete sample time.")
    assert isinstance(caught.value, ValueError) and caught.value.step is None


# id -> (call, exception, text in the message)
BAD_ARGUMENTS = {
    "unknown-statistic": (lambda: plenvask.simulate([1.0], "mean"), ValueError, "'var' or 'std'"),
    "statistic-not-text": (lambda: plenvask.simulate([1.0], 1), TypeError, "'var' or 'std'"),
    "reset-without-running": (lambda: plenvask.simulate([1.0], reset=[0]), ValueError,
                              "running mode only"),
    "reset-length": (lambda: plenvask.simulate([1.0, 2.0], running=True, reset=[0]), ValueError,
                     "length 2"),
    "reset-type": (lambda: plenvask.simulate([1.0], running=True, reset=np.float16([0])),
                   TypeError, "float16"),
    "reset-int64-out-of-range": (lambda: plenvask.simulate([1.0], running=True,
                                                           reset=[1 << 40]), ValueError, "int32"),
    "running-not-a-flag": (lambda: plenvask.simulate([1.0], running="yes"), TypeError,
                           "True or False"),
    "text-input": (lambda: plenvask.simulate(["a"]), TypeError, "float64, float32"),
    "four-axes": (lambda: plenvask.simulate(np.ones((2, 2, 2, 2))), ValueError, "(S, R, C)"),
    "frames-of-one-axis": (lambda: plenvask.simulate(np.ones(3), frames=True), ValueError,
                           "(S, R)"),
    "missing-block": (lambda: plenvask.simulate([1.0], block="/nonexistent/block.so"), OSError,
                      "/nonexistent/block.so"),
    "negative-sample-time": (lambda: plenvask.simulate([1.0, 2.0], sample_time=-1), ValueError,
                             "sample_time: expected 0 (continuous) or a positive finite number, "
                             "found '-1'"),
    "nan-sample-time": (lambda: plenvask.simulate([1.0, 2.0], sample_time=float("nan")),
                        ValueError, "found 'nan'"),
    "infinite-sample-time": (lambda: plenvask.simulate([1.0, 2.0], sample_time=np.inf),
                             ValueError, "found 'inf'"),
    "sample-time-text": (lambda: plenvask.simulate([1.0, 2.0], sample_time="1"), TypeError,
                         "sample_time must be a number"),
    "offset-past-the-period": (lambda: plenvask.simulate([1.0, 2.0], offset=2.0), ValueError,
                               "offset: expected a number of at least 0 and smaller than the "
                               "sample time, found '2.0'"),
    "offset-with-continuous-time": (lambda: plenvask.simulate([1.0, 2.0], sample_time=0,
                                                              offset=1), ValueError,
                                    "a continuous sample time (0) takes offset 0"),
    "no-sample-per-step": (lambda: plenvask.simulate(np.zeros((3, 0))), ValueError,
                           "at least one sample per step"),
    "masked-values": (lambda: plenvask.simulate(np.ma.masked_array([1.0, 2.0], [0, 1])),
                      TypeError, "masked"),
    "params-beside-named": (lambda: plenvask.simulate([1.0], "std", params=[1, 0, 0]), TypeError,
                            "params replaces the named parameters"),
    "unknown-named-parameter": (lambda: plenvask.simulate([1.0], window=3), TypeError,
                                "'window'"),
    "params-not-numbers": (lambda: plenvask.simulate([1.0], params=["1"]), TypeError,
                           "list of numbers"),
}


@pytest.mark.parametrize("case", BAD_ARGUMENTS.values(), ids=BAD_ARGUMENTS.keys())
def test_bad_arguments_say_what_was_expected(case):
    call, exception, text = case
    with pytest.raises(exception, match=None) as caught:
        call()
    assert text in str(caught.value)
    assert not isinstance(caught.value, plenvask.BlockError)


def test_big_endian_and_unmasked_arrays_are_taken_as_their_values():
    x = noise((20, 3))
    expected = plenvask.simulate(x, running=True)
    assert_same_bits(plenvask.simulate(x.astype(">f8"), running=True), expected)
    assert_same_bits(plenvask.simulate(np.ma.masked_array(x, np.zeros(x.shape, bool)),
                                       running=True), expected)


def test_float32_data_runs_in_single_unless_single_is_false():
    x = noise(30).astype(np.float32)
    assert plenvask.simulate(x, running=True).dtype == np.float32
    widened = plenvask.simulate(x, running=True, single=False)
    assert_same_bits(widened, plenvask.simulate(x.astype(np.float64), running=True))


def test_params_are_the_dialog_parameters_in_order():
    x = noise(12)
    assert_same_bits(plenvask.simulate(x, params=[1, 1, 0]),
                     plenvask.simulate(x, "std", running=True))
    with pytest.raises(plenvask.BlockError) as caught:
        plenvask.simulate(x, params=[0, 2, 0])
    assert (caught.value.text, caught.value.parameter) == (
        "Parameter must be 0 (non-running) or 1 (running) only.", 2)


def test_the_accuracy_check_warns_as_plenvask_sim_does_and_can_be_turned_off():
    # One frame of three samples near 1e8, reduced as one column.
    x = np.array([1e8 + 0.1, 1e8 + 0.2, 1e8 + 0.3]).reshape(1, 3, 1)
    with pytest.warns(plenvask.BlockWarning) as caught:
        plenvask.simulate(x, frames=True)
    assert [(w.message.step, w.message.text) for w in caught] == [(
        1, "output y(1,1) is -2 where an accurate computation gives 0.010000000298023282: the "
        "block's one-pass sums cancelled because the data's mean is large against its spread; "
        "subtract a value near the mean before the block (see \"Accuracy\" in man plenvask-sim, "
        "or \"Large offsets\" in the README; accuracy_check=False turns this check off)")]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert plenvask.simulate(x, frames=True, accuracy_check=False) == -2.0


def test_rows_reduced_in_non_running_mode_get_a_note_with_the_way_to_each_column():
    x = np.array([[1.0, 2.0], [3.0, 4.0], [5.0, 9.0]])
    with pytest.warns(plenvask.BlockWarning) as caught:
        y = plenvask.simulate(x)
    assert [(w.message.step, w.message.text) for w in caught] == [(
        None, "non-running mode gave the variance of each step's 2 values, one row of the input "
        "each; for each column's variance over all rows, give running=True and take the last row "
        "of the result, or pass the whole array as one frame (x[None] with frames=True)")]
    np.testing.assert_array_equal(y, [0.5, 0.5, 8.0])
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        np.testing.assert_array_equal(plenvask.simulate(x, running=True)[-1], [4.0, 13.0])
        np.testing.assert_array_equal(plenvask.simulate(x[None], frames=True)[0], [[4.0, 13.0]])


# id -> (x, keywords, the first NaN's step and element)
FIRST_NAN = {
    "samples": (np.array([1.0, 2.0, np.nan, 4.0, np.nan]), {}, 3, "x1"),
    "frames": (np.array([[[1.0, 2.0], [3.0, 4.0]], [[1.0, 2.0], [3.0, np.nan]]]),
               {"frames": True}, 2, "x(2,2)"),
    "complex": (np.array([[1 + 1j, 2], [3, complex(0, np.nan)]]), {}, 2, "x2"),
}


@pytest.mark.parametrize("case", FIRST_NAN.values(), ids=FIRST_NAN.keys())
def test_the_first_nan_of_the_input_is_told_once_at_its_step(case):
    x, keywords, step, element = case
    told = (step, f"the data input's first NaN, in {element}: a running statistic stays NaN "
                  "after it until a reset")
    with pytest.warns(plenvask.BlockWarning) as caught:
        plenvask.simulate(x, running=True, **keywords)
    assert [(w.message.step, w.message.text) for w in caught] == [told]
    # A block run in pieces tells it once too.
    with pytest.warns(plenvask.BlockWarning) as caught:
        with plenvask.Block(running=True, dims=x.shape[1:] or 1, frames=keywords.get("frames",
                                                                                  False),
                            complex=np.iscomplexobj(x)) as block:
            block.run(x[:1])
            block.run(x[1:])
            block.run(x)
    assert [(w.message.step, w.message.text) for w in caught] == [told]

"""plot and plenvask-plot: figures of a run, made without a display."""

import io
import os
import pickle
import re
import struct
import subprocess

import numpy as np
import pytest
from matplotlib.figure import Figure

import plenvask
from conftest import EXAMPLES, PLOT

X = np.sin(np.arange(40) / 3.0)
RESET = np.zeros(40, dtype=np.int8)
RESET[[10, 25]] = 1
# The settings a y not made by simulate is drawn with.
PLAIN_VAR = {"statistic": "var", "running": False}


def png_size(data):
    """Width and height from a PNG's header."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR"
    return struct.unpack(">II", data[16:24])


def test_figure_is_a_png_of_the_expected_size():
    figure = plot_of_example()
    buffer = io.BytesIO()
    figure.savefig(buffer, format="png", dpi=100)
    assert png_size(buffer.getvalue()) == (600, 400)


def plot_of_example(**keywords):
    return plenvask.plot(X, reset=RESET, statistic="std", running=True, figsize=(6, 4),
                         **keywords)


def test_draws_input_and_statistic_with_resets_marked_on_both_axes():
    top, bottom = plot_of_example().axes
    np.testing.assert_array_equal(top.lines[0].get_ydata(), X)
    np.testing.assert_array_equal(bottom.lines[0].get_ydata(),
                                  plenvask.simulate(X, "std", True, RESET))
    for axes in (top, bottom):
        marks = [line.get_xdata()[0] for line in axes.lines[1:]]
        assert marks == [11.0, 26.0]  # steps count from 1


def test_time_axis_from_sample_time_and_offset():
    top, bottom = plot_of_example(sample_time=0.5, offset=0.25).axes
    np.testing.assert_array_equal(bottom.lines[0].get_xdata()[:3], [0.25, 0.75, 1.25])
    assert bottom.get_xlabel() == "time"


def test_frames_spread_their_rows_over_the_step_and_complex_parts_apart():
    x = (np.arange(12.0) + 1j * np.arange(12.0)).reshape(3, 4)
    top, bottom = plenvask.plot(x, running=True, frames=True).axes
    np.testing.assert_array_equal(top.lines[0].get_xdata()[:5], [1.0, 1.25, 1.5, 1.75, 2.0])
    np.testing.assert_array_equal(top.lines[1].get_ydata(), np.arange(12.0))  # imaginary
    assert len(bottom.lines[0].get_ydata()) == 12


def test_draws_into_given_axes_and_takes_a_given_statistic():
    figure = Figure()
    pair = figure.subplots(2, 1)
    assert plenvask.plot(X, np.ones(40), ax=pair, **PLAIN_VAR) is figure
    np.testing.assert_array_equal(pair[1].lines[0].get_ydata(), np.ones(40))
    with pytest.raises(ValueError, match="one row per step"):
        plenvask.plot(X, np.ones(39), **PLAIN_VAR)


@pytest.fixture
def example(tmp_path):
    """Runs plenvask-plot on the example simulation with extra options."""

    def run(*options, data=os.path.join(EXAMPLES, "noisy-sine.txt")):
        command = [PLOT, "--fcn", "1", "--running", "1", "--reset-port", "1",
                   "--input", data,
                   "--reset", os.path.join(EXAMPLES, "noisy-sine-reset.txt")] + list(options)
        return subprocess.run(command, capture_output=True, text=True, cwd=tmp_path)

    return run


@pytest.mark.parametrize("name,header", [("run.png", b"\x89PNG"), ("run.svg", b"<?xml"),
                                         ("run.pdf", b"%PDF")], ids=["png", "svg", "pdf"])
def test_command_writes_the_figure_in_its_format(example, tmp_path, name, header):
    done = example("--output", name, "--size", "640,360")
    assert (done.returncode, done.stderr) == (0, "")
    data = (tmp_path / name).read_bytes()
    assert data.startswith(header)
    if name.endswith(".png"):
        assert png_size(data) == (640, 360)


HINT = "Try 'plenvask-plot --help' for more information.\n"

# id -> (extra options, the data input (None: the example's), files written, exit status,
# message)
FAILURES = {
    "no-output": ([], None, {}, 2, "plenvask-plot: usage error: --output FILE is required\n" + HINT),
    "unknown-format": (["--output", "a.gif"], None, {}, 2,
                       "plenvask-plot: usage error: --output: the file name must end in "
                       ".png, .svg, .pdf\n" + HINT),
    "bad-number": (["--output", "a.png", "--sample-time", "x"], None, {}, 2,
                   "plenvask-plot: usage error: --sample-time: expected a number (a decimal, "
                   "nan, inf or -inf), found 'x'\n" + HINT),
    "malformed-line": (["--output", "a.png"], "in.txt", {"in.txt": "1\nabc\n"}, 2,
                       "plenvask-plot: in.txt:2: value 1: expected a real number, "
                       "found 'abc'\n"),
    "missing-file": (["--output", "a.png"], "none.txt", {}, 2,
                     "plenvask-plot: cannot read 'none.txt': No such file or directory\n"),
    "figure-is-the-input": (["--output", "in.png"], "in.png", {"in.png": "1\n2\n"}, 2,
                            "plenvask-plot: usage error: --output cannot write the file that "
                            "--input reads\n" + HINT),
    "block-refusal": (["--output", "a.png", "--sample-time", "0"], None, {}, 1,
                      "plenvask-plot: error: Input to running variance and running standard "
                      "deviation blocks must have a discrete sample time.\n"),
}


@pytest.mark.parametrize("case", FAILURES.values(), ids=FAILURES.keys())
def test_command_failures_have_plenvask_sims_statuses(example, tmp_path, case):
    options, data, files, status, message = case
    for name, text in files.items():
        (tmp_path / name).write_text(text)
    done = example(*options) if data is None else example(*options, data=data)
    assert (done.returncode, done.stderr) == (status, message)
    assert not (tmp_path / "a.png").exists()


# id -> (the test block's parameters: warn step, refuse step; exit status, messages)
TEST_BLOCK_RUNS = {
    "warning-and-figure": (["--param", "3"], 0, "plenvask-plot: warning: step 3: half way\n"),
    "warning-then-refusal": (["--param", "3", "--param", "5"], 1,
                             "plenvask-plot: warning: step 3: half way\n"
                             "plenvask-plot: error: refused at step 5\n"),
}


@pytest.mark.parametrize("case", TEST_BLOCK_RUNS.values(), ids=TEST_BLOCK_RUNS.keys())
def test_command_reports_warnings_with_their_steps(tmp_path, case):
    parameters, status, messages = case
    (tmp_path / "in.txt").write_text("".join(f"{k}\n" for k in range(8)))
    done = subprocess.run([PLOT, "--block", os.environ["WARNING_BLOCK"], "--input", "in.txt",
                           "--output", "a.png"] + parameters, capture_output=True, text=True,
                          cwd=tmp_path)
    assert (done.returncode, done.stderr) == (status, messages)
    assert (tmp_path / "a.png").exists() == (status == 0)


# id -> (plot's arguments, keywords)
AWKWARD_INPUT = {
    "overflowing-statistic": ((np.array([1e308, -1e308, 1e308]), ), {"running": True}),
    "long-title": ((X, ), {"title": "t" * 5000}),
    "nan-and-inf-output": ((X[:4], np.array([1.0, np.nan, np.inf, -np.inf])), PLAIN_VAR),
}


@pytest.mark.parametrize("case", AWKWARD_INPUT.values(), ids=AWKWARD_INPUT.keys())
def test_valid_but_awkward_input_is_drawn(case):
    arguments, keywords = case
    figure = plenvask.plot(*arguments, **keywords)
    figure.savefig(io.BytesIO(), format="png")


def test_non_finite_statistics_are_gaps_said_in_the_legend():
    figure = plenvask.plot(X[:4], np.array([1.0, np.nan, np.inf, -np.inf]), **PLAIN_VAR)
    line = figure.axes[1].lines[0]
    assert np.isnan(line.get_ydata()[1:]).all()
    assert [t.get_text() for t in figure.axes[1].get_legend().get_texts()] == [
        "3 y values not finite (gaps)"]


def test_values_past_a_doubles_range_are_drawn_scaled():
    figure = plenvask.plot(np.array([1e308, -1e308, 1e308]), running=True)
    np.testing.assert_array_equal(figure.axes[0].lines[0].get_ydata(), [1.0, -1.0, 1.0])
    assert figure.axes[0].get_ylabel() == "input (\N{MULTIPLICATION SIGN} 1e+308)"


# id -> (plot's arguments, keywords, exception, text in its message)
BAD_PLOTS = {
    "no-steps": ((np.zeros(0), ), {}, ValueError, "no steps"),
    "output-not-numbers": ((X, "abc"), PLAIN_VAR, ValueError, "numbers, one row per step"),
    "zero-figsize": ((X, ), {"figsize": (0, 0)}, ValueError, "figsize"),
    "figsize-not-a-pair": ((X, ), {"figsize": 3}, TypeError, "figsize"),
    "title-not-text": ((X, ), {"title": 3}, TypeError, "title"),
}


@pytest.mark.parametrize("case", BAD_PLOTS.values(), ids=BAD_PLOTS.keys())
def test_bad_arguments_raise_what_is_wrong(case):
    arguments, keywords, exception, text = case
    with pytest.raises(exception, match=text):
        plenvask.plot(*arguments, **keywords)


def test_command_draws_an_overflowing_statistic(tmp_path):
    (tmp_path / "in.txt").write_text("1e308\n-1e308\n1e308\n")
    done = subprocess.run([PLOT, "--input", "in.txt", "--running", "1", "--output", "a.png",
                           "--title", "t" * 5000], capture_output=True, text=True, cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert "Traceback" not in done.stderr
    assert (tmp_path / "a.png").read_bytes()[:4] == b"\x89PNG"


def ylabel_of(figure):
    return figure.axes[1].get_ylabel()


# id -> (how y is made, plot's keywords, the statistic's label)
LABELS = {
    "running-std-from-simulate": (lambda: plenvask.simulate(X, "std", True, RESET), {
        "reset": RESET
    }, "running standard deviation"),
    "variance-by-default": (lambda: plenvask.simulate(X), {}, "variance"),
    "slice-keeps-settings": (lambda: plenvask.simulate(X, "std")[:], {}, "standard deviation"),
    "params-of-the-block": (lambda: plenvask.simulate(X, params=[1, 1, 0]), {},
                            "running standard deviation"),
    "plain-with-settings": (lambda: np.ones(40), {
        "statistic": "std",
        "running": True
    }, "running standard deviation"),
    "plain-with-params": (lambda: np.ones(40), {"params": [1, 0, 0]}, "standard deviation"),
    "another-blocks-params": (lambda: np.ones(40), {
        "params": [3, 0],
        "block": os.environ["WARNING_BLOCK"]
    }, "output"),
    "drawn-by-plot": (lambda: None, {
        "statistic": "std",
        "running": True,
        "reset": RESET
    }, "running standard deviation"),
}


@pytest.mark.parametrize("case", LABELS.values(), ids=LABELS.keys())
def test_the_statistic_is_labelled_as_y_was_made(case):
    make, keywords, label = case
    assert ylabel_of(plenvask.plot(X, make(), **keywords)) == label


# id -> (y, plot's keywords, text of the ValueError)
UNLABELLED = {
    "plain-y-alone": (np.ones(40), {}, "statistic and running missing here"),
    "plain-y-without-mode": (np.ones(40), {"statistic": "std"}, "running missing here"),
    "result-after-arithmetic": (plenvask.simulate(X, "std", True) ** 2, {},
                                "pass the settings it was made with: statistic='var' or 'std', "
                                "running=True or False"),
    "other-statistic": (plenvask.simulate(X, "std", True), {"statistic": "var"},
                        "statistic='var' does not match y, which simulate made with "
                        "statistic='std'"),
    "other-mode": (plenvask.simulate(X, "std", True), {"running": False},
                   "running=False does not match y, which simulate made with running=True"),
    "other-params": (plenvask.simulate(X, "std", True), {"params": [0, 1, 0]},
                     "statistic='var' does not match y"),
}


@pytest.mark.parametrize("case", UNLABELLED.values(), ids=UNLABELLED.keys())
def test_a_y_whose_settings_are_unknown_or_contradicted_is_refused(case):
    y, keywords, text = case
    with pytest.raises(ValueError) as raised:
        plenvask.plot(X, y, **keywords)
    assert text in str(raised.value)


def test_frames_are_taken_from_y_and_contradicting_them_is_refused():
    x = np.arange(12.0).reshape(3, 4)
    y = plenvask.simulate(x, running=True, frames=True)
    bottom = plenvask.plot(x, y).axes[1]
    np.testing.assert_array_equal(bottom.lines[0].get_xdata()[:3], [1.0, 1.25, 1.5])
    with pytest.raises(ValueError, match="frames=False does not match y"):
        plenvask.plot(x, y, frames=False)


# id -> (a step's operation on simulate's output, whether the result keeps its settings)
RESULT_OPERATIONS = {
    "slice": (lambda y: y[2:5], True),
    "reshape": (lambda y: y.reshape(5, 8), True),
    "copy": (lambda y: y.copy(), True),
    "pickle": (lambda y: pickle.loads(pickle.dumps(y)), True),
    "pickle-protocol-5": (lambda y: pickle.loads(pickle.dumps(y, protocol=5)), True),
    "arithmetic": (lambda y: y * 2.0, False),
    "ufunc": (lambda y: np.sqrt(y), False),
    "function": (lambda y: np.concatenate([y, y]), False),
    "asarray": (lambda y: np.asarray(y), False),
}


@pytest.mark.parametrize("case", RESULT_OPERATIONS.values(), ids=RESULT_OPERATIONS.keys())
def test_simulates_output_is_an_array_whose_views_keep_its_settings(case):
    operation, keeps = case
    y = plenvask.simulate(X, "std", True)
    made = operation(y)
    assert isinstance(made, np.ndarray)
    assert type(made) is (plenvask.Result if keeps else np.ndarray)
    if keeps:
        assert made.settings == plenvask.RunSettings("std", True, False)
        np.testing.assert_array_equal(np.ravel(made), np.ravel(operation(np.asarray(y))))


def test_an_output_written_in_place_loses_its_settings():
    y = plenvask.simulate(X, "std", True)
    y *= 2.0
    assert type(y) is plenvask.Result and y.settings is None
    assert type(y.sum()) is np.float64


def legend_texts(axes):
    legend = axes.get_legend()
    return None if legend is None else [text.get_text() for text in legend.get_texts()]


WAVE = np.exp(1j * np.arange(6) / 2.0)

# id -> (x, the input's legend: channels named as plenvask-sim names outputs)
CHANNEL_NAMES = {
    "one-channel": (X, None),
    "vector-from-1": (np.column_stack([X, -X, 2 * X]), ["x1", "x2", "x3"]),
    "matrix": (np.arange(24.0).reshape(6, 2, 2), ["x(1,1)", "x(1,2)", "x(2,1)", "x(2,2)"]),
    "complex-one-channel": (WAVE, ["x real", "x imaginary"]),
    "complex-vector": (np.column_stack([WAVE, -WAVE]),
                       ["x1 real", "x1 imaginary", "x2 real", "x2 imaginary"]),
    "complex-many-channels": (np.tile(WAVE[:, None], 9), ["real parts", "imaginary parts"]),
}


@pytest.mark.parametrize("case", CHANNEL_NAMES.values(), ids=CHANNEL_NAMES.keys())
def test_legends_name_channels_from_1_and_complex_parts(case):
    x, names = case
    assert legend_texts(plenvask.plot(x, running=True).axes[0]) == names


def test_statistic_legend_names_outputs_from_1():
    x = np.column_stack([X, -X])
    assert legend_texts(plenvask.plot(x, running=True).axes[1]) == ["y1", "y2"]


@pytest.mark.parametrize("steps", [1, 2, 3])
def test_short_runs_have_whole_step_ticks(steps):
    figure = plenvask.plot(X[:steps], running=True)
    figure.savefig(io.BytesIO(), format="png")
    ticks = figure.axes[1].get_xticks()
    low, high = figure.axes[1].get_xlim()
    shown = ticks[(ticks >= low) & (ticks <= high)]
    assert len(shown) >= 1
    np.testing.assert_array_equal(shown, np.round(shown))


def test_reset_steps_count_from_1_as_the_mask_does():
    figure = plenvask.plot(X, reset_steps=[11, 26], statistic="std", running=True)
    top, bottom = figure.axes
    np.testing.assert_array_equal(bottom.lines[0].get_ydata(),
                                  plenvask.simulate(X, "std", True, RESET))
    for axes in (top, bottom):
        assert [line.get_xdata()[0] for line in axes.lines[1:]] == [11.0, 26.0]


# id -> (reset, reset_steps, exception, text in its message)
BAD_RESET_STEPS = {
    "both-given": (RESET, [11], TypeError, "reset .* or reset_steps .*, not both"),
    "step-0": (None, [0, 11], ValueError, "step 0 is not a step of x, which has steps 1 to 40"),
    "past-the-end": (None, [41], ValueError, "step 41 is not a step of x"),
    "not-whole": (None, [11.5], TypeError, "whole step numbers counted from 1"),
    "not-a-list": (None, "11", TypeError, "whole step numbers"),
}


@pytest.mark.parametrize("case", BAD_RESET_STEPS.values(), ids=BAD_RESET_STEPS.keys())
def test_bad_reset_steps_are_refused(case):
    reset, steps, exception, text = case
    with pytest.raises(exception, match=text):
        plenvask.plot(X, reset=reset, reset_steps=steps, statistic="std", running=True)


# id -> (plenvask-plot's options, the input's lines, texts the figure shows)
COMMAND_LABELS = {
    "running-std": (["--fcn", "1", "--running", "1"], "1\n4\n2\n",
                    ["running standard deviation", "step"]),
    "channels-from-1": (["--running", "1"], "1 2\n4 3\n2 5\n",
                        ["running variance", "x1", "x2", "y1", "y2"]),
    "another-block": (["--block", os.environ.get("WARNING_BLOCK", ""), "--param", "9"], "1\n4\n",
                      ["output"]),
}


@pytest.mark.parametrize("case", COMMAND_LABELS.values(), ids=COMMAND_LABELS.keys())
def test_command_labels_the_figure_as_the_run_was_made(tmp_path, case):
    options, lines, texts = case
    (tmp_path / "in.txt").write_text(lines)
    # SVG text as text, not paths, so that the labels can be read back.
    (tmp_path / "matplotlibrc").write_text("svg.fonttype: none\n")
    done = subprocess.run([PLOT, "--input", "in.txt", "--output", "a.svg"] + options,
                          capture_output=True, text=True, cwd=tmp_path,
                          env={**os.environ, "MATPLOTLIBRC": str(tmp_path / "matplotlibrc")})
    assert (done.returncode, done.stderr) == (0, "")
    svg = (tmp_path / "a.svg").read_text()
    shown = set(re.findall(r"<text[^>]*>([^<]*)</text>", svg))
    assert set(texts) <= shown, shown

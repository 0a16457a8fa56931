"""The front ends side by side: plenvask-sim, plenvask.simulate and
plenvask-plot run the one simulation session, so the same file or array
gives the same bits and the same warnings at the same steps in each, and
every program answers -h, -V and a usage error alike."""

import os
import re
import subprocess
import sys
import warnings

import numpy as np
import pytest

import plenvask
from plenvask import _plenvask
from conftest import PLOT, SIM, assert_same_bits

VALIDATE = os.environ.get("PLENVASK_VALIDATE", "plenvask-validate")
WARNING_BLOCK = os.environ.get("WARNING_BLOCK", "warning_block.so")
RUNNING_MEAN = os.environ.get("RUNNING_MEAN", "running_mean.so")
VERSION = os.environ.get("PLENVASK_PROJECT_VERSION", plenvask.__version__)

# How Python writes the settings that warnings name, and how the command line does.
SPELLINGS = [("accuracy_check=False", "--no-accuracy-check"),
             ("running=True and take the last row of the result, or pass the whole array as one "
              "frame (x[None] with frames=True)", "--running 1 --last"),
             ("--running 1 and read each line's last point", "--running 1 --last"),
             ("running=True", "--running 1"), ("reset_port=True", "--reset-port 1"),
             ("single=False", "--double")]

RNG = np.random.default_rng(7)

# id -> (signal, command-line options, simulate's keywords)
SIGNALS = {
    "offset-data-running-std": (1e6 + RNG.normal(0, 0.01, 3000), ["--fcn", "1", "--running", "1"],
                                {"statistic": "std", "running": True}),
    "three-equal-values": (np.full((1, 3), 0.1), [], {}),
    "one-dimensional-non-running": (np.array([1.0, 2.0, 3.0, 4.0]), [], {}),
    "float32-summed-past-2-to-the-24": (np.ones((1, (1 << 24) + 4099, 1), np.float32),
                                        ["--running", "1", "--frames"],
                                        {"running": True, "frames": True}),
    "reset-port-without-running": (np.arange(12.0).reshape(4, 3), ["--reset-port", "1"],
                                   {"reset_port": True}),
}


def cli_spelling(text):
    for python, command_line in SPELLINGS:
        text = text.replace(python, command_line)
    return text


def warnings_of_program(program, stderr):
    """(step, text) of each warning a program printed; step None outside the steps."""
    found = []
    prefix = f"{program}: warning: "
    for line in stderr.splitlines():
        assert line.startswith(prefix), line
        text = line[len(prefix):]
        step = None
        if text.startswith("step "):
            number, text = text[5:].split(": ", 1)
            step = int(number)
        found.append((step, text))
    return found


def warnings_of_simulate(x, keywords):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        plenvask.simulate(x, **keywords)
    return [(w.message.step, cli_spelling(w.message.text)) for w in caught
            if isinstance(w.message, plenvask.BlockWarning)]


def run_program(command, cwd):
    return subprocess.run(command, capture_output=True, text=True, cwd=cwd)


@pytest.mark.parametrize("case", SIGNALS.values(), ids=SIGNALS.keys())
def test_every_front_end_warns_the_same_at_the_same_steps(tmp_path, case):
    x, options, keywords = case
    np.save(tmp_path / "x.npy", x)
    sim = run_program([SIM, "--input", "x.npy", "--no-progress", "--output", "y.npy"] + options,
                      tmp_path)
    plot = run_program([PLOT, "--input", "x.npy", "--output", "y.png"] + options, tmp_path)
    assert (sim.returncode, plot.returncode) == (0, 0), sim.stderr + plot.stderr
    expected = warnings_of_program("plenvask-sim", sim.stderr)
    assert expected, "each signal of the table gets a warning"
    assert [(step, cli_spelling(text)) for step, text in
            warnings_of_program("plenvask-plot", plot.stderr)] == expected
    assert warnings_of_simulate(x, keywords) == expected


def test_a_foreign_block_gets_none_of_the_project_blocks_checks(tmp_path):
    x, _, _ = SIGNALS["offset-data-running-std"]
    np.save(tmp_path / "x.npy", x)
    for program in (SIM, PLOT):
        done = run_program([program, "--block", WARNING_BLOCK, "--input", "x.npy", "--param", "0",
                            "--param", "0", "--param", "0", "--output",
                            "y.png" if program == PLOT else "y.txt"], tmp_path)
        assert (done.returncode, done.stderr) == (0, ""), program
    assert warnings_of_simulate(x, {"block": WARNING_BLOCK, "params": [0, 0, 0]}) == []


def test_a_foreign_blocks_refused_parameter_is_named_by_its_position(tmp_path):
    (tmp_path / "in.txt").write_text("1\n2\n")
    done = run_program([SIM, "--block", WARNING_BLOCK, "--input", "in.txt", "--param", "0",
                        "--param", "1"], tmp_path)
    assert (done.returncode, done.stderr) == (1, "plenvask-sim: error: refused at step 1\n")
    listed = run_program([SIM, "--input", "in.txt", "--param", "0", "--param", "2", "--param", "0"],
                         tmp_path)
    assert listed.stderr == ("plenvask-sim: error: parameter 2 (--param 2): Parameter must be 0 "
                             "(non-running) or 1 (running) only.\n")
    short = run_program([SIM, "--input", "in.txt", "--param", "0", "--param", "1"], tmp_path)
    assert short.stderr == "plenvask-sim: error: the block takes 3 dialog parameters, 2 given\n"


def plot_outputs(arguments, cwd):
    """What plenvask-plot's simulation gives for its command line: the
    program's own run of the host, without the drawing."""
    previous = os.getcwd()
    os.chdir(cwd)
    try:
        command = _plenvask.PlotCommand(arguments + ["--output", "y.png"],
                                        plenvask._session.default_block())
        assert command.action == "run", command.text
        result = command.run()
    finally:
        os.chdir(previous)
    assert result["status"] == 0, result["err"]
    return result["y"]


def simulate_quietly(x, **keywords):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", plenvask.BlockWarning)
        return plenvask.simulate(x, **keywords)


# id -> (signal, command-line options, simulate's keywords)
SHAPES = {
    "scalar-double-var": (RNG.normal(3, 1, 50), ["--running", "1"], {"running": True}),
    "vector-single-std": (RNG.normal(3, 1, (20, 5)).astype(np.float32),
                          ["--running", "1", "--fcn", "1"], {"running": True, "statistic": "std"}),
    "matrix-double-non-running": (RNG.normal(0, 2, (10, 3, 4)), [], {}),
    "frames-complex-running": (RNG.normal(0, 1, (8, 4, 2)) + 1j * RNG.normal(0, 1, (8, 4, 2)),
                               ["--running", "1", "--frames"], {"running": True, "frames": True}),
    "frames-single-complex-std": ((RNG.normal(0, 1, (6, 3, 2))
                                   + 1j * RNG.normal(0, 1, (6, 3, 2))).astype(np.complex64),
                                  ["--fcn", "1", "--frames"], {"statistic": "std", "frames": True}),
    "float32-computed-in-double": (RNG.normal(3, 1, (30, 2)).astype(np.float32),
                                   ["--running", "1", "--double"], {"running": True,
                                                                     "single": False}),
}


@pytest.mark.parametrize("case", SHAPES.values(), ids=SHAPES.keys())
def test_one_file_gives_the_same_bits_in_every_front_end(tmp_path, case):
    x, options, keywords = case
    np.save(tmp_path / "x.npy", x)
    sim = run_program([SIM, "--input", "x.npy", "--output", "y.npy"] + options, tmp_path)
    assert sim.returncode == 0, sim.stderr
    expected = np.load(tmp_path / "y.npy")
    assert_same_bits(simulate_quietly(x, **keywords).reshape(expected.shape), expected)
    assert_same_bits(plot_outputs(["--input", "x.npy"] + options, tmp_path).reshape(expected.shape),
                     expected)


# id -> (files, plenvask-plot's options, plenvask-sim's options for the same run)
PLOT_INPUTS = {
    "npy": ({"x.npy": np.array([[1.0, 2.0], [3.0, 5.0], [5.0, 11.0]])},
            ["--input", "x.npy", "--running", "1"], None),
    "csv-with-header-and-columns": ({"t.csv": "time,voltage,current\n0,1.5,0.1\n1,2.5,0.3\n"
                                              "2,4.5,0.2\n"},
                                    ["--input", "t.csv", "--header", "--columns",
                                     "voltage,current", "--running", "1"], None),
    "semicolons-and-decimal-commas": ({"e.csv": "a;b\n1,5;2\n2,5;4\n3,5;9\n"},
                                      ["--input", "e.csv", "--header", "--delimiter", ";",
                                       "--decimal-comma", "--running", "1"], None),
    "npy-reset": ({"x.npy": np.arange(6.0), "r.npy": np.array([0, 0, 1, 0, 0, 0], np.uint8)},
                  ["--input", "x.npy", "--running", "1", "--reset-port", "1", "--reset", "r.npy"],
                  None),
}


@pytest.mark.parametrize("case", PLOT_INPUTS.values(), ids=PLOT_INPUTS.keys())
def test_plenvask_plot_draws_from_every_input_format(tmp_path, case):
    files, options, _ = case
    for name, content in files.items():
        if isinstance(content, str):
            (tmp_path / name).write_text(content)
        else:
            np.save(tmp_path / name, content)
    done = run_program([PLOT, "--output", "run.png"] + options, tmp_path)
    assert (done.returncode, done.stderr) == (0, "")
    assert (tmp_path / "run.png").read_bytes()[:4] == b"\x89PNG"
    sim = run_program([SIM, "--output", "y.npy"] + options, tmp_path)
    expected = np.load(tmp_path / "y.npy")
    assert_same_bits(plot_outputs(options, tmp_path).reshape(expected.shape), expected)


PROGRAMS = {"plenvask-sim": SIM, "plenvask-plot": PLOT, "plenvask-validate": VALIDATE}

# The blocks the host has a profile of, and one it has none of: id -> (the
# block's file, its named options and keywords, the dialog parameters the
# validator runs it on without any given, a run's options and the same
# keywords for simulate, the output's label, and a named option it lacks
# with the words that refuse it).
BLOCKS = {
    "melquarvent": (plenvask._session.default_block(), ["--fcn", "--running", "--reset-port"],
                    ["statistic", "running", "reset_port"], "0, 0, 0",
                    (["--fcn", "std", "--running", "1"], {"statistic": "std", "running": True}),
                    "running standard deviation", None),
    "running-mean": (RUNNING_MEAN, [], [], "none", ([], {}), "running mean",
                     ("--running", "running", "the block running_mean has no parameter --running "
                      "(it takes no parameters)", "the block running_mean takes no parameters")),
    "without-profile": (WARNING_BLOCK, [], [], "none", (["--param", "0"], {"params": [0]}),
                        "output",
                        ("--fcn", "statistic", "the block warning_block has no parameter --fcn "
                         "(give its parameters in order as --param V)",
                         "the block warning_block has no named parameters; give params, "
                         "in order")),
}


def block_command(program, block, arguments):
    """A program's command line for block: --block, or the validator's
    first argument."""
    return [program] + ([block] if program == VALIDATE else ["--block", block]) + arguments


@pytest.mark.parametrize("name", PROGRAMS.keys())
@pytest.mark.parametrize("case", BLOCKS.values(), ids=BLOCKS.keys())
def test_help_with_a_block_shows_its_own_named_options(name, case):
    block, named, _, _, _, _, _ = case
    done = run_program(block_command(PROGRAMS[name], block, ["--help"]), None)
    assert (done.returncode, done.stderr) == (0, "")
    shown = re.findall(r"^  (?:    )?(--[a-z-]+) V ", done.stdout, re.MULTILINE)
    assert shown == named + ["--param"]


@pytest.mark.parametrize("name", PROGRAMS.keys())
@pytest.mark.parametrize("case", [c for c in BLOCKS.values() if c[6]],
                         ids=[k for k, c in BLOCKS.items() if c[6]])
def test_a_named_option_the_block_lacks_is_a_usage_error_naming_it(tmp_path, name, case):
    block, _, _, _, _, _, (option, keyword, message, python_message) = case
    (tmp_path / "in.txt").write_text("1\n2\n")
    done = run_program(block_command(PROGRAMS[name], block, [option, "1", "--input", "in.txt",
                                                             "--output", "y.png"]), tmp_path)
    assert (done.returncode, done.stderr) == (
        2, f"{name}: usage error: {message}\nTry '{name} --help' for more information.\n")
    with pytest.raises(TypeError) as refused:
        plenvask.simulate(np.ones(3), block=block, **{keyword: True})
    assert str(refused.value) == f"unexpected keyword argument '{keyword}' ({python_message})"


@pytest.mark.parametrize("case", BLOCKS.values(), ids=BLOCKS.keys())
def test_every_front_end_runs_each_block_by_its_profile(tmp_path, case):
    block, _, keywords, defaults, (options, settings), label, _ = case
    x = RNG.normal(2, 1, (12, 3))
    np.save(tmp_path / "x.npy", x)
    sim = run_program([SIM, "--block", block, "--input", "x.npy", "--output", "y.npy"] + options,
                      tmp_path)
    assert sim.returncode == 0, sim.stderr
    expected = np.load(tmp_path / "y.npy")
    y = simulate_quietly(x, block=block, **settings)
    assert_same_bits(y.reshape(expected.shape), expected)
    assert_same_bits(plot_outputs(["--block", block, "--input", "x.npy"] + options,
                                  tmp_path).reshape(expected.shape), expected)
    with plenvask.Block(dims=3, block=block, **settings) as stepped:
        assert_same_bits(stepped.run(x).reshape(expected.shape), expected)
    assert y.settings.label == label
    assert [name for name, _, _ in _plenvask.named_params(block)] == keywords
    # The validator runs a block with a profile on its defaults (the test
    # block without one is no block to pass its checks).
    checked = run_program([VALIDATE, block, "--check", "initialisation"], tmp_path)
    assert checked.stdout.splitlines()[0] == f"parameters: {defaults}"
    assert checked.returncode == 0 or block == WARNING_BLOCK, checked.stdout


@pytest.mark.parametrize("name", PROGRAMS.keys())
def test_every_program_refuses_a_text_tables_option_for_an_array(tmp_path, name):
    np.save(tmp_path / "x.npy", np.ones((3, 2)))
    own = [plenvask._session.default_block()] if name == "plenvask-validate" else \
        ["--output", "y.png"]
    done = run_program([PROGRAMS[name], "--input", "x.npy", "--header"] + own, tmp_path)
    assert (done.returncode, done.stderr) == (
        2, f"{name}: usage error: --header does not apply to a .npy input\n"
        f"Try '{name} --help' for more information.\n")


@pytest.mark.parametrize("name", PROGRAMS.keys())
@pytest.mark.parametrize("flag", ["-h", "--help"])
def test_every_program_answers_help_within_80_columns(name, flag):
    done = run_program([PROGRAMS[name], flag], None)
    assert (done.returncode, done.stderr) == (0, "")
    assert done.stdout.startswith(f"Usage: {name} ")
    assert max(len(line) for line in done.stdout.splitlines()) < 80


@pytest.mark.parametrize("name", PROGRAMS.keys())
@pytest.mark.parametrize("flag", ["-V", "--version"])
def test_every_program_tells_the_projects_version(name, flag):
    done = run_program([PROGRAMS[name], flag], None)
    assert (done.returncode, done.stderr) == (0, "")
    assert done.stdout.splitlines()[0] == f"{name} {VERSION}"


@pytest.mark.parametrize("name", PROGRAMS.keys())
def test_every_program_ends_a_usage_error_with_the_hint(name):
    done = run_program([PROGRAMS[name], "--bogus"], None)
    assert (done.returncode, done.stdout) == (2, "")
    assert done.stderr == (f"{name}: usage error: unknown option '--bogus'\n"
                           f"Try '{name} --help' for more information.\n")


@pytest.mark.parametrize("name", ["plenvask-sim", "plenvask-plot"])
@pytest.mark.parametrize("flag", ["--help", "--version"])
def test_help_and_version_that_cannot_be_written_end_with_status_2(name, flag):
    with open("/dev/full", "w") as full:
        done = subprocess.run([PROGRAMS[name], flag], stdout=full, stderr=subprocess.PIPE,
                              text=True)
    assert done.returncode == 2
    assert "No space left on device" in done.stderr

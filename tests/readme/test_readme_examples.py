"""The console examples of the README and of docs/, run as a reader pastes
them.

An example is a fenced block whose info string is `console`: each line
starting with `$ ` is a command (a line ending in a backslash goes on on the
next), and the lines after it, up to the next command, are what the terminal
shows, standard output and standard error together. A line holding only
`...` stands for any number of lines. The commands of one block run one after
the other in a scratch folder of their own, with the installed programs first
on PATH (and the installed Python package on Python's path) and the
project's examples/ folder beside them. Python's blocks are run by
test_python_examples.py; blocks of any other kind (`sh` for build steps, say)
are not run.
"""

import os
import signal
import subprocess

import pytest

from document_blocks import SOURCE_DIR, blocks, installed_environment

EXAMPLES_DIR = SOURCE_DIR / "examples"


def commands_of(lines):
    """(command, expected output lines) pairs of a block."""
    pairs, index = [], 0
    while index < len(lines):
        if not lines[index].startswith("$ "):
            raise ValueError(f"output before any command: {lines[index]!r}")
        command = lines[index][2:]
        while command.endswith("\\") and index + 1 < len(lines):
            index += 1
            command = command + "\n" + lines[index]
        index += 1
        expected = []
        while index < len(lines) and not lines[index].startswith("$ "):
            expected.append(lines[index])
            index += 1
        pairs.append((command, expected))
    return pairs


def matches(expected, actual):
    """Whether actual lines match expected ones, `...` standing for any lines."""
    if not expected:
        return not actual
    if expected[0].strip() == "...":
        return any(matches(expected[1:], actual[skip:]) for skip in range(len(actual) + 1))
    return bool(actual) and expected[0] == actual[0] and matches(expected[1:], actual[1:])


BLOCKS = blocks("console")


def test_the_readme_and_the_docs_have_examples():
    documents = {block.document for block in BLOCKS}
    assert "README.md" in documents and "docs/plenvask-sim.md" in documents, documents


def run_command(command, folder, env, timeout=60):
    """What a console command prints, standard error included. It reads no
    terminal, and on a timeout every process it started is killed."""
    process = subprocess.Popen(["bash", "-o", "pipefail", "-c", command], cwd=folder, env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True, start_new_session=True)
    try:
        return process.communicate(timeout=timeout)[0]
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        raise


@pytest.mark.parametrize("block", BLOCKS, ids=[block.name for block in BLOCKS])
def test_example_gives_its_output(block, tmp_path):
    # A build without the Python package (the sanitizers') has no figures.
    if os.environ.get("README_PYTHON_PACKAGE") != "1" and any(
            "plenvask-plot" in command or "import plenvask" in command
            for command, _ in commands_of(block.lines)):
        pytest.skip("the build has no Python package")
    (tmp_path / "examples").symlink_to(EXAMPLES_DIR)
    env = installed_environment()
    for command, expected in commands_of(block.lines):
        actual = run_command(command, tmp_path, env).splitlines()
        assert matches(expected, actual), (
            f"{block.name}: $ {command}\n--- expected\n" + "\n".join(expected)
            + "\n--- got\n" + "\n".join(actual))

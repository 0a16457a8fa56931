"""The Python examples of the README and of docs/, run as a reader runs them.

A `python` block is a script: it is written into a fresh folder as
script.py (the project's examples/ folder beside it) and run there as
`/usr/bin/python3 script.py`, with the installed package on the path the
install prints for its prefix. It must end within its time with status 0;
its own asserts check its results. The `pycon` blocks of a document are
one interactive session, which a reader follows from block to block in
one interpreter: each `>>>` line's output must be what the document shows
(see pycon_session.py; a failure names the document's line). Whatever they start, every server of the process tree
must listen on the loopback address only.
"""

import os
import pathlib

import pytest

from document_blocks import SOURCE_DIR, blocks, installed_environment
from script_watch import run_script

TIMEOUT = 120
RUNNER = pathlib.Path(__file__).with_name("pycon_session.py")
SCRIPTS = blocks("python")
SESSIONS = blocks("pycon")
SESSION_DOCUMENTS = sorted({block.document for block in SESSIONS})


def environment():
    env = installed_environment()
    assert env["PYTHONPATH"], f"no site-packages folder in {os.environ['README_INSTALLED_TREE']}"
    return env


def run_in_fresh_folder(folder, name, text, arguments, where, timeout=TIMEOUT):
    (folder / "examples").symlink_to(SOURCE_DIR / "examples")
    (folder / name).write_text(text)
    run = run_script(arguments, folder, environment(), timeout)
    assert run.returncode is not None, (
        f"{where}: did not end within {timeout} s; its last lines:\n"
        + "\n".join(run.output.splitlines()[-20:]))
    assert run.returncode == 0, f"{where}: exit status {run.returncode}\n{run.output}"
    assert not run.open_beyond_loopback(), (
        f"{where}: listened beyond the loopback address: {run.open_beyond_loopback()}")
    return run


def session_text(document):
    """The document's pycon blocks, each on its own lines of the document
    (the lines between are blank), so that a failure's line is the document's."""
    lines = []
    for block in (block for block in SESSIONS if block.document == document):
        lines += [""] * (block.start - 1 - len(lines)) + block.lines
    return "\n".join(lines) + "\n"


pytestmark = pytest.mark.skipif(os.environ.get("README_PYTHON_PACKAGE") != "1",
                                reason="the Python package is not built")


def test_the_docs_have_python_examples():
    assert {block.document for block in SCRIPTS} >= {"README.md", "docs/python.md"}
    assert {block.document for block in SESSIONS} >= {
        "README.md", "docs/for-numpy-pandas-dask-users.md"}


@pytest.mark.parametrize("block", SCRIPTS, ids=[block.name for block in SCRIPTS])
def test_script_runs_as_a_file(block, tmp_path):
    run_in_fresh_folder(tmp_path, "script.py", "\n".join(block.lines) + "\n", ["script.py"],
                        block.name)


@pytest.mark.parametrize("document", SESSION_DOCUMENTS)
def test_session_shows_what_the_document_shows(document, tmp_path):
    run_in_fresh_folder(tmp_path, "session.txt", session_text(document),
                        [str(RUNNER), "session.txt", document], document)

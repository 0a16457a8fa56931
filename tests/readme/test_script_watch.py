"""The watch that runs the documents' Python examples: it tells a server
open beyond the loopback address, a script that does not end, and ends
what a script left running."""

import os
import textwrap

import psutil
import pytest

from script_watch import run_script

SERVE = textwrap.dedent("""\
    import socket, sys, time
    server = socket.socket(socket.AF_INET)
    server.bind((sys.argv[1], 0))
    server.listen()
    time.sleep(float(sys.argv[2]))
""")

# name: (script, timeout, expected status, expected to listen beyond loopback)
CASES = {
    # 127.0.0.2 is beyond the watch's loopback addresses, yet no other
    # machine can reach it: the test opens no server to the network.
    "a child process listening beyond the loopback address": (
        "import subprocess, sys\n"
        "subprocess.run([sys.executable, 'serve.py', '127.0.0.2', '1'], check=True)\n",
        60, 0, True),
    "a server on the loopback address": (
        "import subprocess, sys\n"
        "subprocess.run([sys.executable, 'serve.py', '127.0.0.1', '1'], check=True)\n",
        60, 0, False),
    "a script that never ends": ("import time\nwhile True:\n    time.sleep(1)\n", 2, None, False),
    "a script that fails": ("raise SystemExit(3)\n", 60, 3, False),
}


@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_the_watch_tells_what_the_script_did(case, tmp_path):
    script, timeout, status, beyond = case
    (tmp_path / "serve.py").write_text(SERVE)
    (tmp_path / "script.py").write_text(script)
    run = run_script(["script.py"], tmp_path, dict(os.environ), timeout)
    assert run.returncode == status, run.output
    assert bool(run.open_beyond_loopback()) == beyond, run.listening
    if status == 0:
        assert run.listening, "the watch saw no listening socket"


def test_what_the_script_left_running_ends_with_it(tmp_path):
    (tmp_path / "script.py").write_text(
        "import subprocess, sys\n"
        "child = subprocess.Popen([sys.executable, '-c', 'import time; time.sleep(60)'])\n"
        "open('child.pid', 'w').write(str(child.pid))\n")
    run = run_script(["script.py"], tmp_path, dict(os.environ), 60)
    assert run.returncode == 0, run.output
    child = int((tmp_path / "child.pid").read_text())
    try:  # the kill is on its way; the child's new parent reaps it
        psutil.Process(child).wait(timeout=10)
    except psutil.NoSuchProcess:
        pass

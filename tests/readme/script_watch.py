"""A Python example run as a user runs it: `/usr/bin/python3 script.py` in
a folder of its own, under a timeout, while every listening TCP socket of
its process tree is noted, so that a server open beyond the loopback
address is told. The script's process group ends with it, so that workers
it left behind do not outlive the test."""

import dataclasses
import os
import signal
import subprocess
import time

import psutil

LOOPBACK = {"127.0.0.1", "::1"}
PYTHON = "/usr/bin/python3"


@dataclasses.dataclass
class ScriptRun:
    returncode: int | None  # None: stopped at the timeout
    output: str  # standard output and standard error together
    listening: set  # (address, port) of every socket the tree listened on

    def open_beyond_loopback(self):
        return sorted(entry for entry in self.listening if entry[0] not in LOOPBACK)


def _listening_sockets(root):
    """(address, port) of the listening TCP sockets of root and its children."""
    found = set()
    try:
        processes = [root] + root.children(recursive=True)
    except psutil.NoSuchProcess:
        return found
    for process in processes:
        try:
            connections = process.connections(kind="tcp")
        except (psutil.NoSuchProcess, psutil.AccessDenied, psutil.ZombieProcess):
            continue
        found |= {(c.laddr.ip, c.laddr.port) for c in connections
                  if c.status == psutil.CONN_LISTEN}
    return found


def _exited(process):
    """Whether the script has ended, without reaping it: its process group
    keeps its number while the leader is unreaped."""
    state = os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
    return state is not None


def _stop_group(process):
    """Ends the script's process group (it was started as one of its own),
    then reaps the script."""
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()


def run_script(arguments, cwd, env, timeout):
    """Runs Debian's Python with the arguments (a script file in cwd and
    its arguments) in the folder cwd."""
    log = cwd / "script-output.txt"
    with open(log, "wb") as sink:
        process = subprocess.Popen([PYTHON] + list(arguments), cwd=cwd, env=env, stdout=sink,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                   start_new_session=True)
    root = psutil.Process(process.pid)
    listening, deadline = set(), time.monotonic() + timeout
    while not _exited(process) and time.monotonic() < deadline:
        listening |= _listening_sockets(root)
        time.sleep(0.05)
    ended = _exited(process)
    # Whatever the script left running (workers of a cluster not closed) ends with it.
    _stop_group(process)
    returncode = process.returncode if ended else None
    output = log.read_text(errors="replace")
    return ScriptRun(returncode, output, listening)

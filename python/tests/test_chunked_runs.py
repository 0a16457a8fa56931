"""A simulation beyond one call: Block.run in chunks, a snapshot continued
in another process or read by plenvask-sim, and plenvask.dask.simulate on a
cluster of worker processes, each giving simulate's bits for the whole
array; snapshots that are not the block's are refused."""

import os
import pickle
import signal
import stat
import struct
import subprocess
import sys
import threading
import warnings
import zlib

import numpy as np
import pytest

import plenvask
from conftest import SIM, assert_same_bits, step_lines

WARNING_BLOCK = os.environ.get("WARNING_BLOCK", "warning_block.so")
LAST_STEP = 2**63 - 1

RNG = np.random.default_rng(26)
SIGNAL = RNG.normal(3.0, 2.0, (60, 4, 3))
RESETS = np.zeros(60, dtype=np.int8)
RESETS[[7, 20, 21, 41]] = 1


def complex_signal(shape):
    return SIGNAL.reshape(-1)[:np.prod(shape)].reshape(shape) * (1 - 0.5j)


# name: (x, simulate's keywords)
CASES = {
    "running var of one sample": (SIGNAL[:, 0, 0], {"running": True}),
    "running std of a vector": (SIGNAL[:, 0, :], {"running": True, "statistic": "std"}),
    "running var of a matrix with resets": (SIGNAL, {"running": True, "reset": RESETS}),
    "running var of frames": (SIGNAL, {"running": True, "frames": True}),
    "running var of complex values": (complex_signal((60, 3)), {"running": True}),
    "running var in single precision": (SIGNAL[:, 1, :].astype(np.float32), {"running": True}),
    "var of each step's columns": (SIGNAL, {}),
}

# Step chunks: the lengths of the pieces.
CHUNKINGS = {"one step at a time": [1] * 60, "uneven": [7, 13, 1, 25, 14], "whole": [60]}


def pieces(lengths):
    edges = np.cumsum([0] + lengths)
    return list(zip(edges[:-1], edges[1:]))


def block_for(x, keywords):
    """A Block set up as simulate sets one up for x."""
    frames = keywords.get("frames", False)
    dims = x.shape[1] if x.ndim == 2 and not frames else (
        (x.shape[1], 1) if x.ndim == 2 else (x.shape[1:] if x.ndim == 3 else 1))
    reset = keywords.get("reset")
    return plenvask.Block(statistic=keywords.get("statistic"), running=keywords.get("running"),
                          reset_port=reset is not None, dims=dims, frames=frames,
                          complex=x.dtype.kind == "c", single=x.dtype in (np.float32,
                                                                          np.complex64),
                          reset_type=np.int8 if reset is not None else "double")


@pytest.fixture(autouse=True)
def quiet():
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", plenvask.BlockWarning)
        yield


@pytest.mark.parametrize("chunking", CHUNKINGS.values(), ids=CHUNKINGS.keys())
@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_block_run_in_chunks_gives_simulates_bits(case, chunking):
    x, keywords = case
    expected = plenvask.simulate(x, **keywords)
    reset = keywords.get("reset")
    with block_for(x, keywords) as block:
        parts = [block.run(x[a:b], None if reset is None else reset[a:b])
                 for a, b in pieces(chunking)]
    assert_same_bits(np.concatenate(parts).reshape(expected.shape), expected)


@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_a_pickled_snapshot_continues_in_another_process(case, tmp_path):
    x, keywords = case
    expected = plenvask.simulate(x, **keywords)
    reset = keywords.get("reset")
    with block_for(x, keywords) as block:
        first = block.run(x[:23], None if reset is None else reset[:23])
        state = block.snapshot()
    np.save(tmp_path / "rest.npy", x[23:])
    (tmp_path / "state.pickle").write_bytes(pickle.dumps(state))
    if reset is not None:
        np.save(tmp_path / "reset.npy", reset[23:])
    script = (
        "import os, pickle, sys, numpy as np, plenvask\n"
        "state = pickle.loads(open('state.pickle', 'rb').read())\n"
        "reset = np.load('reset.npy') if os.path.exists('reset.npy') else None\n"
        "with plenvask.Block.resume(state) as block:\n"
        "    assert block.steps == 23\n"
        "    np.save('rest-out.npy', block.run(np.load('rest.npy'), reset))\n")
    subprocess.run([sys.executable, "-W", "ignore", "-c", script], cwd=tmp_path, check=True,
                   timeout=60)
    rest = np.load(tmp_path / "rest-out.npy")
    assert_same_bits(np.concatenate([first, rest]).reshape(expected.shape), expected)


def test_snapshot_holds_the_blocks_work_vectors_and_settings():
    with plenvask.Block(running=True, dims=2, sample_time=0.5) as block:
        block.run(np.array([[1.0, 2.0], [3.0, 5.0]]))
        state = block.snapshot()
    assert state.block == "melquarvent" and state.steps == 2 and state.dims == (2, )
    assert state.params == (0.0, 1.0, 0.0) and state.sample_time == 0.5
    assert state.work["Iteration"].tolist() == [2]
    assert state.work["StdVarData"].tolist() == [4.0, 10.0, 7.0, 29.0]


def test_the_program_and_the_package_share_one_state_file(tmp_path):
    x = SIGNAL[:, 0, :]
    expected = plenvask.simulate(x, running=True)
    with plenvask.Block(running=True, dims=3) as block:
        block.run(x[:30])
        block.snapshot().save(tmp_path / "s")
    data = (tmp_path / "s").read_bytes()
    assert int.from_bytes(data[-4:], "little") == zlib.crc32(data[:-4])
    (tmp_path / "day2.txt").write_text(step_lines(x[30:45]))
    subprocess.run([SIM, "--input", str(tmp_path / "day2.txt"), "--resume", str(tmp_path / "s"),
                    "--save-state", str(tmp_path / "s2"), "--output", str(tmp_path / "o.npy")],
                   check=True, capture_output=True)
    assert_same_bits(np.load(tmp_path / "o.npy"), expected[30:45])
    with plenvask.Block.resume(plenvask.Snapshot.load(tmp_path / "s2")) as block:
        assert_same_bits(block.run(x[45:]), expected[45:])


def test_refusals_name_what_is_wrong(tmp_path):
    with plenvask.Block(running=True, dims=3) as block:
        block.run(SIGNAL[:3, 0, :])
        state = block.snapshot()
    with pytest.raises(ValueError, match="the snapshot: the state was saved with the block "
                       "melquarvent; this run has the block warning_block"):
        plenvask.Block.resume(state, block=WARNING_BLOCK)
    data = bytearray(state.to_bytes())
    data[40] ^= 1
    with pytest.raises(ValueError, match=r"snapshot: the state file is corrupted \(its checksum"):
        plenvask.Snapshot(bytes(data))
    (tmp_path / "cut").write_bytes(state.to_bytes()[:100])
    with pytest.raises(ValueError, match="cut: the state file is cut short"):
        plenvask.Snapshot.load(tmp_path / "cut")


def test_the_program_refuses_the_state_of_another_block(tmp_path):
    (tmp_path / "day1.txt").write_text("1\n2\n")
    (tmp_path / "day2.txt").write_text("3\n")
    subprocess.run([SIM, "--input", "day1.txt", "--running", "1", "--save-state", "s"],
                   cwd=tmp_path, check=True, capture_output=True)
    done = subprocess.run([SIM, "--block", WARNING_BLOCK, "--input", "day2.txt", "--resume", "s"],
                          cwd=tmp_path, capture_output=True, text=True)
    assert done.returncode == 2
    assert done.stderr == ("plenvask-sim: s: the state was saved with the block melquarvent; "
                           "this run has the block warning_block\n")


def test_block_run_checks_its_arrays():
    with plenvask.Block(running=True, reset_port=True, dims=3) as block:
        with pytest.raises(ValueError, match=r"x must have the shape \(S,\) \+ \(3,\)"):
            block.run(np.zeros((4, 2)))
        with pytest.raises(ValueError, match="reset must be a 1-D array of length 4"):
            block.run(np.zeros((4, 3)), np.zeros(3))
        with pytest.raises(TypeError, match="reset must hold values that the reset input"):
            block.run(np.zeros((4, 3)), np.zeros(4, dtype=np.complex128))


def changed_state(state, **fields):
    """A snapshot's state file with fields (name: (kind, values), kind "i"
    integers, "f" reals, "t" text) put in place of its own, its checksum made
    again, as anyone can: the format is documented."""
    data = state.to_bytes()
    body, at, kept = data[20:-4], 0, []
    while at < len(body):
        (length, ) = struct.unpack_from("<H", body, at)
        name = body[at + 2:at + 2 + length].decode()
        kind = chr(body[at + 2 + length])
        (count, ) = struct.unpack_from("<Q", body, at + 3 + length)
        end = at + 11 + length + count * (8 if kind in "if" else 1)
        kept.append((name, body[at:end]))
        at = end
    fields = {name: value for name, value in fields.items()}
    new = b""
    for name, raw in kept:
        if name not in fields:
            new += raw
            continue
        kind, values = fields.pop(name)
        elements = (values.encode() if kind == "t" else
                    struct.pack(f"<{len(values)}{'q' if kind == 'i' else 'd'}", *values))
        count = len(elements) if kind == "t" else len(values)
        new += (struct.pack("<H", len(name)) + name.encode() + kind.encode() +
                struct.pack("<Q", count) + elements)
    assert not fields, f"no such fields: {fields}"
    head = b"PLVSTATE" + struct.pack("<IQ", 1, len(new)) + new
    return plenvask.Snapshot(head + struct.pack("<I", zlib.crc32(head)))


def test_another_blocks_state_is_refused_by_its_name_before_its_parameters_are_used():
    with plenvask.Block(running=True) as block:
        block.run(SIGNAL[:3, 0, 0])
        state = changed_state(block.snapshot(), block=("t", "other"),
                              params=("f", [1.0, 2.0, 3.0, 4.0, 5.0]))
    with pytest.raises(ValueError, match="^the snapshot: the state was saved with the block "
                       "other; this run has the block melquarvent$"):
        plenvask.Block.resume(state)


def test_steps_are_counted_up_to_the_last_and_no_further():
    x = SIGNAL[:, 0, 0]
    expected = plenvask.simulate(x, running=True)
    with plenvask.Block(running=True) as block:
        block.run(x[:3])
        state = changed_state(block.snapshot(), steps=("i", [LAST_STEP - 2]))
    with plenvask.Block.resume(state) as block:
        with pytest.raises(ValueError, match="^the simulation is at step 9223372036854775805: 3 "
                           "more steps would pass step 9223372036854775807, the last it counts$"):
            block.run(x[3:6])
        assert block.steps == LAST_STEP - 2
        assert_same_bits(block.run(x[3:5]).reshape(2), expected[3:5])
        assert block.steps == LAST_STEP and block.snapshot().steps == LAST_STEP
        with pytest.raises(ValueError, match="at step 9223372036854775807: 1 more step would"):
            block.step(x[5])


def test_work_vectors_of_one_name_are_each_shown():
    with plenvask.Block(running=True, dims=2) as block:
        block.run(np.array([[1.0, 2.0], [3.0, 5.0]]))
        state = block.snapshot()
    assert list(state.work) == ["Iteration", "StdVarData"]
    twice = changed_state(state, **{"work.1.name": ("t", "Iteration")})
    assert [(name, array.tolist()) for name, array in twice.work.items()] == [
        ("Iteration#0", [2]), ("Iteration#1", [4.0, 10.0, 7.0, 29.0])]
    assert "work Iteration#0, Iteration#1>" in repr(twice)


def make_device(path):
    # The system's null device, made here: only root may.
    try:
        os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
    except PermissionError:
        pytest.skip("cannot make a device node here")


# id -> (what makes the node in the scratch folder, the path saved to, the
# OSError's errno and its text)
UNWRITABLE = {
    "directory": (os.mkdir, "node", 21, "[Errno 21] Is a directory: '{}'"),
    "fifo": (os.mkfifo, "node", None, "[Errno None] it is a FIFO, not a regular file: '{}'"),
    "device": (make_device, "node", None,
               "[Errno None] it is a character device, not a regular file: '{}'"),
    "missing-folder": (None, "none/s", 2, "[Errno 2] No such file or directory: '{}'"),
}


@pytest.mark.parametrize("case", UNWRITABLE.values(), ids=UNWRITABLE.keys())
def test_save_refuses_what_is_not_a_regular_file_with_an_os_error(case, tmp_path):
    make, name, number, text = case
    if make is not None:
        make(tmp_path / "node")
    path = tmp_path / name
    before = sorted((p.name, p.lstat().st_mode) for p in tmp_path.iterdir())
    with plenvask.Block(running=True) as block:
        block.run(SIGNAL[:3, 0, 0])
        with pytest.raises(OSError) as caught:
            block.snapshot().save(path)
    assert (caught.value.errno, caught.value.filename) == (number, str(path))
    assert str(caught.value) == text.format(path)
    assert sorted((p.name, p.lstat().st_mode) for p in tmp_path.iterdir()) == before


def test_save_follows_a_symlink_to_the_file_it_names(tmp_path):
    (tmp_path / "sub").mkdir()
    (tmp_path / "sub" / "s").write_bytes(b"old")
    (tmp_path / "link").symlink_to("sub/s")
    with plenvask.Block(running=True) as block:
        block.run(SIGNAL[:3, 0, 0])
        state = block.snapshot()
    state.save(tmp_path / "link")
    assert os.readlink(tmp_path / "link") == "sub/s"
    assert (tmp_path / "sub" / "s").read_bytes() == state.to_bytes()
    assert sorted(p.name for p in (tmp_path / "sub").iterdir()) == ["s"]


def interrupted_run(block, x, after):
    """The steps block.run(x) made before a SIGINT sent after some seconds."""
    timer = threading.Timer(after, signal.raise_signal, (signal.SIGINT, ))
    with pytest.raises(KeyboardInterrupt):
        timer.start()
        block.run(x)
    timer.join()
    return block.steps


def test_ctrl_c_in_a_long_run_keeps_the_block_at_its_last_whole_step():
    # Some 0.2 s of steps in chunks of 2^19; the interrupt comes after 0.02 s,
    # or again where a busy machine let it come before the first chunk.
    x = np.random.default_rng(5).normal(3.0, 2.0, 3_000_000)
    expected = plenvask.simulate(x, running=True)
    for _ in range(3):
        with plenvask.Block(running=True) as block:
            made = interrupted_run(block, x, 0.02)
            if made == 0:
                continue
            assert made < len(x)
            assert block.snapshot().steps == made
            assert_same_bits(block.run(x[made:]).reshape(-1), expected[made:])
            return
    pytest.fail("the interrupt came before the steps three times")


def test_ctrl_c_while_a_warning_is_told_keeps_the_block_going():
    def interrupt(*arguments):
        signal.raise_signal(signal.SIGINT)

    x = np.arange(1.0, 1001.0)
    with plenvask.Block(block=WARNING_BLOCK, params=[10, 0, 0]) as block:
        with warnings.catch_warnings():
            warnings.simplefilter("always")
            warnings.showwarning = interrupt
            with pytest.raises(KeyboardInterrupt):
                block.run(x)
        assert block.steps == 1000
        assert_same_bits(block.run(x).reshape(-1), x)
        assert block.snapshot().steps == 2000

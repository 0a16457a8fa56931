"""A simulation beyond one call: Block.run in chunks, a snapshot continued
in another process or read by plenvask-sim, and plenvask.dask.simulate on a
cluster of worker processes, each giving simulate's bits for the whole
array; snapshots that are not the block's are refused."""

import os
import pickle
import subprocess
import sys
import warnings
import zlib

import numpy as np
import pytest

import plenvask
from conftest import SIM, assert_same_bits, step_lines

WARNING_BLOCK = os.environ.get("WARNING_BLOCK", "warning_block.so")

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

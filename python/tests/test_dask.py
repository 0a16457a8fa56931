"""plenvask.dask.simulate on a LocalCluster of two worker processes on the
loopback address, and on the process-pool scheduler (whose workers keep
nothing: every chunk's snapshot comes back to the scheduler and goes out
again): simulate's bits for the whole array, for chunkings that cut
through channels, steps and resets."""

import subprocess
import sys
import warnings

import numpy as np
import pytest

dask = pytest.importorskip("dask")
distributed = pytest.importorskip("dask.distributed")
import dask.array as da  # noqa: E402

import plenvask  # noqa: E402
import plenvask.dask  # noqa: E402
from conftest import assert_same_bits  # noqa: E402

RNG = np.random.default_rng(2026)
SIGNAL = RNG.normal(-1.0, 3.0, (90, 6, 4))
RESETS = (RNG.random(90) < 0.08).astype(np.uint8)
RESETS[30] = 1  # at the first step of a chunk of 30

# name: (x, simulate's keywords)
CASES = {
    "running var, a vector": (SIGNAL[:, :, 0], {"running": True}),
    "running std, a matrix, resets": (SIGNAL, {"running": True, "statistic": "std",
                                               "reset": RESETS}),
    "running var, frames": (SIGNAL, {"running": True, "frames": True}),
    "running var, complex": (SIGNAL[:, :, 0] + 1j * SIGNAL[:, :, 1], {"running": True}),
    "running var, single": (SIGNAL.astype(np.float32), {"running": True}),
    "var of each step's columns": (SIGNAL, {}),
    "var of frames": (SIGNAL[:, :, 0], {"frames": True}),
}

CHUNKINGS = {
    "steps only": (30, -1, -1),
    "steps and channels": (13, 4, 1),
    "single steps and elements": (1, 1, 1),
    "whole": (-1, -1, -1),
}


def chunked(x, chunks):
    return da.from_array(x, chunks=chunks[:x.ndim])


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                       # Every server on the loopback address: this
                                       # Dask's None still opens the dashboards on all.
                                       host="127.0.0.1", dashboard_address="127.0.0.1:0",
                                       worker_dashboard_address="127.0.0.1:0",
                                       memory_limit=None)
    connected = distributed.Client(cluster, timeout=60)
    try:
        connected.wait_for_workers(2, timeout=60)
        yield connected
    finally:
        connected.close()
        cluster.close()


@pytest.fixture(autouse=True)
def quiet():
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", plenvask.BlockWarning)
        yield


def expected_of(x, keywords):
    return plenvask.simulate(x, **keywords)


@pytest.mark.parametrize("chunks", CHUNKINGS.values(), ids=CHUNKINGS.keys())
@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_a_local_cluster_gives_simulates_bits(client, case, chunks):
    x, keywords = case
    keywords = dict(keywords)
    if "reset" in keywords:
        keywords["reset"] = da.from_array(keywords["reset"], chunks=17)
    result = plenvask.dask.simulate(chunked(x, chunks), **keywords)
    computed = client.compute(result).result(timeout=120)
    assert_same_bits(computed, expected_of(*case))


@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_workers_without_state_of_their_own(case):
    x, keywords = case
    result = plenvask.dask.simulate(chunked(x, (11, 3, 2)), **keywords)
    with dask.config.set(scheduler="processes", num_workers=2):
        computed = result.compute()
    assert_same_bits(computed, expected_of(x, keywords))


def test_the_result_is_lazy_with_chunks_kept_along_channels():
    x = chunked(SIGNAL, (30, 2, 2))
    result = plenvask.dask.simulate(x, running=True, frames=True)
    assert isinstance(result, da.Array)
    assert result.chunks == ((30, 30, 30), (6, ), (2, 2))


def test_dask_is_imported_with_plenvask_dask_only():
    script = "import sys, plenvask; assert 'dask' not in sys.modules, 'dask imported'"
    subprocess.run([sys.executable, "-c", script], check=True, timeout=60)


def test_x_must_be_a_dask_array():
    with pytest.raises(TypeError, match="x must be a dask.array.Array"):
        plenvask.dask.simulate(SIGNAL, running=True)


def warnings_of(run):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        run()
    return [(w.message.step, w.message.text) for w in caught
            if isinstance(w.message, plenvask.BlockWarning)]


# NaNs at the same step in two chunks of channels, the whole input's first
# in the later chunk (x(6,1) before x(1,2)), and more in later chunks of steps.
NANS = SIGNAL[:40].copy()
NANS[[9, 9, 30, 35], [5, 0, 2, 5], [0, 1, 3, 0]] = np.nan

# name: (x, simulate's keywords): runs whose set-up, steps or end warn
WARNING_CASES = {
    "accuracy of running std, more than three channels": (
        1e6 + RNG.normal(0, 0.01, (40, 6)), {"running": True, "statistic": "std"}),
    "accuracy of each step's columns of a matrix": (1e8 + RNG.normal(0, 1e-3, (30, 3, 4)), {}),
    "rows reduced, told at the end": (SIGNAL[:40, :, 0], {}),
    "one sample per step, told at the set-up": (SIGNAL[:40, 0, 0], {}),
    "the data input's first NaN, once": (NANS, {"running": True}),
}


@pytest.mark.parametrize("chunks", CHUNKINGS.values(), ids=CHUNKINGS.keys())
@pytest.mark.parametrize("case", WARNING_CASES.values(), ids=WARNING_CASES.keys())
def test_dask_warns_what_simulate_warns_once_in_its_order(case, chunks):
    x, keywords = case
    expected = warnings_of(lambda: plenvask.simulate(x, **keywords))
    assert expected, "each run of the table warns"
    with dask.config.set(scheduler="synchronous"):
        told = warnings_of(lambda: plenvask.dask.simulate(chunked(x, chunks),
                                                          **keywords).compute())
    assert told == expected


@pytest.mark.parametrize("chunks", CHUNKINGS.values(), ids=CHUNKINGS.keys())
def test_a_run_without_steps_tells_no_closing_note(chunks):
    x = SIGNAL[:0, :, 0]
    assert warnings_of(lambda: plenvask.simulate(x)) == []
    with dask.config.set(scheduler="synchronous"):
        assert warnings_of(lambda: plenvask.dask.simulate(chunked(x, chunks)).compute()) == []

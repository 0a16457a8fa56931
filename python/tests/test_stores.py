"""Signals not in memory: h5py and zarr datasets, memory maps, Dask arrays
and a DataArray of a file opened lazily, run in chunks of steps through one
block by simulate (whole, last=True, out=) and Block.run, each giving the
bits and the warnings of one run over the array in memory."""

import warnings

import h5py
import numpy as np
import pytest
import xarray as xr
import zarr

import plenvask
from plenvask import _chunked
from conftest import assert_same_bits
from test_chunked_runs import CASES, RESETS, SIGNAL


@pytest.fixture(autouse=True)
def small_chunks(monkeypatch):
    """Chunks of a few steps, so that every run crosses many of them."""
    monkeypatch.setattr(_chunked, "CHUNK_BYTES", 200)


def h5py_dataset(x, folder):
    file = h5py.File(folder / "x.h5", "w")
    return file.create_dataset("x", data=x, chunks=(7, ) + x.shape[1:])


def memory_map(x, folder):
    np.save(folder / "x.npy", x)
    return np.load(folder / "x.npy", mmap_mode="r")


def dask_array(x, folder):
    import dask.array as da

    return da.from_array(x, chunks=(11, ) + x.shape[1:])


def lazy_data_array(x, folder):
    dims = tuple(f"d{axis}" for axis in range(x.ndim))
    xr.Dataset({"v": (dims, x)}).to_zarr(folder / "x.zarr")
    return xr.open_dataset(folder / "x.zarr", engine="zarr", chunks=None)["v"]


STORES = {
    "h5py dataset": h5py_dataset,
    "zarr array": lambda x, folder: zarr.array(x, chunks=(9, ) + x.shape[1:]),
    "memory map": memory_map,
    "Dask array": dask_array,
    "DataArray of a file opened lazily": lazy_data_array,
}


def quiet(run):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", plenvask.BlockWarning)
        return run()


def values_of(y):
    return np.asarray(y.values if isinstance(y, xr.DataArray) else y)


@pytest.mark.parametrize("store", STORES.values(), ids=STORES.keys())
@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_simulate_over_a_store_gives_the_bits_of_the_array(case, store, tmp_path):
    x, keywords = case
    expected = quiet(lambda: plenvask.simulate(x, **keywords))
    y = quiet(lambda: plenvask.simulate(store(x, tmp_path), **keywords))
    assert_same_bits(values_of(y), np.asarray(expected))


MODES = {
    "last": lambda x, out: plenvask.simulate(x, running=True, reset=RESETS, last=True),
    "out, a NumPy array": lambda x, out: plenvask.simulate(x, running=True, reset=RESETS,
                                                           out=out),
    "out, an h5py dataset": lambda x, out: plenvask.simulate(x, running=True, reset=RESETS,
                                                             out=out.file["y"]),
    "Block.run": lambda x, out: plenvask.Block(running=True, reset_port=True,
                                               dims=(4, 3)).run(x, RESETS),
}


@pytest.mark.parametrize("mode", MODES, ids=MODES.keys())
@pytest.mark.parametrize("store", STORES.values(), ids=STORES.keys())
def test_each_way_out_of_a_store_gives_the_bits_of_the_array(store, mode, tmp_path):
    expected = plenvask.simulate(SIGNAL, running=True, reset=RESETS)
    with h5py.File(tmp_path / "y.h5", "w") as file:
        out = np.empty_like(expected) if mode == "out, a NumPy array" else \
            file.create_dataset("y", shape=expected.shape, dtype="f8")
        y = MODES[mode](store(SIGNAL, tmp_path), out)
        if mode.startswith("out"):
            assert y is out or y == file["y"]
            y = y[...]
        assert_same_bits(values_of(y), np.asarray(expected[-1] if mode == "last" else expected))


def test_the_reset_signal_may_be_a_store_too(tmp_path):
    with h5py.File(tmp_path / "r.h5", "w") as file:
        reset = file.create_dataset("r", data=RESETS)
        y = plenvask.simulate(h5py_dataset(SIGNAL, tmp_path), running=True, reset=reset)
    assert_same_bits(y, plenvask.simulate(SIGNAL, running=True, reset=RESETS))


def test_a_chunked_run_warns_at_the_steps_of_one_run(tmp_path):
    x = np.full((40, 2), 1e9)
    x[20:, 0] += 2.0**-22  # a change the block's one-pass sums lose
    with warnings.catch_warnings(record=True) as whole:
        warnings.simplefilter("always")
        plenvask.simulate(x, running=True)
    with warnings.catch_warnings(record=True) as chunked:
        warnings.simplefilter("always")
        plenvask.simulate(memory_map(x, tmp_path), running=True)
    assert whole and [str(w.message) for w in chunked] == [str(w.message) for w in whole]


REFUSED = {
    "last and out": (dict(last=True, out=np.empty(60)), TypeError,
                     "give last=True or out=, not both"),
    "out of another shape": (dict(out=np.empty(59)), ValueError,
                             "out must have the output's shape (60,); got (59,)"),
    "out of integers": (dict(out=np.empty(60, dtype=np.int32)), TypeError,
                        "out must hold values of type float64; got int32"),
    "no steps for last": (dict(last=True, x=np.empty(0)), ValueError,
                          "x holds no steps: there is no last step"),
}


@pytest.mark.parametrize("case", REFUSED.values(), ids=REFUSED.keys())
def test_last_and_out_refuse_what_does_not_fit(case):
    keywords, error, text = case
    x = keywords.pop("x", SIGNAL[:, 0, 0])
    with pytest.raises(error) as raised:
        plenvask.simulate(x, running=True, **keywords)
    assert str(raised.value) == text

"""Labelled data through every front end: the same table of named, time-
stamped inputs through plenvask-sim, simulate, Block.run, plot, plenvask-plot
and plenvask.dask, each output labelled as its input was, with the block's
exact bits; names that travel with a saved state; pandas and xarray refused
where they hold what the block cannot take."""

import dataclasses
import os
import re
import subprocess
import sys
import warnings

import numpy as np
import pandas as pd
import pytest
import xarray as xr

import plenvask
from conftest import PLOT, SIM, assert_same_bits

STAMPS = ["2024-03-01 10:00:00", "2024-03-01 11:00:00", "2024-03-02 10:00:00",
          "2024-03-02 11:00:00"]
COLUMNS = {"a": [1.0, 3.0, 5.0, 7.0], "b": [10.0, 10.0, 40.0, 40.0]}
# The running variances of a and b; the variance of each step's a and b.
RUNNING = {"a": [0.0, 2.0, 4.0, 6.666666666666667], "b": [0.0, 0.0, 300.0, 300.0]}
ROWS = [40.5, 24.5, 612.5, 544.5]


@dataclasses.dataclass(frozen=True)
class Labelled:
    names: tuple          # the input's columns, in order
    series: bool          # one column as a Series (else a DataFrame)
    stamped: bool         # indexed by STAMPS, named "when"
    running: bool
    expected: tuple       # the output's columns of values
    labels: tuple         # the output's column names; () for one value a step
    header: tuple         # plenvask-sim's CSV names of the output's columns

    def frame(self):
        index = pd.DatetimeIndex(STAMPS, name="when") if self.stamped else None
        frame = pd.DataFrame({name: COLUMNS[name] for name in self.names}, index=index)
        return frame[self.names[0]] if self.series else frame

    def data_array(self):
        steps = "when" if self.stamped else "step"
        coords = {"channel": list(self.names)}
        if self.stamped:
            coords["when"] = pd.DatetimeIndex(STAMPS)
        return xr.DataArray(np.array([COLUMNS[name] for name in self.names]).T,
                            dims=(steps, "channel"), coords=coords, attrs={"units": "V"})

    def values(self):
        return np.array(self.expected).T.reshape(4, -1) if self.labels else \
            np.array(self.expected[0])


TABLE = {
    "two columns, running, stamped": Labelled(("a", "b"), False, True, True,
                                              (RUNNING["a"], RUNNING["b"]), ("a", "b"),
                                              ("a", "b")),
    "two columns in another order": Labelled(("b", "a"), False, False, True,
                                             (RUNNING["b"], RUNNING["a"]), ("b", "a"),
                                             ("b", "a")),
    "each step's two values, stamped": Labelled(("a", "b"), False, True, False, (ROWS, ), (),
                                                ("y1", )),
    "one column as a Series, running": Labelled(("a", ), True, False, True, (RUNNING["a"], ),
                                                (), ("a", )),
}
IDS = list(TABLE)
CASES = list(TABLE.values())


def write_csv(path, case):
    lines = [",".join((("when", ) if case.stamped else ()) + case.names)]
    for step in range(4):
        stamp = (STAMPS[step], ) if case.stamped else ()
        lines.append(",".join(stamp + tuple(repr(COLUMNS[name][step]) for name in case.names)))
    path.write_text("\n".join(lines) + "\n")


def run_options(case):
    return ["--header"] + (["--time-column"] if case.stamped else []) + \
        (["--running", "1"] if case.running else [])


@pytest.mark.parametrize("case", CASES, ids=IDS)
def test_plenvask_sim_writes_the_names_and_stamps(case, tmp_path):
    write_csv(tmp_path / "in.csv", case)
    done = subprocess.run([SIM, "--input", "in.csv", "--output-format", "csv"] +
                          run_options(case), capture_output=True, text=True, cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    header, *rows = [line.split(",") for line in done.stdout.splitlines()]
    assert header == ["step", "when" if case.stamped else "time"] + list(case.header)
    if case.stamped:
        assert [row[1] for row in rows] == STAMPS
    assert [[float(v) for v in row[2:]] for row in rows] == [list(r) for r in zip(*case.expected)]


def assert_labelled_like(y, case, x):
    """y: the output of x, a Series or DataFrame with x's index and the case's
    labels and values."""
    pd.testing.assert_index_equal(y.index, x.index)
    if case.labels:
        assert isinstance(y, pd.DataFrame) and list(y.columns) == list(case.labels)
    else:
        assert isinstance(y, pd.Series)
        assert y.name == (case.names[0] if case.series else "var")
    assert y.to_numpy().tolist() == case.values().tolist()
    assert y.attrs == {"statistic": "var", "running": int(case.running), "frames": 0}


@pytest.mark.parametrize("case", CASES, ids=IDS)
def test_simulate_labels_its_output_as_its_input(case):
    x = case.frame()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", plenvask.BlockWarning)
        y = plenvask.simulate(x, running=case.running)
        plain = plenvask.simulate(x.to_numpy(), running=case.running)
        last = plenvask.simulate(x, running=case.running, last=True)
    assert_labelled_like(y, case, x)
    assert_same_bits(y.to_numpy(), np.asarray(plain))
    if case.labels:
        pd.testing.assert_series_equal(last, y.iloc[-1])
    else:
        assert last == y.iloc[-1]


@pytest.mark.parametrize("case", CASES, ids=IDS)
def test_block_run_takes_later_columns_by_their_names(case):
    x = case.frame()
    later = x.iloc[2:] if case.series else x.iloc[2:, ::-1]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", plenvask.BlockWarning)
        with plenvask.Block(running=case.running, dims=len(case.names)) as block:
            first = block.run(x.iloc[:2])
            snapshot = block.snapshot()
            rest = block.run(later)
    assert snapshot.columns == case.names
    assert snapshot.time_column == ("when" if case.stamped else None)
    assert_labelled_like(pd.concat([first, rest]), case, x)


def legend_texts(axes):
    legend = axes.get_legend()
    return [] if legend is None else [text.get_text() for text in legend.get_texts()]


@pytest.mark.parametrize("case", CASES, ids=IDS)
def test_plot_names_the_channels_and_draws_against_the_stamps(case):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", plenvask.BlockWarning)
        top, bottom = plenvask.plot(case.frame(), running=case.running).axes
    named = list(case.names) if len(case.names) > 1 else []
    assert legend_texts(top) == named
    assert legend_texts(bottom) == list(case.labels if len(case.labels) > 1 else [])
    assert bottom.get_xlabel() == ("when" if case.stamped else "step")
    drawn = top.lines[0].get_xdata()
    if case.stamped:
        assert list(drawn) == list(pd.DatetimeIndex(STAMPS).to_numpy())
    else:
        assert list(drawn) == [1.0, 2.0, 3.0, 4.0]


@pytest.mark.parametrize("case", CASES, ids=IDS)
def test_plenvask_plot_names_the_channels_and_the_time_axis(case, tmp_path):
    write_csv(tmp_path / "in.csv", case)
    # SVG text as text, not paths, so that the labels can be read back.
    (tmp_path / "matplotlibrc").write_text("svg.fonttype: none\n")
    done = subprocess.run([PLOT, "--input", "in.csv", "--output", "a.svg"] + run_options(case),
                          capture_output=True, text=True, cwd=tmp_path,
                          env={**os.environ, "MATPLOTLIBRC": str(tmp_path / "matplotlibrc")})
    assert done.returncode == 0, done.stderr
    shown = set(re.findall(r"<text[^>]*>([^<]*)</text>", (tmp_path / "a.svg").read_text()))
    assert "when" in shown if case.stamped else "step" in shown
    if len(case.names) > 1:
        assert set(case.names) <= shown and not {"x1", "x2"} & shown


@pytest.mark.parametrize("case", CASES, ids=IDS)
def test_dask_gives_a_lazy_data_array_labelled_as_simulate_labels_it(case):
    import dask.array as da

    import plenvask.dask

    x = case.data_array()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", plenvask.BlockWarning)
        lazy = plenvask.dask.simulate(x.chunk({x.dims[0]: 3, "channel": 1}), running=case.running)
        whole = plenvask.simulate(x, running=case.running)
        computed = lazy.compute()
    assert isinstance(lazy.data, da.Array)
    xr.testing.assert_identical(computed, whole)
    assert whole.values.tolist() == case.values().tolist()
    assert whole.attrs == {"units": "V", "statistic": "var", "running": int(case.running),
                           "frames": 0}
    if case.labels:
        assert whole.dims == x.dims and list(whole.channel.values) == list(case.labels)
    else:
        assert whole.dims == x.dims[:1]


def test_a_data_array_keeps_the_coordinates_of_the_dimensions_it_keeps():
    step = np.array([[1.0, 2.0], [3.0, 6.0], [5.0, 10.0]])
    x = xr.DataArray([step, 2 * step], dims=("t", "row", "col"),
                     coords={"t": [0.5, 1.5], "row": [1, 2, 3], "col": ["p", "q"], "site": "x"},
                     name="v")
    y = plenvask.simulate(x)  # each step's columns reduced: (S, 1, C)
    assert y.dims == ("t", "row", "col") and y.shape == (2, 1, 2)
    assert set(y.coords) == {"t", "col", "site"} and y.name == "v"
    assert y.values[:, 0, :].tolist() == [[4.0, 16.0], [16.0, 64.0]]
    last = plenvask.simulate(x, running=True, last=True)
    xr.testing.assert_identical(last, plenvask.simulate(x, running=True).isel(t=-1))


REFUSED = {
    "a text column": (lambda: pd.DataFrame({"a": [1.0, 2.0], "label": ["p", "q"]}), TypeError,
                      "x: column 'label' holds object values; the block takes numeric columns only"),
    "a column of dates": (lambda: pd.DataFrame({"a": [1.0, 2.0],
                                                "day": pd.to_datetime(["2024-01-01"] * 2)}),
                          TypeError, "x: column 'day' holds datetime64[ns] values"),
    "a Series of text": (lambda: pd.Series(["p", "q"]), TypeError, "x holds object values"),
    "a Dataset": (lambda: xr.Dataset({"v": ("t", [1.0, 2.0])}), TypeError,
                  "x must be a DataArray, not a Dataset: take one of its variables (x['name'])"),
}


@pytest.mark.parametrize("case", REFUSED.values(), ids=REFUSED.keys())
def test_what_the_block_cannot_take_is_refused_by_name(case):
    make, error, text = case
    with pytest.raises(error) as raised:
        plenvask.simulate(make(), running=True)
    assert str(raised.value).startswith(text)


def test_a_block_refuses_columns_without_its_names_naming_both_lists():
    ab, ac = pd.DataFrame({"a": [1.0], "b": [2.0]}), pd.DataFrame({"a": [1.0], "c": [2.0]})
    with plenvask.Block(running=True, dims=2) as block:
        block.run(ab)
        with pytest.raises(ValueError) as raised:
            block.run(ac)
        snapshot = block.snapshot()
    assert str(raised.value) == ("x: the block's earlier steps had the columns 'a' and 'b'; this "
                                 "run's input has the columns 'a' and 'c'")
    with plenvask.Block.resume(snapshot) as block, pytest.raises(ValueError) as raised:
        block.run(ac)
    assert str(raised.value).startswith("x: the snapshot was saved with the columns 'a' and 'b'")


def test_names_travel_between_plenvask_sim_and_python_with_the_state(tmp_path):
    """plenvask-sim's state continued in Python, and Python's in plenvask-sim,
    the columns matched by name both ways; what one run over all gives."""
    frame = pd.DataFrame(COLUMNS)
    (tmp_path / "day1.csv").write_text("a,b\n1,10\n3,10\n")
    subprocess.run([SIM, "--input", "day1.csv", "--header", "--running", "1", "--save-state",
                    "cli.state"], cwd=tmp_path, check=True, capture_output=True)
    with plenvask.Block.resume(plenvask.Snapshot.load(tmp_path / "cli.state")) as block:
        rest = block.run(frame.iloc[2:, ::-1])
    assert list(rest.columns) == ["a", "b"]
    assert rest.to_numpy().tolist() == [[4.0, 300.0], [6.666666666666667, 300.0]]

    with plenvask.Block(running=True, dims=2) as block:
        block.run(frame.iloc[:2])
        block.snapshot().save(tmp_path / "py.state")
    (tmp_path / "day2.csv").write_text("b,a\n40,5\n40,7\n")
    done = subprocess.run([SIM, "--input", "day2.csv", "--header", "--resume", "py.state",
                           "--output-format", "csv"], cwd=tmp_path, capture_output=True,
                          text=True, check=True)
    assert done.stdout == "step,time,a,b\n3,2,4,300\n4,3,6.666666666666667,300\n"


def test_a_version_1_state_goes_by_the_columns_places():
    state = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "sim", "data",
                         "version1-columns-a-b.state")
    snapshot = plenvask.Snapshot.load(state)
    assert snapshot.columns == () and snapshot.time_column is None
    with plenvask.Block.resume(snapshot) as block:
        rest = block.run(pd.DataFrame({"b": [300.0, 400.0], "a": [3.0, 4.0]}))
        # The block takes the names of its first labelled input.
        assert block.snapshot().columns == ("b", "a")
    assert rest.to_numpy().tolist() == [[29701.0, 9703.0],
                                        [42150.916666666664, 8820.916666666666]]


def test_a_nullable_column_passes_its_missing_values_as_nan():
    x = pd.DataFrame({"a": pd.array([1.0, None, 3.0], dtype="Float64"), "b": [1.0, 2.0, 3.0]})
    y = plenvask.simulate(x, running=True)
    assert np.isnan(y["a"].iloc[1:]).all() and y["b"].tolist() == [0.0, 0.5, 1.0]


def test_the_package_imports_pandas_xarray_h5py_and_zarr_only_when_given_them():
    code = ("import sys, plenvask, numpy; plenvask.simulate(numpy.ones(3), running=True); "
            "print(sorted({'pandas', 'xarray', 'h5py', 'zarr', 'dask'} & set(sys.modules)))")
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          check=True)
    assert done.stdout == "[]\n"

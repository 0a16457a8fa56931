"""Labelled signals: pandas' Series and DataFrame and xarray's DataArray as
the block's input, and its output labelled as they were (index, columns,
dims, coordinates, attributes). pandas and xarray are imported only when one
of their objects is given."""

import numpy as np

from . import _plenvask
from ._result import settings_attrs

# What a block that learned its columns' names at an earlier run says when
# an input lacks one (the names' lists follow).
EARLIER_STEPS = "the block's earlier steps had"


def _package(x):
    return type(x).__module__.partition(".")[0]


def labelled(x, what="x"):
    """(values, labels): a pandas or xarray object's values (a NumPy array,
    or for data not in memory an array-like read by steps) and its Labels;
    any other x as it is, and None."""
    package = _package(x)
    if package == "pandas":
        import pandas

        if isinstance(x, (pandas.Series, pandas.DataFrame)):
            labels = PandasLabels(x, what)
            return labels.values(), labels
    elif package == "xarray":
        import xarray

        if isinstance(x, xarray.DataArray):
            labels = XarrayLabels(x, what)
            return labels.values(), labels
        if isinstance(x, xarray.Dataset):
            raise TypeError(f"{what} must be a DataArray, not a Dataset: take one of its "
                            f"variables ({what}['name'])")
    return x, None


def fitted(values, step_shape):
    """values (S, ...) in the shape its labels take: the input's step shape
    where it has it (trailing axes of 1 beyond the input's dropped), else
    (S,) for one element a step."""
    shape = tuple(values.shape)
    while len(shape) > len(step_shape) + 1 and shape[-1] == 1:
        shape = shape[:-1]
    if shape[1:] != tuple(step_shape) and int(np.prod(shape[1:], dtype=np.int64)) == 1:
        shape = shape[:1]
    return values.reshape(shape) if shape != tuple(values.shape) else values


def _datetimes(values):
    """values as datetime64 times, or None when they are not times."""
    values = np.asarray(values)
    return values if values.dtype.kind == "M" else None


class Labels:
    """How a labelled input named its steps and channels, to label the block's
    output alike. names: the channels' names as the host keeps them (text;
    empty when the columns go by their places); stamps: the name of what
    stamps the steps (an index's, a dimension's; empty for none); times:
    each step's time (datetime64) for a figure, or None."""

    names = ()
    stamps = ""
    times = None

    def values(self):
        raise NotImplementedError

    def picked(self, places):
        """The labels of the input's columns at places, in their order (whose
        values() are those columns')."""
        raise NotImplementedError

    def output(self, values, settings, steps=slice(None)):
        """The block's output for the input's steps (values (S,) + ...),
        labelled; settings (a RunSettings) go to its attributes."""
        raise NotImplementedError

    def last(self, values, settings):
        """The last step's output (values (1,) + ...), labelled as the last
        row of output's."""
        raise NotImplementedError

    def named_for(self, saved, lead):
        """(values, labels) of the columns named saved, in its order; lead
        begins the ValueError naming both lists when one is missing."""
        if not saved or not self.names or list(saved) == list(self.names):
            return self.values(), self
        labels = self.picked(_plenvask.columns_by_name(list(saved), list(self.names), lead))
        return labels.values(), labels


def _numeric(dtype, pandas):
    types = pandas.api.types
    return (types.is_numeric_dtype(dtype) or types.is_bool_dtype(dtype)) and \
        not types.is_timedelta64_dtype(dtype)


class PandasLabels(Labels):
    """A Series (one channel) or a DataFrame (a column a channel), its index
    the steps."""

    def __init__(self, x, what):
        import pandas

        self._pandas, self._x, self._what = pandas, x, what
        self._frame = isinstance(x, pandas.DataFrame)
        dtypes = x.dtypes.items() if self._frame else [(x.name, x.dtype)]
        for name, dtype in dtypes:
            if _numeric(dtype, pandas):
                continue
            if self._frame:
                raise TypeError(f"{what}: column {name!r} holds {dtype} values; the block takes "
                                "numeric columns only (select them, e.g. with "
                                f"{what}.select_dtypes('number'))")
            raise TypeError(f"{what} holds {dtype} values; the block takes numbers only")
        if self._frame:
            columns = x.columns
            self.names = () if isinstance(columns, pandas.RangeIndex) else \
                tuple(str(name) for name in columns)
        else:
            self.names = () if x.name is None else (str(x.name), )
        index = x.index
        self.stamps = "" if index.name is None else str(index.name)
        if isinstance(index, pandas.DatetimeIndex):
            self.times = (index.tz_convert(None) if index.tz is not None else index).to_numpy()

    def values(self):
        x = self._x
        dtypes = x.dtypes if self._frame else [x.dtype]
        # pandas' own nullable types hold a missing value as NA: it goes as NaN.
        if any(isinstance(dtype, self._pandas.api.extensions.ExtensionDtype) for dtype in dtypes):
            return x.to_numpy(dtype=np.float64, na_value=np.nan)
        return x.to_numpy()

    def picked(self, places):
        x = self._x.iloc[:, list(places)] if self._frame else self._x
        return PandasLabels(x, self._what)

    def output(self, values, settings, steps=slice(None)):
        pandas, x = self._pandas, self._x
        values = fitted(values, x.shape[1:])
        index = x.index[steps]
        if values.ndim == 1:
            name = x.name if not self._frame else settings.statistic
            result = pandas.Series(values, index=index, name=name)
        elif values.ndim == 2:
            same = self._frame and values.shape[1] == x.shape[1]
            result = pandas.DataFrame(values, index=index, columns=x.columns if same else None)
        else:
            return values
        result.attrs = {**x.attrs, **settings_attrs(settings)}
        return result

    def last(self, values, settings):
        return self.output(values, settings, slice(-1, None)).iloc[-1]


class XarrayLabels(Labels):
    """A DataArray whose first dimension is the steps."""

    def __init__(self, x, what):
        if x.ndim < 1:
            raise ValueError(f"{what} must have the steps along its first dimension; got a "
                             "DataArray of no dimension")
        self._x, self._what = x, what
        steps, channels = x.dims[0], x.dims[1] if x.ndim == 2 else None
        if channels is not None and channels in x.indexes:
            self.names = tuple(str(name) for name in x.indexes[channels])
        elif x.ndim == 1 and x.name is not None:
            self.names = (str(x.name), )
        if steps in x.coords:
            self.stamps = str(steps)
            self.times = _datetimes(x.coords[steps].values)

    def values(self):
        x = self._x
        if x.chunks is not None:  # a Dask array: read by steps
            return x.data
        if getattr(x.variable, "_in_memory", True):
            return x.values
        return LazySteps(x)

    def picked(self, places):
        x = self._x
        return XarrayLabels(x.isel({x.dims[1]: list(places)}) if x.ndim == 2 else x, self._what)

    def output(self, values, settings, steps=slice(None)):
        import xarray

        x = self._x.isel({self._x.dims[0]: steps})
        values = fitted(values, x.shape[1:])
        dims = tuple(x.dims[:values.ndim]) + tuple(f"dim_{axis}"
                                                   for axis in range(x.ndim, values.ndim))
        sizes = dict(zip(dims, values.shape))
        coords = {name: coord for name, coord in x.coords.items()
                  if all(sizes.get(dim) == x.sizes[dim] for dim in coord.dims)}
        result = xarray.DataArray(values, dims=dims, coords=coords,
                                  attrs={**x.attrs, **settings_attrs(settings)})
        result.name = x.name  # not a Dask array's own name, which xarray takes for none
        return result

    def last(self, values, settings):
        return self.output(values, settings, slice(-1, None)).isel({self._x.dims[0]: -1})


class LazySteps:
    """A DataArray whose values are not in memory (a file opened lazily), read
    only where it is indexed."""

    def __init__(self, x):
        self._x = x
        self.shape, self.dtype, self.ndim = x.shape, x.dtype, x.ndim

    def __len__(self):
        return self.shape[0]

    def __getitem__(self, key):
        return self._x[key].values

"""Snapshot: a simulation's state at a step, in the state file's format."""

import os

from . import _plenvask
from ._types import numpy_type_of_id, TYPE_IDS


def _type_name(type_id):
    for name, number in TYPE_IDS.items():
        if number == type_id:
            return name
    return str(type_id)


class Snapshot:
    """A simulation's state after a step: the block, its settings, the step
    count and the contents of every work vector the block declared.

    Block.snapshot() makes one; Block.resume(snapshot) continues it. A
    snapshot pickles, and save(path) writes it as the state file that
    plenvask-sim --save-state writes and --resume reads (load reads one).
    Its contents are checked whole when it is made: a cut, corrupted or
    foreign file is a ValueError.
    """

    __slots__ = ("_bytes", "_fields")

    def __init__(self, state):
        """state: the bytes of a state file."""
        if not isinstance(state, (bytes, bytearray, memoryview)):
            raise TypeError(f"a Snapshot is made from a state file's bytes; got {type(state)}")
        self._bytes = bytes(state)
        self._fields = _plenvask.decode_state(self._bytes, "snapshot")

    @classmethod
    def load(cls, path):
        """The snapshot in a state file (plenvask-sim --save-state writes one)."""
        name = os.fspath(path)
        with open(name, "rb") as file:
            data = file.read()
        snapshot = cls.__new__(cls)
        snapshot._bytes = data
        snapshot._fields = _plenvask.decode_state(data, name)
        return snapshot

    def save(self, path):
        """Writes the snapshot as a state file, whole or not at all: through a
        temporary file beside it, renamed over it. A symlink is followed to the
        file it names; a path that names a directory, a FIFO, a device or a
        socket is refused and left as it is. OSError, its filename the path,
        when the file cannot be written."""
        _plenvask.write_state_file(os.fspath(path), self._bytes)

    def to_bytes(self):
        """The state file's bytes."""
        return self._bytes

    def __reduce__(self):
        return (Snapshot, (self._bytes, ))

    def __eq__(self, other):
        return isinstance(other, Snapshot) and other._bytes == self._bytes

    def __hash__(self):
        return hash(self._bytes)

    @property
    def block(self):
        """The name the block was loaded under ("melquarvent")."""
        return self._fields["block"]

    @property
    def version(self):
        """The version the block stamped in its record."""
        return self._fields["record_version"]

    @property
    def params(self):
        """The block's dialog parameters, in order."""
        return tuple(self._fields["params"])

    @property
    def dims(self):
        """The data input's dimensions: (width,) or (rows, columns)."""
        return tuple(self._fields["dims"])

    @property
    def frames(self):
        return self._fields["frames"]

    @property
    def complex(self):
        return self._fields["complex"]

    @property
    def single(self):
        """Whether the data ports are single precision."""
        return self._fields["data_type"] == TYPE_IDS["single"]

    @property
    def has_reset(self):
        return self._fields["has_reset"]

    @property
    def reset_type(self):
        """The reset input's type name ("double", "int8", ...)."""
        return _type_name(self._fields["reset_type"])

    @property
    def output_shape(self):
        return tuple(self._fields["output_dims"])

    @property
    def output_type(self):
        return numpy_type_of_id(self._fields["output_type"])

    @property
    def sample_time(self):
        return self._fields["sample_time"]

    @property
    def offset(self):
        return self._fields["offset"]

    @property
    def accuracy_check(self):
        """Whether the host's accuracy check ran (its state is kept)."""
        return self._fields["accuracy_check"]

    @property
    def steps(self):
        """The steps made: the next step is steps + 1."""
        return self._fields["steps"]

    @property
    def columns(self):
        """The names of the input's columns, which a continued run takes its
        columns by; () where they went by their places."""
        return tuple(self._fields["columns"])

    @property
    def time_column(self):
        """The name of what stamped the steps (a time column, an index), or
        None."""
        return self._fields["time_column"] or None

    @property
    def work(self):
        """Each work vector's contents by its name, as a NumPy array of its type,
        in the order the block declared them. Vectors that share a name are
        each keyed by the name and their place in that order, "NAME#K" (K
        from 0)."""
        return {key: array.copy() for key, array in self._work_items()}

    def _work_items(self):
        vectors = self._fields["work"]
        names = [name for name, _ in vectors]
        return [(name if names.count(name) == 1 else f"{name}#{place}", array)
                for place, (name, array) in enumerate(vectors)]

    def __repr__(self):
        work = ", ".join(key for key, _ in self._work_items())
        return (f"<Snapshot of {self.block} after step {self.steps}: params {self.params}, "
                f"dims {self.dims}, work {work or 'none'}>")

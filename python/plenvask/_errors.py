"""The block's refusals and warnings as Python exceptions and warnings."""

import contextlib
import contextvars
import os
import sys
import warnings

_PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))


class BlockError(ValueError):
    """The block refused its parameters or input, or raised an error.

    ``str(error)`` is the block's own text, exactly; ``step`` is the step
    (counted from 1) the error came at, or None before the first step;
    ``parameter`` is the place (counted from 1) of the dialog parameter it
    refused, or None.
    """

    def __init__(self, text, step=None, parameter=None):
        super().__init__(text)
        self.text = text
        self.step = step
        self.parameter = parameter


BlockError.__module__ = "plenvask"


class BlockWarning(UserWarning):
    """A warning the block gave, e.g. when its running counter restarted, or
    one of the host's checks of its set-up and output.

    ``text`` is the block's own text and ``step`` the step (counted from 1)
    it came at, or None outside the steps; ``str(warning)`` is
    ``"step K: TEXT"``, or the text alone outside the steps.
    """

    def __init__(self, text, step=None):
        super().__init__(text if step is None else f"step {step}: {text}")
        self.text = text
        self.step = step


BlockWarning.__module__ = "plenvask"


# Where this thread's block warnings go instead of being issued: a list
# of (step, text) while collected_warnings holds one.
_COLLECTED = contextvars.ContextVar("plenvask_collected_warnings", default=None)


@contextlib.contextmanager
def collected_warnings():
    """Within it, the block warnings of this thread are kept, as (step,
    text) in the list it gives, and not issued."""
    kept = []
    token = _COLLECTED.set(kept)
    try:
        yield kept
    finally:
        _COLLECTED.reset(token)


def warn_block(step, text):
    """Issues one block warning, attributed to the caller of the package's
    function (simulate, Block.run, plot, ...) that ran the block: the first
    frame outside the package."""
    kept = _COLLECTED.get()
    if kept is not None:
        kept.append((step, text))
        return
    level, frame = 2, sys._getframe(1)
    while frame is not None and (os.path.dirname(os.path.abspath(frame.f_code.co_filename))
                                 == _PACKAGE_DIR):
        level, frame = level + 1, frame.f_back
    warnings.warn(BlockWarning(text, step), stacklevel=level)

"""plenvask-plot's own options: the figure's file, title and size. The
signal, block and parameter options are plenvask-sim's, from the host's
shared rows."""

PROGRAM = "plenvask-plot"
FIGURE_FORMATS = (".png", ".svg", ".pdf")

# (name, value name, help) of each of the figure's options.
OWN_ROWS = [
    ("--output", "FILE", "the figure to write: .png, .svg or .pdf (required)"),
    ("--title", "TEXT", "the figure's title"),
    ("--size", "W,H", "the figure's size in pixels at 100 dots per inch (default 800,500)"),
]

# A title longer than this is cut with an ellipsis.
_TITLE_LIMIT = 200


class UsageError(Exception):
    """Options that are malformed or do not fit together."""


def _size(text):
    parts = text.split(",")
    if len(parts) != 2 or not all(part.isdigit() and 0 < int(part) <= 10000 for part in parts):
        raise UsageError(f"--size: expected W,H in pixels from 1 to 10000, found '{text}'")
    return int(parts[0]), int(parts[1])


def figure_options(values):
    """The figure's options, checked: its file, title and size in pixels."""
    output = values.get("--output")
    if output is None:
        raise UsageError("--output FILE is required")
    if not output.lower().endswith(FIGURE_FORMATS):
        raise UsageError(f"--output: the file name must end in {', '.join(FIGURE_FORMATS)}")
    title = values.get("--title")
    if title is not None and len(title) > _TITLE_LIMIT:
        title = title[:_TITLE_LIMIT - 1] + "\N{HORIZONTAL ELLIPSIS}"
    return output, title, _size(values.get("--size", "800,500"))

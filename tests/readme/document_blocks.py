"""The fenced blocks of the project's documents: the README and the pages of
docs/, each block with its info string (`console`, `python`, `pycon`, ...),
its document and the line its text starts on."""

import dataclasses
import os
import pathlib

FENCE = "```"
SOURCE_DIR = pathlib.Path(os.environ["README_SOURCE_DIR"])


@dataclasses.dataclass
class Block:
    kind: str
    document: str  # its path from the source folder
    start: int  # the line its first line of text is on
    lines: list

    @property
    def name(self):
        return f"{self.document}:{self.start}"


def documents():
    return [SOURCE_DIR / "README.md"] + sorted((SOURCE_DIR / "docs").glob("*.md"))


def blocks_of(path):
    found, current = [], None
    document = str(path.relative_to(SOURCE_DIR))
    for number, line in enumerate(path.read_text().splitlines(), start=1):
        stripped = line.strip()
        if current is None and stripped.startswith(FENCE):
            current = Block(stripped[len(FENCE):].strip(), document, number + 1, [])
        elif current is not None and stripped == FENCE:
            found.append(current)
            current = None
        elif current is not None:
            current.lines.append(line)
    return found


def blocks(kind):
    """Every block of the given kind, in every document."""
    return [block for path in documents() for block in blocks_of(path) if block.kind == kind]


def installed_environment():
    """A user's environment of the installed tree: its programs first on
    the PATH, and its Python package, where the build has one, on the
    PYTHONPATH."""
    tree = pathlib.Path(os.environ["README_INSTALLED_TREE"])
    packages = [str(path) for path in sorted(tree.glob("lib/python3*/site-packages"))]
    return dict(os.environ, PATH=f"{tree / 'bin'}{os.pathsep}{os.environ['PATH']}",
                PYTHONPATH=os.pathsep.join(packages), PYTHONDONTWRITEBYTECODE="1")

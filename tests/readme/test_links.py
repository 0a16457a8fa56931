"""Every link of the README and of docs/ to a page of the project reaches
it, and its #anchor one of that page's headings (as the anchors of a
rendered Markdown page are made from them)."""

import re

import pytest

from document_blocks import SOURCE_DIR, documents

LINK = re.compile(r"\]\(([^)\s]+)\)")


def anchor_of(heading):
    """A heading's anchor: lower case, without punctuation, blanks as '-'."""
    return re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")


def prose_of(path):
    """The document's lines outside fenced blocks."""
    lines, fenced = [], False
    for line in path.read_text().splitlines():
        if line.strip().startswith("```"):
            fenced = not fenced
        elif not fenced:
            lines.append(line)
    return lines


def anchors(path):
    return {anchor_of(line.lstrip("#")) for line in prose_of(path) if line.startswith("#")}


@pytest.mark.parametrize("path", documents(), ids=lambda path: str(path.relative_to(SOURCE_DIR)))
def test_links_reach_their_pages_and_headings(path):
    broken = []
    for target in LINK.findall("\n".join(prose_of(path))):
        if re.match(r"[a-z]+:", target):
            continue
        page, _, anchor = target.partition("#")
        linked = (path.parent / page).resolve() if page else path
        if not linked.exists():
            broken.append(f"{target}: no such file")
        elif anchor and linked.suffix == ".md" and anchor not in anchors(linked):
            broken.append(f"{target}: no heading with this anchor")
    assert not broken, f"{path.relative_to(SOURCE_DIR)}: " + "; ".join(broken)


def test_every_reference_page_links_back_to_the_readme():
    """The pages the README lists as its reference (before its pages for
    developers) link back to it."""
    readme = (SOURCE_DIR / "README.md").read_text()
    listed = readme[readme.index("## Where to read on"):readme.index("For developers")]
    pages = {link.partition("#")[0] for link in LINK.findall(listed)}
    assert len(pages) >= 8, pages
    for page in sorted(pages):
        assert "](../README.md" in (SOURCE_DIR / page).read_text(), f"{page}: no link to the README"

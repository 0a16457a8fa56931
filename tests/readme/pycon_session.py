"""Runs an interactive Python session written down in a document (the text
of `pycon` blocks, in the file given) and compares what each line prints
with what the document shows, as doctest does; a warning is shown where the
interpreter shows it, on the terminal between the results, as
`<stdin>:1: Category: text`. `...` in a shown result stands for any text.
Exits 1 when a line gives other output.

Usage: pycon_session.py FILE [DOCUMENT]"""

import doctest
import sys
import warnings


def show_warning(message, category, filename, lineno, file=None, line=None):
    sys.stdout.write(f"<stdin>:1: {category.__name__}: {message}\n")


def main(path, document):
    warnings.showwarning = show_warning
    text = open(path).read()
    session = doctest.DocTestParser().get_doctest(text, {"__name__": "__main__"}, document,
                                                  document, 0)
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    runner.run(session)
    return 1 if runner.failures else 0


if __name__ == "__main__":
    # The file, and the document its lines come from (for the messages).
    sys.exit(main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else sys.argv[1]))

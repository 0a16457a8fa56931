"""Where this interpreter looks for packages under an install prefix.

site_for_prefix.py PREFIX [DIR]

Prints three lines: the site directory relative to PREFIX (DIR when given,
else the site directory the interpreter searches that lies nearest below
PREFIX, its user site for the user's base, else the directory its scheme
for another prefix names); "searched" when the interpreter looks there without being
told, else "not searched"; and that directory, quoted for a shell."""

import os
import shlex
import site
import sys
import sysconfig


def searched_directories():
    """The site directories this interpreter searches, the user's first."""
    directories = [site.getusersitepackages()] if site.ENABLE_USER_SITE else []
    return directories + site.getsitepackages()


def relative_under(directory, prefix):
    """directory relative to prefix, or None when it lies elsewhere."""
    relative = os.path.relpath(os.path.realpath(directory), os.path.realpath(prefix))
    if relative == os.curdir or relative.split(os.sep)[0] == os.pardir:
        return None
    return relative


def main():
    prefix = os.path.abspath(sys.argv[1])
    searched = [relative_under(d, prefix) for d in searched_directories()]
    searched = [d for d in searched if d is not None]
    if len(sys.argv) > 2:
        chosen = os.path.normpath(sys.argv[2])
    elif searched:
        # /usr holds /usr/local's directory too; the nearest is /usr's own.
        chosen = min(searched, key=lambda d: len(d.split(os.sep)))
    else:
        scheme = sysconfig.get_path("purelib", "posix_prefix",
                                    vars={"base": prefix, "platbase": prefix})
        chosen = os.path.relpath(scheme, prefix)
    print(chosen)
    print("searched" if chosen in searched else "not searched")
    print(shlex.quote(os.path.join(prefix, chosen)))


if __name__ == "__main__":
    main()

"""Installing the python component gives a package that works on
its own: the module, the block and the platform libraries in one directory,
and plenvask-plot on it."""

import glob
import os
import subprocess
import sys

import pytest

CHECK = """
import plenvask, plenvask._session as s
print(plenvask.simulate([1.0, 2.0, 3.0, 4.0], running=True).tolist(), s.default_block())
"""


@pytest.fixture(scope="module")
def installed(tmp_path_factory):
    prefix = tmp_path_factory.mktemp("prefix")
    # As cmake --install does, with the list of files installed kept apart
    # from the build tree's, which lists what the user installed.
    manifest = tmp_path_factory.mktemp("manifest")
    subprocess.run([os.environ["CMAKE_COMMAND"], f"-DBUILD_DIR={os.environ['PLENVASK_BUILD_DIR']}",
                    f"-DPREFIX={prefix}", f"-DMANIFEST_DIR={manifest}", "-DCOMPONENT=python",
                    "-P", os.environ["PLENVASK_INSTALL_APART"]], check=True, capture_output=True)
    packages = glob.glob(str(prefix / "lib" / "python*" / "*-packages" / "plenvask"))
    assert len(packages) == 1
    environment = {"PATH": os.environ.get("PATH", ""), "MPLBACKEND": "Agg",
                   "PYTHONPATH": os.path.dirname(packages[0]), "PYTHONDONTWRITEBYTECODE": "1"}
    return prefix, packages[0], environment


def test_installed_package_runs_its_own_block(installed, tmp_path):
    _, package, environment = installed
    done = subprocess.run([sys.executable, "-c", CHECK], capture_output=True, text=True,
                          env=environment, cwd=tmp_path, check=True)
    assert done.stdout == (f"[0.0, 0.5, 1.0, 1.6666666666666667] "
                           f"{os.path.join(package, 'melquarvent.so')}\n")


def test_installed_command_writes_a_figure(installed, tmp_path):
    prefix, _, environment = installed
    (tmp_path / "in.txt").write_text("1\n2\n4\n")
    subprocess.run([str(prefix / "bin" / "plenvask-plot"), "--input", "in.txt", "--running", "1",
                    "--output", "a.svg"], env=environment, cwd=tmp_path, check=True)
    assert (tmp_path / "a.svg").read_bytes().startswith(b"<?xml")

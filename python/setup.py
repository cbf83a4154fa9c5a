"""Builds the compiled part with the repository's CMake project and installs it beside the
package's Python part, together with the shared libraries it calls (the simplifier library and
the host stand-ins), which it finds in its own folder. The version is the project's, from the
top CMakeLists.txt."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent.parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    found = re.search(r"project\(\s*MeshSimplifier\s+VERSION\s+([0-9.]+)", text)
    if not found:
        raise RuntimeError(f"no project version in {ROOT / 'CMakeLists.txt'}")
    return found.group(1)


def keep_soname_files_only(folder):
    """Replaces each symbolic link (libX.so.1 -> libX.so.1.2.3) by the file it names, so that a
    wheel, which holds no links, holds each library once, under the name the loader asks for."""
    for link in sorted(p for p in folder.iterdir() if p.is_symlink()):
        target = link.resolve()
        link.unlink()
        target.rename(link)


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        prefix = Path(self.get_ext_fullpath(ext.name)).resolve().parent.parent
        configure = ["cmake", "-S", str(ROOT), "-B", str(build), "-DMS_BUILD_PYTHON=ON",
                     "-DMS_BUILD_TESTS=OFF", "-DMS_BUILD_TOOLS=OFF",
                     f"-DPython_EXECUTABLE={sys.executable}"]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 2)
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "_meshsimplifier", "-j", jobs],
                       check=True)
        # Stripped: the debug information stays in the build folder, out of the wheel.
        subprocess.run(["cmake", "--install", str(build), "--component", "python", "--strip",
                        "--prefix", str(prefix)], check=True)
        keep_soname_files_only(prefix / "meshsimplifier")


setup(version=project_version(),
      ext_modules=[CMakeExtension("meshsimplifier._meshsimplifier")],
      cmdclass={"build_ext": CMakeBuild})

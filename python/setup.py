"""Builds the compiled part with the repository's CMake project and installs it beside the
package's Python part, together with the shared libraries it calls (the simplifier library and
the host stand-ins), which it finds in its own folder."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent.parent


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
        subprocess.run(["cmake", "--install", str(build), "--component", "python", "--prefix",
                        str(prefix)], check=True)


setup(ext_modules=[CMakeExtension("meshsimplifier._meshsimplifier")],
      cmdclass={"build_ext": CMakeBuild})

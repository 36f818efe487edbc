"""Packs the Python files with the compiled module that the CMake build made.

The module is built by CMake (target ostrane_python, part of the default build), not here: it
links the library's static core. This script takes it from <build>/python/ostrane/, where
<build> is $OSTRANE_BUILD_DIR (absolute, or relative to the project's root) or the project's
build/ directory, and refuses clearly when there is none for the interpreter that installs.
"""

import os
import shutil
import sysconfig

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def built_module():
    build_dir = os.environ.get("OSTRANE_BUILD_DIR") or "build"
    if not os.path.isabs(build_dir):
        build_dir = os.path.join(ROOT, build_dir)
    name = "_ostrane" + sysconfig.get_config_var("EXT_SUFFIX")
    path = os.path.join(build_dir, "python", "ostrane", name)
    if not os.path.isfile(path):
        raise SystemExit(
            "ostrane: no compiled module %s in %s.\n"
            "Build it first (tools/install-python-deps.sh, then cmake -S . -B build && "
            "cmake --build build) with this interpreter (-DPython_EXECUTABLE=...), or point "
            "OSTRANE_BUILD_DIR at the build directory." % (name, os.path.dirname(path)))
    return path


class BuildWithModule(build_py):
    def run(self):
        super().run()
        target = os.path.join(self.build_lib, "ostrane")
        os.makedirs(target, exist_ok=True)
        shutil.copy2(built_module(), target)


class BinaryDistribution(Distribution):
    """The wheel holds a compiled module: tag it for this interpreter and platform."""

    def has_ext_modules(self):
        return True


setup(cmdclass={"build_py": BuildWithModule}, distclass=BinaryDistribution)

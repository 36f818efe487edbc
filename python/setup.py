"""Builds the compiled module with CMake and packs it with the Python files.

`pip install --no-build-isolation ./python` (or `pip wheel`) runs the project's CMake build for
the interpreter that installs: the library's core, the page pipeline and the module
`ostrane._ostrane` with the modules it loads for text and PDF pages, nothing else (no tests,
benchmarks or program). It needs no network: CMake, a C++17 compiler, pybind11 (Debian's
pybind11-dev, or the `pybind11` Python package) and the image libraries the pipeline reads with
(tools/install-deps.sh, tools/install-python-deps.sh).

OSTRANE_BUILD_DIR=<build> packs the module that an earlier CMake build of the project made in
<build>/python/ostrane/ instead of building it again (absolute, or relative to the project's
root); it must have been built for the same interpreter.
"""

import hashlib
import os
import shutil
import subprocess
import sys
import sysconfig

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
MODULE = "_ostrane" + sysconfig.get_config_var("EXT_SUFFIX")
MODULES = ("ostrane-text.so", "ostrane-pdf.so")


def fail(text):
    raise SystemExit("ostrane: " + text)


def pybind11_options():
    """Where pybind11's CMake package is, when the Python package is installed; CMake finds
    Debian's by itself."""
    try:
        import pybind11
    except ImportError:
        return []
    return ["-Dpybind11_DIR=" + pybind11.get_cmake_dir()]


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        built = self.built_module()
        shutil.copy2(built, target)
        # The pipeline's modules (the cells' text, PDF pages) go beside the compiled module,
        # where it looks for them.
        for name in MODULES:
            path = os.path.join(os.path.dirname(built), name)
            if not os.path.isfile(path):
                fail("no %s beside %s: build the project there again" % (name, built))
            shutil.copy2(path, os.path.join(os.path.dirname(target), name))

    def built_module(self):
        given = os.environ.get("OSTRANE_BUILD_DIR")
        if given:
            path = os.path.join(ROOT, given, "python", "ostrane", MODULE)
            if not os.path.isfile(path):
                fail("no compiled module %s in %s (OSTRANE_BUILD_DIR): build the project there "
                     "for this interpreter first" % (MODULE, os.path.dirname(path)))
            return path
        if not os.path.isfile(os.path.join(ROOT, "CMakeLists.txt")):
            fail("the project's sources are not beside python/ (%s): install from a checkout "
                 "of the whole project" % ROOT)
        if shutil.which("cmake") is None:
            fail("cmake is not installed: run tools/install-deps.sh")
        # One build directory per interpreter: two of the same version share build_temp.
        tag = hashlib.sha1(os.path.realpath(sys.executable).encode()).hexdigest()[:8]
        build = os.path.abspath(os.path.join(self.build_temp, "cmake-" + tag))
        configure = [
            "cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
            "-DOSTRANE_TESTS=OFF", "-DOSTRANE_BENCH=OFF", "-DOSTRANE_PYTHON=ON",
            "-DPython_EXECUTABLE=" + sys.executable,
        ] + pybind11_options()
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(min(os.cpu_count() or 1, 4))
        compile_ = ["cmake", "--build", build, "--target", "_ostrane", "-j", jobs]
        for command in (configure, compile_):
            print(" ".join(command), flush=True)
            if subprocess.call(command) != 0:
                fail("the CMake build failed (see above); tools/install-deps.sh and "
                     "tools/install-python-deps.sh install what it needs")
        return os.path.join(build, "python", "ostrane", MODULE)


setup(ext_modules=[Extension("ostrane._ostrane", sources=[])],
      cmdclass={"build_ext": CMakeBuild})

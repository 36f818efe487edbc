#!/bin/sh
# Installs the Debian packages that the Python package, its extension and its tests need, when
# they are missing: the interpreter's headers, pybind11, numpy, Pillow, pytest, Dask with its
# distributed scheduler, and the packaging tools that `pip install ./python` uses offline; pandas
# for the tables' data frames and openpyxl, with which the tests read the workbooks back.
exec sh "$(dirname "$0")/install-packages.sh" python3 python3-dev python3-numpy python3-pil \
    python3-pytest python3-dask python3-distributed python3-setuptools python3-wheel python3-pip \
    python3-venv pybind11-dev python3-pandas python3-openpyxl

#!/bin/sh
# `pip install ./python` as a user runs it, offline: a new virtual environment of the given
# interpreter (with its system packages: numpy, setuptools, wheel), the package built by pip
# through setup.py's CMake build, then used from outside the source tree.
#   pip_install.sh PYTHON WORKDIR
set -eu
python=$1
work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$work"
mkdir -p "$work"
"$python" -m venv --system-site-packages "$work/venv"
PIP_NO_INDEX=1 "$work/venv/bin/pip" install --no-build-isolation --no-deps --quiet "$root/python"
cd "$work"
"$work/venv/bin/python" - "$root/examples/form.pbm" <<'PY'
import os
import sys

import ostrane

here = os.path.dirname(ostrane.__file__)
assert here.startswith(sys.prefix), here  # the installed package, not the staged one
assert os.path.isfile(os.path.join(here, "py.typed"))
result = ostrane.analyze(ostrane.read_page(sys.argv[1]))
assert [(t.rows, t.columns) for t in result.tables] == [(15, 5)], result
# The text is read by a module packed beside the compiled one.
assert os.path.isfile(os.path.join(here, "ostrane-text.so"))
read = ostrane.analyze(ostrane.read_page(sys.argv[1]), text=True)
assert all(cell.text is not None for table in read.tables for cell in table), read
print("installed in", here)
PY

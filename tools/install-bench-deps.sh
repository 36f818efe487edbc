#!/bin/sh
# Installs the Debian packages that the comparison programs of bench/peers/ need, when they are
# missing: the morphology and contours of cv_table, the skew measurement of lept_skew.
exec sh "$(dirname "$0")/install-packages.sh" g++ pkg-config libopencv-dev libleptonica-dev

#!/bin/sh
# Installs the Debian packages that building and testing need, when they are missing.
exec sh "$(dirname "$0")/install-packages.sh" g++ cmake make binutils pkg-config libgtest-dev \
    libbenchmark-dev libtiff-dev libpng-dev libjpeg-dev nlohmann-json3-dev libcli11-dev

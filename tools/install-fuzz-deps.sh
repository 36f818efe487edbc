#!/bin/sh
# Installs the Debian packages that the fuzz targets need, when they are missing: clang with its
# runtimes (libFuzzer and the sanitizers) and llvm for the symbolizer that names the frames of a
# report. Kept apart from install-deps.sh so that the ordinary build installs only what it uses.
exec sh "$(dirname "$0")/install-packages.sh" clang libclang-rt-dev llvm cmake make

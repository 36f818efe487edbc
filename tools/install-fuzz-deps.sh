#!/bin/sh
# Installs the Debian packages that the fuzz targets need, when they are missing: clang with its
# runtimes (libFuzzer and the sanitizers) and llvm for the symbolizer that names the frames of a
# report. Kept apart from install-deps.sh so that the ordinary build installs only what it uses.
set -e
packages="clang libclang-rt-dev llvm cmake make"
missing=""
for p in $packages; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing

#!/bin/sh
# Installs the Debian packages that building and testing need, when they are missing.
set -e
packages="g++ cmake make binutils pkg-config libgtest-dev libbenchmark-dev libtiff-dev libpng-dev libjpeg-dev nlohmann-json3-dev libcli11-dev"
missing=""
for p in $packages; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing

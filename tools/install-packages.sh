#!/bin/sh
# Installs those of the named Debian packages that are missing, through sudo when not root:
#   install-packages.sh [--arch i386] PACKAGE...
# --arch adds a foreign architecture first, so that packages of it can be found.
set -e
arch=""
if [ "$1" = "--arch" ]; then
    arch="$2"
    shift 2
fi
missing=""
for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
if [ -n "$arch" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    $sudo dpkg --add-architecture "$arch"
fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing

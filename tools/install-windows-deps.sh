#!/bin/sh
# Installs the Debian packages that the 32-bit Windows build needs, when they are missing:
#   install-windows-deps.sh        the i686 mingw-w64 cross compiler (C and C++, win32 threads)
#   install-windows-deps.sh wine   that, plus Wine with its 32-bit part (adds the i386 architecture)
# Kept apart from install-deps.sh so that the Linux build installs only what it uses.
set -e
packages="g++-mingw-w64-i686-win32 gcc-mingw-w64-i686-win32 binutils-mingw-w64-i686 cmake make"
with_wine=""
if [ "$1" = "wine" ]; then
    with_wine=yes
    packages="$packages wine wine32:i386"
fi

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

missing=""
for p in $packages; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"

# wine32 is an i386 package: the architecture has to be known before the package lists are read.
if [ -n "$with_wine" ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing

#!/bin/sh
# Installs the Debian packages that the 32-bit Windows build needs, when they are missing:
#   install-windows-deps.sh        the i686 mingw-w64 cross compiler (C and C++, win32 threads)
#   install-windows-deps.sh wine   that, plus Wine with its 32-bit part (adds the i386 architecture)
# Kept apart from install-deps.sh so that the Linux build installs only what it uses.
set -e
here="$(dirname "$0")"
cross="g++-mingw-w64-i686-win32 gcc-mingw-w64-i686-win32 binutils-mingw-w64-i686 cmake make"
if [ "$1" = "wine" ]; then
    # wine32 is an i386 package: the architecture has to be known before the lists are read.
    exec sh "$here/install-packages.sh" --arch i386 $cross wine wine32:i386
fi
exec sh "$here/install-packages.sh" $cross

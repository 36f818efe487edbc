#!/bin/sh
# Installs the build into a fresh prefix, then builds and runs a small C program against the
# installed tree: through pkg-config, and through find_package(Ostrane) with the shared and the
# static library. Also checks what the tree holds: the versioned soname, the program and its
# version, the header alone of all the sources' headers.
#     run.sh BUILD_DIR THIS_DIR C_COMPILER [FLAGS]
# FLAGS are the build's own compiler and linker flags (a sanitizer build's, say), which a
# program linked against its library needs too.
set -e
build="$1"
here="$2"
cc="$3"
flags="${4:-}"
work="$build/install-test"
root="$work/root"
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$root" > "$work/install.log"

headers=$(cd "$root" && find . -name '*.h' | sort)
[ "$headers" = "./include/ostrane.h" ] || { echo "installed headers: $headers"; exit 1; }
pcdir=$(dirname "$(find "$root" -name ostrane.pc)")
libdir=$(PKG_CONFIG_PATH="$pcdir" pkg-config --variable=libdir ostrane)
[ -f "$libdir/libostrane.a" ] || { echo "no static library in $libdir"; exit 1; }
soname=$(readelf -d "$libdir/libostrane.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
major=$(PKG_CONFIG_PATH="$pcdir" pkg-config --modversion ostrane | cut -d. -f1)
[ "$soname" = "libostrane.so.$major" ] || { echo "soname $soname"; exit 1; }
[ -f "$libdir/$soname" ] || { echo "no $soname in $libdir"; exit 1; }
version=$("$root/bin/ostrane" --version)
[ "$version" = "ostrane $(PKG_CONFIG_PATH="$pcdir" pkg-config --modversion ostrane)" ] ||
    { echo "ostrane --version says: $version"; exit 1; }

# pkg-config, the shared library.
"$cc" -std=c99 -Wall -Wextra -Werror $flags -o "$work/consumer-pkg-config" "$here/consumer.c" \
    $(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs ostrane)
LD_LIBRARY_PATH="$libdir" "$work/consumer-pkg-config"

# CMake, both libraries.
cmake -S "$here" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$root" -DCMAKE_C_COMPILER="$cc" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" > "$work/cmake.log"
cmake --build "$work/cmake" > "$work/cmake-build.log"
"$work/cmake/consumer"
"$work/cmake/consumer_static"
ldd "$work/cmake/consumer_static" | grep -q libostrane && { echo "static consumer loads the .so"; exit 1; }
echo "install tree ok"

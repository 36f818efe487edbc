#!/bin/sh
# Installs the build into a fresh prefix, then builds and runs a small C program against the
# installed tree: through pkg-config, and through find_package(Ostrane) with the shared and the
# static library. Also checks what the tree holds: the versioned soname, the program and its
# version, the header alone of all the sources' headers, the program's modules found where they
# were installed.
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

# The program's modules: the recogniser and the PDF reader are loaded from the installed tree
# when a run needs them, and the program does not load their libraries at start-up.
ldd "$root/bin/ostrane" | grep -E -q 'libtesseract|libpoppler' &&
    { echo "the program loads the recogniser or poppler at start-up"; exit 1; }
"$root/bin/ostrane" analyze -q --text --json "$work/text.json" "$here/../../examples/form.pbm"
grep -q '"schema": 2' "$work/text.json" || { echo "no text in $work/text.json"; exit 1; }
# A one-page PDF with a ruled box (its cross-reference table left for poppler to rebuild).
printf '%s\n' '%PDF-1.4' '1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj' \
    '2 0 obj <</Type/Pages/Kids [3 0 R]/Count 1>> endobj' \
    '3 0 obj <</Type/Page/Parent 2 0 R/MediaBox [0 0 200 100]/Contents 4 0 R>> endobj' \
    '4 0 obj <</Length 18>> stream' '10 10 180 80 re S' 'endstream endobj' \
    'trailer <</Root 1 0 R>>' '%%EOF' > "$work/box.pdf"
"$root/bin/ostrane" analyze -q --dpi 150 "$work/box.pdf"
# Without its modules the program still finds tables, and a run that needs one names it.
mkdir -p "$work/alone"
cp "$root/bin/ostrane" "$work/alone/ostrane"
"$work/alone/ostrane" analyze -q "$here/../../examples/form.pbm"
for run in "--text $here/../../examples/form.pbm:ostrane-text.so" "$work/box.pdf:ostrane-pdf.so"; do
    status=0
    "$work/alone/ostrane" analyze -q ${run%%:*} 2> "$work/alone/err" || status=$?
    [ $status -ne 0 ] && grep -q "${run##*:}, which is not installed" "$work/alone/err" ||
        { echo "without its modules, ostrane analyze ${run%%:*}: $status"; cat "$work/alone/err"; exit 1; }
done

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

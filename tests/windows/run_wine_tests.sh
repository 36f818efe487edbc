#!/bin/sh
# The Windows tests under Wine. First the Windows platform layer on its own (platform_test.exe),
# then the interface test: the Linux shared library writes its results on every page of the tests
# and benchmarks (ComparisonPages of tests/support/PageSets.cpp) as the reference, and the 32-bit
# host program runs the same pages through ostrane.dll and compares every field.
#     run_wine_tests.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
# The Linux build provides libostrane.so, the Windows build ostrane.dll, host.exe and
# platform_test.exe. Wine keeps its prefix (about 600 MB, made in a few seconds on the first run)
# in the Windows build folder unless WINEPREFIX names another; the pages, the reference and the
# host's own report are left in WINDOWS_BUILD_DIR/interface-test/.
set -e
if [ $# -ne 2 ]; then
    echo "usage: run_wine_tests.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
work="$windows/interface-test"
rm -rf "$work"
mkdir -p "$work"

# No Mono or Gecko installer dialogs while the prefix is made, and no debug chatter.
WINEPREFIX="${WINEPREFIX:-$windows/wine-prefix}"
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

status=0
(cd "$windows" && wine platform_test.exe) || status=1

# The reference writer uses the Linux library through its public interface, like the host; the
# pages come from the generators of tests/support/ (their list is ComparisonPages, PageSets.cpp).
support="TestPage FormPages PbmPages InterfacePages HostilePages RuledPages PageSets"
${CXX:-g++} -std=c++17 -O2 -Wall -Wextra -ffp-contract=off -I"$root/include" -I"$root/tests" \
    -o "$work/write_reference" "$root/tests/windows/reference/write_reference.cpp" \
    $(for f in $support; do echo "$root/tests/support/$f.cpp"; done) \
    -L"$linux" -lostrane -Wl,-rpath,"$linux"
"$work/write_reference" "$work" "$root/examples"

cp "$windows/ostrane.dll" "$windows/host.exe" "$work/"
(cd "$work" && wine host.exe ostrane.dll .) || status=1
# Wine's server lingers a few seconds after its last program: wait for it to end.
wineserver -w
exit $status

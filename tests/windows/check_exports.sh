#!/bin/sh
# The Windows DLL is a 32-bit PE file that exports exactly the decorated stdcall names hosts look
# up, and needs no runtime DLL of the toolchain (only the system's own DLLs).
#     check_exports.sh path/to/ostrane.dll
# OBJDUMP may name another objdump (Debian's own reads PE files; so does the mingw-w64 one).
dll="$1"
objdump="${OBJDUMP:-objdump}"
if [ ! -f "$dll" ]; then
    echo "no such file: $dll"
    exit 1
fi
dump=$("$objdump" -p "$dll") || exit 1

expected="_FormCellExtract@8
_FreeFormStructure@4
_FreeFormTables@4
_GetFormSkew@24
_GetFormStructure@20
_GetFormTables@20
_SetFormMessageHandler@8"
# The name table lines read "[   0] _GetFormSkew@24".
actual=$(echo "$dump" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
         sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort)
status=0
if ! echo "$dump" | grep -q "^Magic[[:space:]]*010b"; then
    echo "not a 32-bit PE file:"
    echo "$dump" | grep "^Magic"
    status=1
fi
if [ "$actual" != "$expected" ]; then
    echo "exported names differ from the decorated interface:"
    echo "$actual"
    status=1
fi
# The runtimes are linked in: only system DLLs may be imported.
imports=$(echo "$dump" | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' | sort -u)
foreign=$(echo "$imports" | grep -viE '^(kernel32|user32|msvcrt)\.dll$')
if [ -n "$foreign" ]; then
    echo "imports DLLs that would have to travel with it:"
    echo "$foreign"
    status=1
fi
[ $status -eq 0 ] || exit $status
echo "exports ok:" $actual
echo "imports:" $imports

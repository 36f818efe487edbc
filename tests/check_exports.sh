#!/bin/sh
# The shared library exports exactly the C interface.
lib="$1"
expected="FormCellExtract
FreeFormStructure
FreeFormTables
GetFormSkew
GetFormStructure
GetFormTables
SetFormMessageHandler"
actual=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWw]$/ {print $3}' | sort)
if [ "$actual" != "$expected" ]; then
    echo "exported functions differ from the C interface:"
    echo "$actual"
    exit 1
fi
echo "exports ok"

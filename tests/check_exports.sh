#!/bin/sh
# The shared library exports exactly the C interface.
lib="$1"
expected="FormCellExtract
FreeFormStructure
FreeFormTables
GetFormSkew
GetFormStructure
GetFormTables
SetFormMessageHandler
ostrane_analyze
ostrane_create
ostrane_cut_cell
ostrane_cut_rect
ostrane_erased_page
ostrane_errcode
ostrane_errmsg
ostrane_errstr
ostrane_free
ostrane_get
ostrane_get_cell
ostrane_get_table
ostrane_message
ostrane_message_count
ostrane_rule_name
ostrane_set
ostrane_skew
ostrane_table_count
ostrane_table_pieces
ostrane_version
ostrane_version_number"
actual=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWw]$/ {print $3}' | sort)
if [ "$actual" != "$expected" ]; then
    echo "exported functions differ from the C interface:"
    echo "$actual"
    exit 1
fi
echo "exports ok"

#!/usr/bin/env bash
# The side-by-side benchmark: this library's entry points and the comparison programs of
# bench/peers/ on the same generated pages, in one run, and the table of ratios.
#     tools/bench-ratios.sh [BUILD_DIR]        (default build; run from the project's root)
# Builds the comparison programs into BUILD_DIR/peers (bench/peers/build.sh, which installs the
# Debian packages they need), writes the pages into BUILD_DIR/bench-pages and times every program on
# every page, best of REPEAT runs (default 20; cv_table, the slowest, CV_REPEAT, default 5).
# Goals: GetFormStructure at least 10x faster than cv_table and within 30x of one popcount pass;
# GetFormTables within 20x of one popcount pass, and on the dense form with writing at most 1.5x
# the same form without it; its shading mode within 1.2x of the per-table analysis without it;
# GetFormSkew at least 7x faster than lept_skew with the same skew; the 600 dpi page at most
# about 4x the 300 dpi one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
peers_src="$root/bench/peers"
repeat="${REPEAT:-20}"
cv_repeat="${CV_REPEAT:-5}"

for tool in write_bench_pages time_entry_points; do
  [ -x "$build/$tool" ] || { echo "bench-ratios: $build/$tool missing (build with OSTRANE_BENCH=ON)" >&2; exit 1; }
done

# The comparison programs, built again when a source is newer than its program.
peers="$build/peers"
stale=0
for p in cv_table lept_skew bench_limit; do
  if [ ! -x "$peers/$p" ] || [ "$peers_src/$p.cpp" -nt "$peers/$p" ] || [ "$peers_src/pbm.h" -nt "$peers/$p" ] ||
     [ "$peers_src/build.sh" -nt "$peers/$p" ]; then
    stale=1
  fi
done
if [ "$stale" = 1 ]; then
  bash "$peers_src/build.sh" "$peers" >&2
fi

pages="$build/bench-pages"
mkdir -p "$pages"
list="$("$build/write_bench_pages" "$pages")"

# value KEY LINE: the value of KEY=... in a line of key=value pairs.
value() { printf '%s\n' "$2" | tr ' ' '\n' | sed -n "s/^$1=//p" | head -n 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 > 0) printf "%.2f", a / b; else printf "-" }'; }

results="$build/bench-ratios.txt"
: >"$results"
while read -r file dpi; do
  page="$pages/$file"
  ours="$("$build/time_entry_points" "$page" --dpi "$dpi" --repeat "$repeat")"
  cv="$("$peers/cv_table" "$page" --dpi "$dpi" --repeat "$cv_repeat")"
  lept="$("$peers/lept_skew" "$page" --repeat "$repeat")"
  limit="$("$peers/bench_limit" "$page" --repeat "$repeat")"
  printf '%s\n%s\n%s\n%s\n' "$ours" "$cv" "$lept" "$limit" >>"$results"
  printf '%s %s|%s|%s|%s\n' "${file%.pbm}" "$dpi" "$ours" "$cv" "$lept $limit"
done <<<"$list" >"$results.rows"

echo
echo "Times in microseconds, best of $repeat runs (cv_table $cv_repeat); raw lines in $results"
printf '%-14s %9s %9s %7s %9s %8s %9s %7s %7s %8s %8s %7s %11s\n' \
  page structure cv_table cv/str popcount str/pc tables tab/pc tab/str skew lept lept/sk skew2000
printf '%-14s %9s %9s %7s %9s %8s %9s %7s %7s %8s %8s %7s %11s\n' \
  "" "" "" ">=10" "" "<=30" "" "<=20" "" "" "" ">=7" "ours/lept"
while IFS='|' read -r head ours cv rest; do
  name="${head% *}"
  s="$(value structure_us "$ours")"
  t="$(value tables_us "$ours")"
  k="$(value skew_us "$ours")"
  c="$(value us "$cv")"
  l="$(value us "$rest")"
  p="$(value popcount_us "$rest")"
  mark=""
  [ "$(value skew2000 "$ours")" = "$(value skew2000 "$rest")" ] || mark=" differ"
  printf '%-14s %9s %9s %7s %9s %8s %9s %7s %7s %8s %8s %7s %11s\n' \
    "$name" "$s" "$c" "$(ratio "$c" "$s")" "$p" "$(ratio "$s" "$p")" "$t" "$(ratio "$t" "$p")" \
    "$(ratio "$t" "$s")" "$k" "$l" "$(ratio "$l" "$k")" \
    "$(value skew2000 "$ours")/$(value skew2000 "$rest")$mark"
done <"$results.rows"

# The first two steps of every analysis, which all three entry points share.
echo
printf '%-14s %9s %9s %9s %11s %9s\n' page structure prepare comps components memcpy_cold
while IFS='|' read -r head ours cv rest; do
  printf '%-14s %9s %9s %9s %11s %9s\n' "${head% *}" "$(value structure_us "$ours")" \
    "$(value prepare_us "$ours")" "$(value components_us "$ours")" "$(value components "$ours")" \
    "$(value memcpy_cold_us "$rest")"
done <"$results.rows"

# The shading mode: GetFormTables (mode on) against the per-table analysis with the mode off, on
# the same page, and the tables each finds.
echo
printf '%-14s %9s %9s %9s %8s\n' page tables plain tab/plain found
printf '%-14s %9s %9s %9s %8s\n' "" "" "" "<=1.2" "on/off"
while IFS='|' read -r head ours cv rest; do
  t="$(value tables_us "$ours")"
  p="$(value plain_us "$ours")"
  printf '%-14s %9s %9s %9s %8s\n' "${head% *}" "$t" "$p" "$(ratio "$t" "$p")" \
    "$(value tables "$ours")/$(value plain_tables "$ours")"
done <"$results.rows"

# The cost of writing: the dense form against the same form without its writing.
echo
printf '%-24s %10s %10s %10s\n' "writing/bare" structure tables skew
printf '%-24s %10s %10s %10s\n' "" "" "<=1.5" ""
for dpi in 300 600; do
  text="$(grep "^dense-$dpi " "$results.rows" | cut -d'|' -f2)"
  bare="$(grep "^dense-bare-$dpi " "$results.rows" | cut -d'|' -f2)"
  [ -n "$text" ] && [ -n "$bare" ] || continue
  printf '%-24s %10s %10s %10s\n' "dense-$dpi/dense-bare-$dpi" \
    "$(ratio "$(value structure_us "$text")" "$(value structure_us "$bare")")" \
    "$(ratio "$(value tables_us "$text")" "$(value tables_us "$bare")")" \
    "$(ratio "$(value skew_us "$text")" "$(value skew_us "$bare")")"
done

# Growth with the page: the 600 dpi form against the 300 dpi one (four times the pixels).
s300="$(grep '^text-300 ' "$results.rows" | cut -d'|' -f2)"
s600="$(grep '^text-600 ' "$results.rows" | cut -d'|' -f2)"
echo
for key in structure_us tables_us skew_us; do
  printf '600/300 dpi %-13s %s (goal <= about 4)\n' "${key%_us}" \
    "$(ratio "$(value "$key" "$s600")" "$(value "$key" "$s300")")"
done

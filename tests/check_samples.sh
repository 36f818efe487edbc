#!/bin/sh
# The sample generator against the stored sample pages, in a copy of examples/:
#   check_samples.sh MAKE_SAMPLE_PAGES EXAMPLES_DIR
# Drawing the samples again must give the stored bytes and leave the files untouched (not even
# their times), and a page that differs must be written back whole.
set -eu
generator="$1"
examples="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cp "$examples/form.pbm" "$examples/skewed.pbm" "$dir/"
touch -d '2001-01-01 00:00:00' "$dir/form.pbm" "$dir/skewed.pbm"
before="$(ls -l --time-style=full-iso "$dir")"

out="$("$generator" "$dir")"
printf '%s\n' "$out"
[ "$(printf '%s\n' "$out" | grep -c ': unchanged$')" = 2 ] || { echo "FAIL: a sample was written again" >&2; exit 1; }
[ "$(ls -l --time-style=full-iso "$dir")" = "$before" ] || { echo "FAIL: the samples' files changed" >&2; exit 1; }

printf 'P4\n1 1\n\200' >"$dir/skewed.pbm"
out="$("$generator" "$dir")"
printf '%s\n' "$out"
printf '%s\n' "$out" | grep -q 'skewed.pbm: written$' || { echo "FAIL: a changed sample was not written" >&2; exit 1; }
cmp "$dir/skewed.pbm" "$examples/skewed.pbm" || { echo "FAIL: the sample written differs from the stored one" >&2; exit 1; }
[ -z "$(find "$dir" -name '*.new')" ] || { echo "FAIL: a temporary file was left" >&2; exit 1; }
echo "samples: ok"

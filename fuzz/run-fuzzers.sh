#!/bin/sh
# Runs every fuzz target of a build for a bounded time, all at once, and fails when any of them
# finds a crash, a leak, an undefined behaviour, a broken promise or an input slower than
# 10 seconds. Usage: run-fuzzers.sh BUILD_DIR [SECONDS] (default 60).
#
# Each target starts from its checked-in seeds (corpus/<target>/) and keeps what it learns in
# BUILD_DIR/fuzz-work/<target>/corpus, so a later run goes on from there; a finding is saved in
# BUILD_DIR/fuzz-work/<target>/ as crash-..., leak-... or timeout-..., with the log beside it.
# The inputs of regressions/<target>/ (earlier findings, now fixed) are run first.
set -u
build=$1
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
targets="form pnm png tiff jpeg pdf"
options="-timeout=10 -rss_limit_mb=2048"

symbolizer=$(command -v llvm-symbolizer || true)
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$symbolizer"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

regressed=""
for t in $targets; do
    binary="$build/fuzz/fuzz_$t"
    if [ ! -x "$binary" ]; then
        echo "fuzz_$t: not built ($binary)"
        exit 1
    fi
    mkdir -p "$build/fuzz-work/$t"
    if [ -d "$here/regressions/$t" ] && [ -n "$(ls -A "$here/regressions/$t")" ]; then
        log="$build/fuzz-work/$t/regressions.log"
        if ! "$binary" $options "$here/regressions/$t"/* >"$log" 2>&1; then
            echo "fuzz_$t: a saved regression input fails again:"
            tail -n 40 "$log"
            regressed="$regressed $t"
        fi
    fi
done

pids=""
for t in $targets; do
    work="$build/fuzz-work/$t"
    mkdir -p "$work/corpus"
    "$build/fuzz/fuzz_$t" $options -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$work/" "$work/corpus" "$here/corpus/$t" >"$work/log" 2>&1 &
    pids="$pids $!"
done

passed=0
failed=0
set -- $pids
for t in $targets; do
    pid=$1
    shift
    work="$build/fuzz-work/$t"
    if wait "$pid"; then
        case " $regressed " in
        *" $t "*)
            failed=$((failed + 1))
            continue
            ;;
        esac
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
        echo "fuzz_$t: ${runs:-?} inputs in ${seconds} s, nothing found"
        passed=$((passed + 1))
    else
        echo "fuzz_$t: FOUND A FAULT (log: $work/log)"
        grep -E "^(==[0-9]+==ERROR|SUMMARY|.*runtime error|.*broken promise|ALARM|artifact_prefix|Test unit written)" \
            "$work/log" | head -n 20
        failed=$((failed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

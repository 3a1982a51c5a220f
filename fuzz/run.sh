#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz for FUZZ_SECONDS each (default 60),
# at most FUZZ_JOBS at a time (default 2), then prints per target the inputs
# run, the coverage reached and the findings.
#
# Each target starts from its kept corpus (fuzz/corpus/<name>) and the
# reproducers of its past findings (fuzz/reproducers/<name>); what it finds
# new goes to build/fuzz/work/<name> (the kept corpus is not touched: copy
# an input there to keep it), and a finding's input to
# build/fuzz/findings/<name>/ (to be mended, then kept as a reproducer).
# FUZZ_RUNS stops a target once it has run that many inputs, even before its
# FUZZ_SECONDS are up (a long campaign: FUZZ_SECONDS=3600 FUZZ_RUNS=10000000).
# FUZZ_TARGETS="a b" runs only those; FUZZ_TIMEOUT (seconds, default 1) is
# how long one input may take before it counts as a hang (wall time: raise
# it on a machine that other work keeps busy).
set -uo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
jobs="${FUZZ_JOBS:-2}"
timeout="${FUZZ_TIMEOUT:-1}"
max_runs="${FUZZ_RUNS:--1}"
build=build/fuzz
bin="$build/fuzz/bin"
[ -f "$build/fuzz/targets.txt" ] || { echo "fuzz: build first (cmake --preset fuzz)" >&2; exit 2; }
read -r -a targets <<< "${FUZZ_TARGETS:-$(tr '\n' ' ' < "$build/fuzz/targets.txt")}"

dictionary_of() {
    case "$1" in
        json_differential) echo json ;;
        csv_table|social_export) echo csv ;;
        daemon_socket) echo "" ;;
        link_dispatch) echo link ;;
        *) echo "$1" ;;
    esac
}

run_one() {
    local name="$1"
    local work="$build/work/$name" findings="$build/findings/$name" log="$build/logs/$name.log"
    mkdir -p "$work" "$findings" "$build/logs"
    local args=(-max_total_time="$seconds" -runs="$max_runs" -timeout="$timeout" -rss_limit_mb=2048 -max_len=8192
                -print_final_stats=1 -close_fd_mask=1 -artifact_prefix="$findings/")
    local dict
    dict="$(dictionary_of "$name")"
    [ -n "$dict" ] && args+=(-dict="fuzz/dict/$dict.dict")
    local dirs=("$work" "fuzz/corpus/$name")
    [ -d "fuzz/reproducers/$name" ] && dirs+=("fuzz/reproducers/$name")
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" \
        "$bin/fuzz_$name" "${args[@]}" "${dirs[@]}" > "$log" 2>&1
    echo $? > "$build/logs/$name.rc"
}

for name in "${targets[@]}"; do
    [ -x "$bin/fuzz_$name" ] || { echo "fuzz: no target $name" >&2; exit 2; }
done
running=0
for name in "${targets[@]}"; do
    echo "fuzz: $name for ${seconds}s"
    run_one "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

status=0
printf '\n%-20s %12s %8s %10s %9s  %s\n' target inputs seconds coverage features findings
for name in "${targets[@]}"; do
    log="$build/logs/$name.log"
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)"
    took="$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | awk '{print $5}' | tail -1)"
    cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')"
    ft="$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')"
    found="$(find "$build/findings/$name" -type f | wc -l)"
    rc="$(cat "$build/logs/$name.rc")"
    what="none"
    if [ "$found" -gt 0 ] || [ "$rc" -ne 0 ]; then
        status=1
        what="$found: $(grep -m1 -o 'ERROR: [A-Za-z]*Sanitizer: [a-z-]*\|runtime error: .*\|deadly signal\|ERROR: libFuzzer: [a-z-]*\|json_differential: .*' "$log" || echo "exit $rc") (see $log)"
    fi
    printf '%-20s %12s %8s %10s %9s  %s\n' "$name" "${runs:-?}" "${took:-?}" "${cov:-?}" "${ft:-?}" "$what"
done
exit "$status"

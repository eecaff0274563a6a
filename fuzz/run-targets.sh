#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, several side by
# side (each target is one process): each starts from its committed corpus,
# fuzz/corpus/<name>, and grows a working corpus in the build. A target that
# fails (a crash, a leak, an invariant) fails the run; its output is shown at
# the end, every target's is kept in <build>/logs, and what made it fail is
# written to <build>/artifacts.
#   fuzz/run-targets.sh <build dir> <seconds per target> <targets at once>
set -uo pipefail
build=$1
seconds=$2
jobs=$3
corpora=$(cd "$(dirname "$0")" && pwd)/corpus
mkdir -p "$build/logs" "$build/artifacts" "$build/status"
rm -f "$build/status"/*

run_one() {
    local target=$1 name
    [ -f "$target" ] && [ -x "$target" ] || return 0
    name=$(basename "$target")
    name=${name#fuzz_}
    mkdir -p "$build/corpus/$name"
    local seeds=()
    [ -d "$corpora/$name" ] && seeds=("$corpora/$name")
    local start=$SECONDS
    if "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
        "$build/corpus/$name" "${seeds[@]}" >"$build/logs/$name.log" 2>&1; then
        local runs
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$name.log")
        echo "ok     $name: ${runs:-?} runs in $((SECONDS - start)) s"
    else
        echo "FAILED $name after $((SECONDS - start)) s (log: $build/logs/$name.log)"
        touch "$build/status/$name"
    fi
}
export -f run_one
export build seconds corpora

targets=("$build"/fuzz_*)
[ -x "${targets[0]}" ] || { echo "no fuzz targets in $build"; exit 1; }
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1"' _ {}

failed=("$build"/status/*)
[ -e "${failed[0]}" ] || exit 0
for f in "${failed[@]}"; do
    name=$(basename "$f")
    echo "== fuzz_$name"
    tail -n 80 "$build/logs/$name.log"
done
exit 1

#!/bin/sh
# Runs a libFuzzer target for a bounded time on a fresh corpus grown from the
# seeds that the generator writes. Usage: run_fuzz.sh FUZZER SEED_GENERATOR WORK_DIR SECONDS
set -eu
fuzzer=$1
generator=$2
work=$3
seconds=$4

rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
"$generator" "$work/seeds"
# New inputs go to the first directory; crashes, leaks and timeouts end the run with an error.
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$work/seeds"

#!/usr/bin/env bash
# Fuzzes both targets, each for a bounded time (default 60 s), from the committed seed corpus.
# Usage: scripts/fuzz.sh [seconds per target]
# The run is seeded (QRW_FUZZ_SEED, default 1) so that CI repeats it; QRW_FUZZ_SEED=0 lets
# libFuzzer pick a fresh seed for exploring by hand.
# New inputs go to build/fuzz-corpus (the committed seeds stay as they are); a crash leaves its
# input in build/fuzz-findings, to be fixed and committed under tests/fuzz/regressions/<target>/.
# Needs the AddressSanitizer build that scripts/sanitizers.sh makes.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
seed="${QRW_FUZZ_SEED:-1}"
build_dir="$root/build/asan"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

for target in state process; do
    echo "== fuzzing $target for $seconds s"
    "$root/scripts/build.sh" "$build_dir" Debug "qrw-fuzz-$target" > /dev/null

    corpus="$root/build/fuzz-corpus/$target"
    findings="$root/build/fuzz-findings/$target"
    mkdir -p "$corpus" "$findings"

    # The seeds, and the regressions of earlier findings where there are any.
    inputs=("$corpus" "$root/tests/fuzz/corpus/$target")
    [ -d "$root/tests/fuzz/regressions/$target" ] && inputs+=("$root/tests/fuzz/regressions/$target")

    "$build_dir/tests/fuzz/qrw-fuzz-$target" \
        -max_total_time="$seconds" -seed="$seed" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$findings/" \
        "${inputs[@]}"
done

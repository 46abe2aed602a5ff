#!/usr/bin/env bash
# The sanitizer runs: the whole suite built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (LeakSanitizer included), then the concurrency stress test under
# ThreadSanitizer. Any report fails the run. The AddressSanitizer build also holds the libFuzzer
# targets that scripts/fuzz.sh runs.
# The guide's figures (Figures.*) are left out of the AddressSanitizer run: they measure long
# signals through the same processor the other tests run, and under the sanitizers that took half
# of the run's time.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

# Sanitized modules cannot be loaded by the framework's uninstrumented LV2 manifest tool, and the
# host-level suite runs in the normal build: the sanitizer builds make the VST3 format only.
common="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQRW_PLUGIN_FORMATS=VST3 -DQRW_BUILD_BENCHMARKS=OFF"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: the whole suite"
asan="-DQRW_SANITIZERS=address,undefined -DQRW_BUILD_FUZZERS=ON"
asan+=" -DQRW_TESTS_IN_SHARDS=ON -DQRW_TESTS_LEFT_OUT=Figures.*"
QRW_CMAKE_ARGS="$common $asan" "$root/scripts/build.sh" "$root/build/asan" Debug
# The test programs run in shards (cmake/QrwTests.cmake), which leave the figures out and write
# their counts of tests into their results.
results="$root/build/asan/test-results"
rm -rf "$results"
ctest --test-dir "$root/build/asan" --output-on-failure -j2
if [ -d "$results" ]; then
    cat "$results"/*.xml | awk -F'"' '/<testsuites tests=/ { tests += $2; shards++ }
        END { print "== " tests " tests in the test programs, run in " shards " shards" }'
fi

echo "== ThreadSanitizer: the concurrency stress test"
QRW_CMAKE_ARGS="$common -DQRW_SANITIZERS=thread" \
    "$root/scripts/build.sh" "$root/build/tsan" Debug qrw-stress-tests
"$root/build/tsan/tests/stress/qrw-stress-tests"

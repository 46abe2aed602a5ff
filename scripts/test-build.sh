#!/usr/bin/env bash
# Builds the test build, build/debug (Debug, with clang, without the benchmarks), incrementally:
# what scripts/test.sh runs the suite from, and what the other scripts that need the tests' programs
# take them from. Clang compiles it much faster than GCC (JUCE's largest module in two thirds of the
# time, our sources in a quarter to three fifths); GCC compiles the code in the Release builds (the
# packages, Windows, arm64), so both compilers still see it.
# Usage: scripts/test-build.sh [targets...]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

QRW_CMAKE_ARGS="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQRW_BUILD_BENCHMARKS=OFF" \
    "$root/scripts/build.sh" "$root/build/debug" Debug "$@"

#!/usr/bin/env bash
# The test suite: installs what is missing, builds the tests and runs them all through ctest.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build/debug"

"$root/scripts/install-deps.sh"
"$root/scripts/test-build.sh"
ctest --test-dir "$build_dir" --output-on-failure -j2

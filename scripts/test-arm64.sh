#!/usr/bin/env bash
# The aarch64 suite, under qemu's user-mode emulator: builds the aarch64 release
# (scripts/build-arm64.sh) and the x86-64 qrw-render, then
#   1. runs the DSP and state tests of qrw-tests (the editor's stay on x86-64), beside 2 and 3,
#   2. renders every factory preset over the built-in drum loop and over a test signal with both
#      qrw-renders and compares the files byte for byte: they must be the same,
#   3. runs the host-level suite's tests that need no display against the aarch64 VST3 and LV2
#      bundles: scan, instantiate, process, state round trip,
#   4. checks that every shipped aarch64 binary is an AArch64 one that needs only the libraries
#      the x86-64 build needs.
# Usage: scripts/test-arm64.sh
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build/arm64"
linux_dir="$root/build/package"

# The arm64 programs run with the machine's root, where multiarch keeps the arm64 loader and
# libraries (see cmake/aarch64-linux-gnu.cmake).
qemu=(qemu-aarch64 -L /)

"$root/scripts/build-arm64.sh" QRWCompressor_VST3 QRWCompressor_LV2 QRWCompressor_Standalone \
    qrw-render qrw-tests qrw-host-tests
QRW_CMAKE_ARGS="-DQRW_BUILD_TESTS=OFF -DQRW_BUILD_BENCHMARKS=OFF" nice "$root/scripts/build.sh" "$linux_dir" Release qrw-render

work="$build_dir/arm64-test"
rm -rf "$work"
mkdir -p "$work/presets"
# The user's presets are a folder of this run's own: only the factory presets are listed.
export QRW_PRESET_DIR="$work/presets"

status=0
section() { echo "== $1 ($((SECONDS - section_start)) s so far)"; }
section_start=$SECONDS

# ---------------------------------------------------------------------------------------------
# The emulator runs a program on one core: qrw-tests runs beside the renders and the host-level
# suite, and its result is read at the end.
section "qrw-tests under qemu: the DSP, processor and state tests, started"
"${qemu[@]}" "$build_dir/tests/qrw-tests" --gtest_brief=1 \
    --gtest_filter='-Editor*:*/Editor*:FocusRings.*' > "$work/qrw-tests.txt" 2>&1 &
qrw_tests=$!

# ---------------------------------------------------------------------------------------------
section "every factory preset, aarch64 against x86-64, byte for byte"
x86_render="$linux_dir/tools/qrw-render"
arm_render=("${qemu[@]}" "$build_dir/tools/qrw-render")

"$x86_render" --demo "$work/loop.wav" > /dev/null
perl "$root/tests/arm64/test-signal.pl" "$work/signal.wav"
"$x86_render" --list-presets | sed -n 's/^  //p' > "$work/presets.txt"
"${arm_render[@]}" --list-presets | sed -n 's/^  //p' | cmp -s - "$work/presets.txt" ||
    { echo "the two builds list different presets"; status=1; }

compared=0 different=0
while IFS= read -r preset; do
    for input in loop signal; do
        x86_out="$work/$compared-x86.wav"
        arm_out="$work/$compared-arm64.wav"
        "$x86_render" --preset "$preset" "$work/$input.wav" "$x86_out" > /dev/null
        "${arm_render[@]}" --preset "$preset" "$work/$input.wav" "$arm_out" > /dev/null

        if cmp -s "$x86_out" "$arm_out"; then
            rm -f "$x86_out" "$arm_out"
        else
            echo "  $preset over the $input: $(perl "$root/tests/arm64/wav-difference.pl" "$x86_out" "$arm_out")"
            different=$((different + 1))
        fi
        compared=$((compared + 1))
    done
done < "$work/presets.txt"

presets=$(wc -l < "$work/presets.txt")
echo "  $presets presets, $compared renders compared: $((compared - different)) the same byte for byte, $different different"
[ "$presets" -eq 21 ] && [ "$different" -eq 0 ] || status=1

# ---------------------------------------------------------------------------------------------
section "the host-level suite under qemu against the aarch64 bundles"
host_tests="$build_dir/tests/host/qrw-host-tests_artefacts/Release/qrw-host-tests"
lv2_folder="$(dirname "$(find "$build_dir/QRWCompressor_artefacts" -name '*.lv2' -type d -print -quit)")"
# The editor's tests need a display, the allocation counter's a preloaded library of its own. The
# suite's reference renders come from the x86-64 qrw-render (the same samples, shown above): a
# program started from inside the emulator runs as a program of the machine.
QRW_HOST_RENDER_TOOL="$x86_render" LV2_PATH="$lv2_folder" "${qemu[@]}" "$host_tests" --gtest_brief=1 \
    --gtest_filter='-*EditorOnTheDisplay*:*Allocat*' > "$work/host-tests.txt" 2>&1 || true
tail -n 5 "$work/host-tests.txt"
grep -q '^\[  PASSED  \]' "$work/host-tests.txt" && ! grep -q '^\[  FAILED  \]' "$work/host-tests.txt" ||
    { echo "  the host-level suite failed under qemu (see $work/host-tests.txt)"; status=1; }

# ---------------------------------------------------------------------------------------------
section "qrw-tests under qemu: the result"
wait "$qrw_tests" || true
tail -n 5 "$work/qrw-tests.txt"
grep -q '^\[  PASSED  \]' "$work/qrw-tests.txt" && ! grep -q '^\[  FAILED  \]' "$work/qrw-tests.txt" ||
    { echo "  qrw-tests failed under qemu (see $work/qrw-tests.txt)"; status=1; }

# ---------------------------------------------------------------------------------------------
section "the shipped aarch64 binaries"
bash "$root/tests/arm64/check-binaries.sh" \
    "$(find "$build_dir/QRWCompressor_artefacts/Release/VST3" -name '*.so' -print -quit)" \
    "$(find "$build_dir/QRWCompressor_artefacts/Release/LV2" -name '*.so' -print -quit)" \
    "$build_dir/QRWCompressor_artefacts/Release/Standalone/QRW Compressor" \
    "$build_dir/tools/qrw-render" || status=1

section "done"
exit "$status"

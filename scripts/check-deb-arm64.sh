#!/usr/bin/env bash
# The arm64 Debian package from dist/ (scripts/package.sh), checked on this machine:
#   1. apt resolves its dependencies, computed for arm64, from the arm64 archive (simulated),
#   2. dpkg installs it into an arm64 root of its own (a fresh folder with its own dpkg database,
#      whose architecture is arm64), and lists every file it installed there,
#   3. the installed plug-ins load in the aarch64 host-level suite under qemu, which scans them,
#      reads their identity and parameters, and the installed qrw-render renders the demo loop
#      with the same bytes as the x86-64 one.
# Needs root (or sudo) for apt's simulation; the suite is the aarch64 build's (build/arm64).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build/arm64"
deb="$(find "$root/dist" -name 'qrw-compressor_*_arm64.deb' -print -quit)"
[ -n "$deb" ] || { echo "check-deb-arm64: no arm64 package in dist/: run scripts/package.sh first" >&2; exit 1; }
qemu=(qemu-aarch64 -L /)

"$root/scripts/build-arm64.sh" qrw-host-tests

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
status=0

echo "== $(basename "$deb"): $(dpkg-deb --field "$deb" Architecture), depends on $(dpkg-deb --field "$deb" Depends)"
echo "== apt's simulated install of its dependencies for arm64"
"${sudo_cmd[@]}" apt-get install --simulate --no-install-recommends "$deb" > "$build_dir/apt-simulation.txt" 2>&1 ||
    { cat "$build_dir/apt-simulation.txt"; status=1; }
sed -n 's/^Inst /  would install /p' "$build_dir/apt-simulation.txt"
grep -q "^Inst qrw-compressor:arm64 " "$build_dir/apt-simulation.txt" || { echo "  apt would not install it"; status=1; }

arm_root="$(mktemp -d)"
trap 'rm -rf "$arm_root"' EXIT
mkdir -p "$arm_root/var/lib/dpkg/info" "$arm_root/var/lib/dpkg/updates"
touch "$arm_root/var/lib/dpkg/status"
echo arm64 > "$arm_root/var/lib/dpkg/arch"

echo "== dpkg --root into an arm64 root ($arm_root)"
# Its dependencies are the root's C and C++ runtimes, which this root lacks: the suite below runs
# with the cross toolchain's and the machine's arm64 libraries instead.
dpkg --root="$arm_root" --force-depends --force-architecture --force-script-chrootless -i "$deb" 2>&1 |
    grep -v "^dpkg: warning: \|dependency problems\|depends on \|  Package \|^ *$" || true
dpkg --root="$arm_root" -L qrw-compressor | grep -E '\.so$|/bin/' | sed 's/^/  /'

installed_vst3="$arm_root/usr/lib/vst3/QRW Compressor.vst3"
[ -f "$installed_vst3/Contents/aarch64-linux/QRW Compressor.so" ] || { echo "  no aarch64-linux module in the bundle"; status=1; }

echo "== the host-level suite's identity tests under qemu on the installed plug-ins"
QRW_HOST_RENDER_TOOL="$root/build/package/tools/qrw-render" QRW_HOST_VST3="$installed_vst3" QRW_HOST_LV2="$arm_root/usr/lib/lv2" LV2_PATH="$arm_root/usr/lib/lv2" \
    "${qemu[@]}" "$build_dir/tests/host/qrw-host-tests_artefacts/Release/qrw-host-tests" --gtest_brief=1 \
    --gtest_filter='*ScanFindsOneEffectByTheVendor*:*ListsTheElevenParametersAndTheClientsBypass*:Vst3Module.FactoryDescribesTheEffect' ||
    status=1

echo "== the installed qrw-render against the x86-64 one, over the demo loop"
x86_render="$root/build/package/tools/qrw-render"
"$x86_render" --preset "Drum bus: glue" --demo "$arm_root/x86.wav" > /dev/null
"${qemu[@]}" "$arm_root/usr/bin/qrw-render" --preset "Drum bus: glue" --demo "$arm_root/arm64.wav" > /dev/null
if cmp "$arm_root/x86.wav" "$arm_root/arm64.wav"; then
    echo "  the same byte for byte"
else
    status=1
fi

exit "$status"

#!/usr/bin/env bash
# Installs the Debian package from dist/ (scripts/package.sh), checks with the host-level suite
# that hosts find the installed plug-ins in /usr/lib/vst3 and /usr/lib/lv2 and see them as they
# are, and removes the package again, checking that it leaves no file behind.
# Needs root (or sudo) for dpkg. The suite is the test build's (build/debug, scripts/test-build.sh),
# which CI has built by then.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
test_dir="$root/build/debug"
deb="$(find "$root/dist" -name "qrw-compressor_*_$(dpkg --print-architecture).deb" -print -quit)"
[ -n "$deb" ] || { echo "check-deb: no package in dist/: run scripts/package.sh first" >&2; exit 1; }

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

nice "$root/scripts/test-build.sh" qrw-host-tests

echo "== dpkg -i $(basename "$deb")"
"${sudo_cmd[@]}" dpkg -i "$deb"
mapfile -t installed < <(dpkg -L qrw-compressor)

status=0
echo "== the host-level suite's identity tests on the installed plug-ins"
QRW_HOST_VST3="/usr/lib/vst3/QRW Compressor.vst3" QRW_HOST_LV2=/usr/lib/lv2 LV2_PATH=/usr/lib/lv2 \
    "$test_dir/tests/host/qrw-host-tests_artefacts/Debug/qrw-host-tests" \
    --gtest_filter='*ScanFindsOneEffectByTheVendor*:*ListsTheElevenParametersAndTheClientsBypass*:Vst3Module.FactoryDescribesTheEffect' ||
    status=$?

echo "== dpkg -r qrw-compressor"
"${sudo_cmd[@]}" dpkg -r qrw-compressor

# Everything the package installed is gone, but for folders that other packages still use.
left=0
for path in "${installed[@]}"; do
    [ "$path" != "/." ] || continue
    if [ -e "$path" ] && ! { [ -d "$path" ] && dpkg -S "$path" > /dev/null 2>&1; }; then
        echo "left behind: $path"
        left=$((left + 1))
    fi
done
echo "$left of ${#installed[@]} installed paths left behind"
[ "$left" -eq 0 ] || status=1

exit "$status"

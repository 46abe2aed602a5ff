#!/usr/bin/env bash
# The main job: installs what is missing, builds Release, installs the VST3 bundle into ~/.vst3
# and the LV2 bundle into ~/.lv2, builds the standalone application and renders the built-in demo.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build/release"
artefacts="$build_dir/QRWCompressor_artefacts/Release"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build_dir" Release \
    QRWCompressor_VST3 QRWCompressor_LV2 QRWCompressor_Standalone qrw-render

# Replaces any earlier copy of the bundle in the per-user folder of its format.
install_bundle() {
    local bundle="$1" folder="$2"
    local name
    name="$(basename "$bundle")"
    mkdir -p "$folder"
    rm -rf "${folder:?}/$name"
    cp -R "$bundle" "$folder/"
    echo "Installed: $folder/$name"
}

install_bundle "$artefacts/VST3/QRW Compressor.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/QRW Compressor.lv2" "$HOME/.lv2"
echo "Standalone: $artefacts/Standalone/QRW Compressor"

"$build_dir/tools/qrw-render" --demo "$build_dir/demo.wav"

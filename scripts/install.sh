#!/usr/bin/env bash
# The main job: installs what is missing, builds Release, installs the VST3 bundle into ~/.vst3
# and renders the built-in demo.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build/release"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build_dir" Release QRWCompressor_VST3 qrw-render

bundle="$build_dir/QRWCompressor_artefacts/Release/VST3/QRW Compressor.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/QRW Compressor.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed: $HOME/.vst3/QRW Compressor.vst3"

"$build_dir/tools/qrw-render" --demo "$build_dir/demo.wav"

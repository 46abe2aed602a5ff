#!/usr/bin/env bash
# The Linux build's renders that the Windows suite compares the Windows build with: the built-in
# drum loop as the input, and that input through every factory preset, by the Linux qrw-render.
# Writes input.wav, presets.txt (one preset name a line) and N.wav for the preset on line N + 1.
# Usage: linux-reference.sh path/to/linux/qrw-render output-folder
set -euo pipefail

render="$1"
folder="$2"

rm -rf "$folder"
mkdir -p "$folder"

"$render" --demo "$folder/input.wav" > /dev/null
"$render" --list-presets | sed -n 's/^  //p' > "$folder/presets.txt"

index=0
while IFS= read -r preset; do
    "$render" --preset "$preset" "$folder/input.wav" "$folder/$index.wav" > /dev/null
    index=$((index + 1))
done < "$folder/presets.txt"

[ "$index" -gt 0 ] || { echo "no factory presets listed by $render" >&2; exit 1; }
echo "rendered $index presets with $render"

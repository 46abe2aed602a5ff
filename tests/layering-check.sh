#!/usr/bin/env bash
# Every include points down a layer: tools -> plugin -> editor, state, dsp -> ui. The layers under
# the plug-in are checked here: each folder may include only from itself, the layers it is built
# on and its libraries, never from a layer above it.
# Usage: layering-check.sh <source root>
set -euo pipefail
cd "$1"

status=0

check() {
    local folder="$1" allowed="$2"
    local found
    # Project includes name their folder; the generated BinaryData.h is the build's, not a layer.
    found=$(grep -nE '^\s*#\s*include\s*"' "$folder"/* | grep -vE "#\s*include\s*\"(($allowed)/|BinaryData\.h\")" || true)
    if [ -n "$found" ]; then
        echo "$folder/ includes from outside its layer:"
        echo "$found"
        status=1
    fi
}

check dsp dsp
check state state
check ui ui
check editor "editor|state|ui"

# The DSP units build on JUCE's audio basics and DSP modules only.
found=$(grep -nE '^\s*#\s*include\s*<juce_' dsp/* | grep -vE '<juce_(audio_basics|dsp)/' || true)
if [ -n "$found" ]; then
    echo "dsp/ includes JUCE modules beyond audio basics and DSP:"
    echo "$found"
    status=1
fi

[ $status -eq 0 ] && echo "layering: dsp/, state/, ui/ and editor/ include nothing from above"
exit $status

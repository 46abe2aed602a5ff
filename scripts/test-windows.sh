#!/usr/bin/env bash
# The Windows suite: builds the Windows release (scripts/build-windows.sh), then runs its tests
# through ctest: the host-level suite under Wine against the Windows VST3 module, in a virtual
# X display (Wine draws JUCE's windows and the editor there), the check of what the binaries
# import and export, and the comparison with the Linux build's audio, whose figure it prints.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build/windows"

"$root/scripts/build-windows.sh" qrw-host-tests

# The build tree's own Wine prefix, made once before the tests, not by the first of them. wineboot
# returns while the new prefix is still being set up in the background; until that ends, Wine's
# DXGI can refuse to start, and JUCE's window code does not survive that (it dereferences the
# factory it failed to get). So wait for every Wine process of the set-up to finish.
export WINEPREFIX="$build_dir/wine"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$build_dir/wine-run" wineboot --init 2> /dev/null
    /usr/lib/wine/wineserver -w
fi

status=0
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build_dir" --output-on-failure -j2 || status=$?

# Wine's server outlives the last program by a few seconds; end it with the run.
/usr/lib/wine/wineserver -k 2> /dev/null || true

cat "$build_dir/tests/host/windows/linux-windows-difference.txt" 2> /dev/null || true
exit "$status"

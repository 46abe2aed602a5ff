#!/usr/bin/env bash
# The factory presets render the very bytes they rendered when they were made: the drum loop
# through each of them, compared with the checksums in preset-renders.sha256. A change to the
# audio path that moves any sample of any preset fails here.
# Usage: preset-renders-test.sh path/to/qrw-render
set -euo pipefail

render="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

bash "$here/host/windows/linux-reference.sh" "$render" "$work/renders"
grep -v '^#' "$here/preset-renders.sha256" > "$work/expected.sha256"

if ! (cd "$work/renders" && sha256sum --quiet -c "$work/expected.sha256"); then
    echo "FAIL: the renders above differ from the factory presets' own"
    exit 1
fi

echo "the drum loop and its $(($(wc -l < "$work/expected.sha256") - 1)) preset renders are byte-identical"

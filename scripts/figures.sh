#!/usr/bin/env bash
# The user's guide's figures: measures the processor with qrw-measure into docs/plots (one CSV per
# figure) and draws them with scripts/plot-figures.py. Installs what is missing first.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build/debug"

"$root/scripts/install-deps.sh" python3-matplotlib
"$root/scripts/test-build.sh" qrw-measure

"$build_dir/tools/qrw-measure" "$root/docs/plots"
/usr/bin/python3 "$root/scripts/plot-figures.py" "$root/docs/plots"

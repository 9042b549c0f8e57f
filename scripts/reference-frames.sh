#!/usr/bin/env bash
# Takes the Windows program's reference frames anew under Wine and keeps their
# checksums in tests/harness/windows_frames.json (the Linux and browser
# pixel tests compare with them); the pictures themselves land in
# build/win/reference-frames. Run it after a change meant to alter the pictures,
# and commit the file with the change.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" windows
cmake --preset windows >/dev/null
cmake --build --preset windows
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
PYTHONPATH="$here/tests" python3 -m harness.reference write "$here/build/win" "$here/build/win/reference-frames"

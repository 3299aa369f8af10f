#!/usr/bin/env bash
# The line profile window on a real X server with a scripted 500-sample colour profile
# and its statistics line, captured from outside and compared with its golden picture.
#   profile_x11_test.sh <kx_profile_gallery> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden picture (look at it before committing).
set -euo pipefail
source "$(dirname "$0")/../../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; goldens="$2"; work="$3"
x11_private_folders "$work" $((1 - inner_run))

inner() {
  set -euo pipefail
  x11_start Profile "$program"
  x11_capture_settled "$work/profile_window.png" "$wid"
  kill "$pid"; wait "$pid" || true
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$goldens" "$work"
x11_check_goldens "$work/profile_window.png:$goldens/profile_window.png"

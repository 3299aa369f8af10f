#!/usr/bin/env bash
# The image colour composite dialog with three channels and its channel list on a real
# X server, captured from outside and compared with its golden picture.
#   composite_x11_test.sh <kx_composite_gallery> <picture folder> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden picture (look at it before committing).
set -euo pipefail
source "$(dirname "$0")/../../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; pictures="$2"; goldens="$3"; work="$4"
x11_private_folders "$work" $((1 - inner_run))

inner() {
  set -euo pipefail
  x11_start "Color Composite" "$program" "$pictures"
  x11_capture_settled "$work/composite_dialog.png" "$wid"
  kill "$pid"; wait "$pid" || true
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$pictures" "$goldens" "$work"
x11_check_goldens "$work/composite_dialog.png:$goldens/composite_dialog.png"

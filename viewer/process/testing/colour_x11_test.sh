#!/usr/bin/env bash
# The dye list dialog and the colour selection dialog (with its hue strip) on a real X
# server over a committed dye file, captured from outside and compared with their
# golden pictures.
#   colour_x11_test.sh <kx_colour_gallery> <dye file> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden pictures (look at them before committing).
set -euo pipefail
source "$(dirname "$0")/../../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; dyes="$2"; goldens="$3"; work="$4"
x11_private_folders "$work" $((1 - inner_run))

inner() {
  set -euo pipefail
  x11_start "Edit Dye List" "$program" dyes "$dyes"
  x11_capture_settled "$work/dye_list_dialog.png" "$wid"
  kill "$pid"; wait "$pid" || true
  x11_start "Select Color" "$program" select "$dyes"
  x11_capture_settled "$work/colour_select_dialog.png" "$wid"
  kill "$pid"; wait "$pid" || true
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$dyes" "$goldens" "$work"
x11_check_goldens "$work/dye_list_dialog.png:$goldens/dye_list_dialog.png" \
  "$work/colour_select_dialog.png:$goldens/colour_select_dialog.png"

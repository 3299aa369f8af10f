#!/usr/bin/env bash
# The filter sheet on a real X server, on each of its pages over a 320 x 240 colour
# chart with the sample preview: each window is captured from outside and compared
# with its golden picture.
#   filter_x11_test.sh <kx_filter_gallery> <picture> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden pictures (look at them before committing).
set -euo pipefail
source "$(dirname "$0")/../../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; picture="$2"; goldens="$3"; work="$4"
x11_private_folders "$work" $((1 - inner_run))
# The golden's name by page index.
pages=(filter_sheet_enhance filter_sheet_edge filter_sheet_morphology)

inner() {
  set -euo pipefail
  local index
  for index in "${!pages[@]}"; do
    x11_start "Filters" "$program" "$picture" "$index"
    x11_capture_settled "$work/${pages[$index]}.png" "$wid"
    kill "$pid"; wait "$pid" || true
  done
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$picture" "$goldens" "$work"
checks=()
for name in "${pages[@]}"; do checks+=("$work/$name.png:$goldens/$name.png"); done
x11_check_goldens "${checks[@]}"

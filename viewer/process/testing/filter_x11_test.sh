#!/usr/bin/env bash
# The filter sheet on a real X server, on each of its pages over a 320 x 240 colour
# chart (the first three with the sample preview), the kernel editor on "well 5x5" and
# the non-local-means dialog: each window is captured from outside and compared with
# its golden picture.
#   filter_x11_test.sh <kx_filter_gallery> <picture> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden pictures (look at them before committing).
set -euo pipefail
source "$(dirname "$0")/../../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; picture="$2"; goldens="$3"; work="$4"
x11_private_folders "$work" $((1 - inner_run))
# Each shot: the golden's name, the window's name and what the program shows.
shots=(
  "filter_sheet_enhance:Filters:0"
  "filter_sheet_edge:Filters:1"
  "filter_sheet_morphology:Filters:2"
  "filter_sheet_kernel:Filters:3"
  "kernel_editor_well5:Kernel:editor"
  "filter_nlm:Non Local Means:nlm"
)

inner() {
  set -euo pipefail
  local shot name window what
  for shot in "${shots[@]}"; do
    IFS=: read -r name window what <<<"$shot"
    x11_start "$window" "$program" "$picture" "$what"
    x11_capture_settled "$work/$name.png" "$wid"
    kill "$pid"; wait "$pid" || true
  done
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$picture" "$goldens" "$work"
checks=()
for shot in "${shots[@]}"; do
  name="${shot%%:*}"
  checks+=("$work/$name.png:$goldens/$name.png")
done
x11_check_goldens "${checks[@]}"

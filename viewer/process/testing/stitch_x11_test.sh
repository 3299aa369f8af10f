#!/usr/bin/env bash
# The stitching wizard on a real X server over three copies of a 320 x 240 colour
# chart: the image page with the three picked, then the first and the second option
# page with the shipped values; each window is captured from outside and compared
# with its golden picture.
#   stitch_x11_test.sh <kx_stitch_gallery> <picture> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden pictures (look at them before committing).
set -euo pipefail
source "$(dirname "$0")/../../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; picture="$2"; goldens="$3"; work="$4"
x11_private_folders "$work" $((1 - inner_run))
# Each shot: the golden's name and the page the program shows.
shots=(
  "stitch_images:images"
  "stitch_options1:options1"
  "stitch_options2:options2"
)

inner() {
  set -euo pipefail
  local shot name page
  for shot in "${shots[@]}"; do
    IFS=: read -r name page <<<"$shot"
    x11_start Stitching "$program" "$picture" "$page"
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

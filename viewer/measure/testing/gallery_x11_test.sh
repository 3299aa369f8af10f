#!/usr/bin/env bash
# The measurement gallery on a real X server: each scene at each zoom is captured
# from outside and compared with its golden picture.
#   gallery_x11_test.sh <kx_measure_gallery> <picture> <golden dir> <work dir> [scene]
# The scene is "base" unless named.
# KX_UPDATE_GOLDENS=1 rewrites the golden pictures (look at them before committing).
set -euo pipefail
source "$(dirname "$0")/../../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; picture="$2"; goldens="$3"; work="$4"; scene="${5:-base}"
x11_private_folders "$work" $((1 - inner_run))

inner() {
  set -euo pipefail
  for zoom in 1 2; do
    x11_start "Measurement gallery" "$program" "$picture" "$scene" "$zoom"
    x11_capture_settled "$work/${scene}_zoom$zoom.png" "$wid"
    kill "$pid"; wait "$pid" || true
  done
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$picture" "$goldens" "$work" "$scene"
x11_check_goldens "$work/${scene}_zoom1.png:$goldens/gallery_${scene}_zoom1.png" \
  "$work/${scene}_zoom2.png:$goldens/gallery_${scene}_zoom2.png"

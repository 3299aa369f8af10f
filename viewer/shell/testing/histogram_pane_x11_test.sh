#!/usr/bin/env bash
# The histogram pane docked in a main frame on a real X server, showing a 320 x 240
# colour chart's three histograms on the logarithmic axis zoomed in once with the statistics line, the mouse
# resting over a bin so the line reads that bin out: the main window is captured from
# outside and compared with its golden picture.
#   histogram_pane_x11_test.sh <kx_histogram_pane_gallery> <picture> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden picture (look at it before committing).
set -euo pipefail
source "$(dirname "$0")/../../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; picture="$2"; goldens="$3"; work="$4"
x11_private_folders "$work" $((1 - inner_run))

inner() {
  set -euo pipefail
  rm -f "$work/graph"
  x11_start Kestrix "$program" "$picture" "$work/graph"
  local i
  for i in $(seq 1 100); do [ -s "$work/graph" ] && break; sleep 0.1; done
  [ -s "$work/graph" ] || { echo "the gallery did not place its graph"; return 1; }
  local x y w h
  read -r x y w h <"$work/graph"
  # Over the graph, two fifths across and half way down.
  xdotool mousemove $((x + w * 2 / 5)) $((y + h / 2))
  x11_capture_settled "$work/histogram_pane_docked.png" "$wid"
  kill "$pid"; wait "$pid" || true
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$picture" "$goldens" "$work"
x11_check_goldens "$work/histogram_pane_docked.png:$goldens/histogram_pane_docked.png"

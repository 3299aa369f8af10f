#!/usr/bin/env bash
# The real program on a real X server with a simulated monochrome camera: capture
# option dialogs opened as a user opens them, each captured from outside and matched
# with its golden picture. "Video &Overlay..." from the Setup menu shows the overlay
# sheet; its marker page with type 4 (cross and rectangle) shows the values of both
# shapes, the offsets and the rotation. Ctrl+Q then ends the program with 0.
#   x11_capture_pages_test.sh <kestrix> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden pictures (look at them before committing).
#
# A further dialog adds a capture function below (open it, capture its window into
# $work, close it), calls it in inner(), and adds its golden to `checks`.
set -euo pipefail
source "$(dirname "$0")/../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; goldens="$2"; work="$3"
x11_private_folders "$work" $((1 - inner_run))
export OSTREL_SIMULATE=SIM-M15B2:static

# The dialog window of this program with the whole title <title>, once it shows.
dialog_window() {
  timeout 30 xdotool search --sync --all --onlyvisible --pid "$pid" --name "^$1\$" | head -1
}

# Setup, "Video &Overlay...": the sheet; its list's second entry, the marker page,
# whose type box, opened, takes type 4 from the keyboard (its entries in type order,
# from "None").
capture_overlay_sheet() {
  xdotool key alt+s
  sleep 0.5
  xdotool key o
  local sheet; sheet=$(dialog_window "Video Overlay")
  xdotool windowfocus --sync "$sheet"
  xdotool mousemove --window "$sheet" 35 32 click 1
  xdotool mousemove --window "$sheet" 395 30 click 1
  sleep 0.5
  xdotool key Down Down Down Down Return
  xdotool mousemove 1300 760
  x11_capture_settled "$work/overlay_marker.png" "$sheet"
  # Cancel: the engine's records stay as they were.
  xdotool key Escape
}

inner() {
  set -euo pipefail
  x11_start Kestrix "$program"
  xdotool windowfocus --sync "$wid"
  x11_capture_settled "$work/opened.png"
  capture_overlay_sheet
  xdotool windowfocus --sync "$wid"; xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$goldens" "$work"

checks=("$work/overlay_marker.png:$goldens/overlay_sheet_marker.png")
x11_check_goldens "${checks[@]}"

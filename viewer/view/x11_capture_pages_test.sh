#!/usr/bin/env bash
# The real program on a real X server with a simulated monochrome camera: capture
# option dialogs opened as a user opens them, each captured from outside and matched
# with its golden picture. "Video &Overlay..." from the Setup menu shows the overlay
# sheet; its marker page with type 4 (cross and rectangle) shows the values of both
# shapes, the offsets and the rotation. Ctrl+Q then ends the program with 0. A second
# start in the astronomy edition (its signed branding in a data folder of its own) opens
# the camera's live view from the camera dock; the toolbar's "ST4 Test" button shows the
# guide-pulse tool window with its five icon buttons round the pulse length.
#   x11_capture_pages_test.sh <kestrix> <golden dir> <work dir> <astronomy branding file>
# KX_UPDATE_GOLDENS=1 rewrites the golden pictures (look at them before committing).
#
# A further dialog adds a capture function below (open it, capture its window into
# $work, close it), calls it in inner(), and adds its golden to `checks`.
set -euo pipefail
source "$(dirname "$0")/../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; goldens="$2"; work="$3"; astronomy_branding="$4"
x11_private_folders "$work" $((1 - inner_run))
export OSTREL_SIMULATE=SIM-M15B2:static

# The dialog window of this program with the whole title <title>, once it shows.
dialog_window() {
  x11_search --sync --all --onlyvisible --pid "$pid" --name "^$1\$" | head -1
}

# Setup, "Video &Overlay...": the sheet; its list's second entry, the marker page,
# whose closed type box takes type 4 from the wheel (its entries in type order, from
# "None"): keys in its opened list would need the list to stay open, and on a busy
# machine a late mouse release closes it, so Return would press OK.
capture_overlay_sheet() {
  xdotool key alt+s
  sleep 0.5
  xdotool key o
  local sheet; sheet=$(dialog_window "Video Overlay")
  xdotool windowfocus --sync "$sheet"
  xdotool mousemove --window "$sheet" 35 32 click 1
  xdotool mousemove --window "$sheet" 395 30
  xdotool click --repeat 10 --delay 30 4
  xdotool click --repeat 4 --delay 30 5
  xdotool mousemove 1300 760
  x11_capture_settled "$work/overlay_marker.png" "$sheet"
  # Cancel: the engine's records stay as they were.
  xdotool key Escape
}

# The astronomy edition: its branding beside the program's own language tables.
start_astronomy_edition() {
  local data="$work/astronomy-data"
  mkdir -p "$data"
  ln -sfn "$(cd "$(dirname "$program")/../share/kestrix" && pwd)/xlate" "$data/xlate"
  cp "$astronomy_branding" "$astronomy_branding.sig" "$data/"
  KESTRIX_DATA_DIR="$data" x11_start Nightdeck "$program"
}

# The camera dock's first entry opens the live view; the toolbar's last button, once
# the camera runs, opens the guide-pulse window (clicked again only if none showed).
capture_guide_pulse() {
  # The camera dock has its device list once the screen is still.
  x11_capture_settled "$work/astronomy_started.png"
  xdotool mousemove 60 123 click 1
  local dialog="" i
  for i in $(seq 1 20); do
    sleep 1
    xdotool mousemove 843 37 click 1
    dialog=$(x11_search --within 3 --sync --all --onlyvisible --pid "$pid" --name "^ST4( — Nightdeck)?\$" | head -1) || true
    [ -n "$dialog" ] && break
  done
  [ -n "$dialog" ] || { echo "the guide-pulse window did not open"; return 1; }
  xdotool mousemove 1300 760
  x11_capture_settled "$work/guide_pulse.png" "$dialog"
  xdotool windowfocus --sync "$dialog"; xdotool key Escape
}

inner() {
  set -euo pipefail
  x11_start Kestrix "$program"
  xdotool windowfocus --sync "$wid"
  x11_capture_settled "$work/opened.png"
  capture_overlay_sheet
  xdotool windowfocus --sync "$wid"; xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix

  start_astronomy_edition
  xdotool windowfocus --sync "$wid"
  capture_guide_pulse
  xdotool windowfocus --sync "$wid"; xdotool key ctrl+q
  x11_expect_end "$pid" 0 "kestrix in the astronomy edition"
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$goldens" "$work" "$astronomy_branding"

checks=("$work/overlay_marker.png:$goldens/overlay_sheet_marker.png"
        "$work/guide_pulse.png:$goldens/guide_pulse_dialog.png:228x106+0+0")
x11_check_goldens "${checks[@]}"

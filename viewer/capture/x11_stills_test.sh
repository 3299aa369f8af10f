#!/usr/bin/env bash
# The real program on a real X server captures a still of a simulated camera. The
# camera's entry in the camera dock's device list is clicked as a user would; once
# its live picture shows, the capture hot key (Ctrl+Alt+Shift+F8) is pressed and the
# captured picture opens in a new image window. The screen, captured from outside,
# matches the golden picture: the new tab's title "0001", the camera's pattern at the
# live zoom and the image window's status panes. Ctrl+Q then asks whether to save
# the new picture; "No" ends the program with 0.
#   x11_stills_test.sh <kestrix> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden picture (look at it before committing).
set -euo pipefail
source "$(dirname "$0")/../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; goldens="$2"; work="$3"
x11_private_folders "$work" $((1 - inner_run))
# Every frame carries the same pattern, so the captured picture is repeatable.
export OSTREL_SIMULATE=SIM-M15B2:static

# The screen above the status bar, where nothing moves once the live picture is shown.
still_part=1920x770+0+0
# The tab strip, where the new window's tab appears.
tabs=700x26+300+60

# Waits up to 20 s until <region> of the screen differs from <picture>.
wait_for_change() {
  local picture="$1" region="$2" i
  for i in $(seq 1 40); do
    import -window root "$work/now.png"
    [ "$(compare -metric AE "$work/now.png[$region]" "$picture[$region]" null: 2>&1 || true)" = 0 ] || return 0
    sleep 0.5
  done
  echo "nothing changed within 20 s in $region"; return 1
}

inner() {
  set -euo pipefail
  x11_start Kestrix "$program"
  xdotool windowfocus --sync "$wid"
  x11_capture_settled_within "$work/started.png" "$still_part"
  # The camera's entry, the first of the camera dock's device list.
  xdotool mousemove 60 123 click 1
  x11_capture_live "$work/live.png" "$goldens/live_window.png"
  xdotool windowfocus --sync "$wid"; xdotool key ctrl+alt+shift+F8
  wait_for_change "$work/live.png" "$tabs"
  x11_capture_settled_within "$work/captured.png" "$still_part"
  # The captured picture is not saved yet: the close question, answered No.
  x11_quit_answering_no
  [ "$asked" = 1 ] || { echo "Ctrl+Q asked nothing about the unsaved still"; exit 1; }
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$goldens" "$work"

# The tabs with the new one's title, the picture inside the new view, the image
# window's status panes.
regions=$tabs:940x660+332+114:1090x22+300+778
x11_check_goldens "$work/captured.png:$goldens/captured_still.png:$regions"

#!/usr/bin/env bash
# The real program on a real X server stitches a simulated camera live. The camera's
# entry in the camera dock's device list is clicked as a user would; once the view
# shows the camera's picture (as in the live window's golden picture), Stitch
# (Ctrl+Shift+T) is pressed in the live window and the stitching window opens. The
# camera streams one still pattern, so every frame lands on the first: the screen,
# captured from outside, shows the checker canvas with the pattern in its middle, the
# green match rectangle round it and "Match: 100.0%" above it under the tab
# "Stitching1*", and matches the golden picture. Ctrl+Q then asks whether to keep the
# stitching window's picture; "No" ends the program with 0.
#   x11_stitch_test.sh <kestrix> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden picture (look at it before committing).
set -euo pipefail
source "$(dirname "$0")/../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; goldens="$2"; work="$3"
x11_private_folders "$work" $((1 - inner_run))
# Every frame carries the same pattern, so the stitched canvas is repeatable.
export OSTREL_SIMULATE=SIM-M15B2:static

# The screen above the status bar, where nothing moves once the frame is placed.
still_part=1920x770+0+0
# The view's area of the live window, and a point on the top edge of the match
# rectangle in the stitching window.
view_part=940x660+332+114
match_point=700,324

# Polls the screen for up to <seconds> until <check> <screen capture> succeeds; the
# machine may be busy, so no fixed pause counts.
wait_for_screen() {  # <seconds> <what> <check...>
  local seconds="$1" what="$2" end; shift 2
  end=$(( $(date +%s) + seconds ))
  while [ "$(date +%s)" -lt "$end" ]; do
    import -window root "$work/poll.png"
    if "$@" "$work/poll.png"; then return 0; fi
    sleep 0.3
  done
  echo "$what: not shown within $seconds s (last screen: $work/poll.png)"; return 1
}
# The camera's frames reached the view, which then shows the picture of the live
# window's golden: the window's commands know by now that there is a frame to stitch.
shows_camera_picture() {  # <screen capture>
  [ "$(x11_differing_pixels "$1" "$goldens/live_window.png" "$view_part")" = 0 ]
}
shows_match_rectangle() {  # <screen capture>
  [ "$(identify -format "%[pixel:p{$match_point}]" "$1")" = 'srgb(0,255,0)' ]
}

inner() {
  set -euo pipefail
  x11_start Kestrix "$program"
  xdotool windowfocus --sync "$wid"
  x11_capture_settled_within "$work/started.png" "$still_part"
  # The camera's entry, the first of the camera dock's device list.
  xdotool mousemove 60 123 click 1
  wait_for_screen 60 "the camera's picture in the live window" shows_camera_picture
  xdotool windowfocus --sync "$wid"; xdotool key ctrl+shift+t
  wait_for_screen 60 "the green match rectangle" shows_match_rectangle
  x11_capture_settled_within "$work/stitching.png" "$still_part"
  x11_quit_answering_no
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$goldens" "$work"

# The two tabs, the stitching window's "Stitching1*", and the canvas round the frame
# with the match rectangle and its text.
x11_check_goldens "$work/stitching.png:$goldens/live_stitching.png:260x26+308+60:$view_part"

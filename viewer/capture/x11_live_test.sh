#!/usr/bin/env bash
# The real program on a real X server shows a simulated camera live. The camera's
# entry in the camera dock's device list is clicked as a user would; once its first
# frames are shown the screen is captured from outside and matches the golden picture
# of the live window: the tab's title "Video [M15B2]", the camera's still test chart (its "F"
# top left, the grey patches in the order of their colours' brightness) at
# the fitted zoom (the zoom box's percentage) and the live-size pane. The frame-rate
# and status panes change with every frame and count only in the loose whole-screen
# comparison. Ctrl+Q ends the program with 0.
#   x11_live_test.sh <kestrix> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden picture (look at it before committing).
set -euo pipefail
source "$(dirname "$0")/../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; goldens="$2"; work="$3"
x11_private_folders "$work" $((1 - inner_run))
# Every frame carries the same pattern, so a picture of the live view is repeatable.
export OSTREL_SIMULATE=SIM-M15B2:static

# The screen above the status bar, where nothing moves once the live picture is shown.
still_part=1920x770+0+0

inner() {
  set -euo pipefail
  x11_start Kestrix "$program"
  xdotool windowfocus --sync "$wid"
  x11_capture_settled_within "$work/started.png" "$still_part"
  # The camera's entry, the first of the camera dock's device list.
  xdotool mousemove 60 123 click 1
  # A live window that never shows is told of here; the golden check below then fails
  # and marks where the last capture differs.
  x11_capture_live "$work/live.png" "$goldens/live_window.png" || true
  x11_capture_settled_within "$work/live.png" "$still_part"
  xdotool windowfocus --sync "$wid"; xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$goldens" "$work"

# The tab with its title, the zoom box, the live picture inside the view, the live-size pane.
regions=150x26+308+60:84x24+116+25:940x660+332+114:120x20+833+779
x11_check_goldens "$work/live.png:$goldens/live_window.png:$regions"

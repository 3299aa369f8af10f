#!/usr/bin/env bash
# The real program on a real X server opens the picture named on its command line in
# an image window. A first start sizes the main window down and quits, so the saved
# geometry leaves less room than the picture needs and the window opens at a fitted
# zoom below 100 %. The screen captured from outside then matches the first golden
# picture (the picture at its fitted zoom inside the ruler strips, the zoom box's
# percentage, the tab's title without an asterisk, the undo pane with its opening
# step); Ctrl+1 in the view shows the picture at 100 % (the second golden picture),
# and Ctrl+Q ends the program with 0 without a question (nothing was changed).
#   x11_view_test.sh <kestrix> <picture> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden pictures (look at them before committing).
set -euo pipefail
source "$(dirname "$0")/../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; picture="$2"; goldens="$3"; work="$4"
x11_private_folders "$work" $((1 - inner_run))
# The title is the file's name, whatever the source tree's path.
[ "$inner_run" = 1 ] || cp "$picture" "$work/colour_chart.png"
export OSTREL_SIMULATE=SIMCMOS

inner() {
  set -euo pipefail
  # First start: a smaller main window, kept in the settings at the end.
  x11_start Kestrix "$program"
  xdotool windowsize --sync "$wid" 900 600
  sleep 1
  xdotool windowfocus --sync "$wid"; xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix

  # Second start with the picture on the command line.
  x11_start Kestrix "$program" "$work/colour_chart.png"
  xdotool windowfocus --sync "$wid"
  x11_capture_settled "$work/opened.png"  # the window has painted the opened picture
  # The left dock's third tab: the undo pane.
  xdotool mousemove 133 563 click 1
  # Back into the view (a click on the background beside the picture), so the keys reach it.
  xdotool mousemove 400 300 click 1
  x11_capture_changed "$work/fitted.png" "$work/opened.png"
  xdotool key ctrl+1
  x11_capture_changed "$work/actual_size.png" "$work/fitted.png"
  xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$picture" "$goldens" "$work"

# What the test is about must match where it is on the screen: the tab with its title,
# the zoom box, the undo pane's list and the view inside the ruler strips.
regions=1086x34+306+56:88x26+116+25:300x440+0+108:1066x468+326+110
x11_check_goldens "$work/fitted.png:$goldens/image_window_fitted.png:$regions" \
  "$work/actual_size.png:$goldens/image_window_actual_size.png:$regions"

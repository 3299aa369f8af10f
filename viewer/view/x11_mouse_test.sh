#!/usr/bin/env bash
# The real program on a real X server: a picture opened from the command line, Image
# Select chosen from the main toolbar as a user would, and a selection dragged over
# the picture with the mouse. The screen captured from outside then matches the
# golden picture: the dotted selection with its eight handles where the drag left
# it, the Image Select button shown pressed, and the measurement drop-downs of the
# toolbar enabled for the image window. Ctrl+Q ends the program with 0 without a
# question (a selection changes nothing in the picture).
#   x11_mouse_test.sh <kestrix> <picture> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden picture (look at it before committing).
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
  x11_start Kestrix "$program" "$work/colour_chart.png"
  xdotool windowfocus --sync "$wid"
  x11_capture_settled "$work/opened.png"
  # The main toolbar's Image Select button.
  xdotool mousemove 254 37 click 1
  # A drag from the yellow bar's top left to the orange patch, in steps as a hand moves.
  xdotool mousemove 640 260 mousedown 1
  for step in 1 2 3 4 5 6; do xdotool mousemove $((640 + step * 40)) $((260 + step * 50)); done
  xdotool mouseup 1
  # The pointer away from the picture, so no cursor shape differs between runs.
  xdotool mousemove 1300 700
  x11_capture_settled "$work/selected.png"
  xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$picture" "$goldens" "$work"

# What the test is about: the toolbar with its button and drop-downs, and the view
# with the selection.
regions=1390x30+0+22:1066x468+326+130
x11_check_goldens "$work/selected.png:$goldens/image_select_drag.png:$regions"

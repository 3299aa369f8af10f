#!/usr/bin/env bash
# The real program on a real X server: a picture opened from the command line, a
# rectangle selected with Image Select, cropped with Ctrl+Shift+C and inverted with
# "&Invert" from the Image menu, as a user would. The screen captured from outside
# then matches the golden picture: the cropped, inverted picture, the image status
# panes (path, zoom, size, calibration, bit count) and the undo pane with its three
# steps. Ctrl+Q then asks whether to save the changed picture; No ends with 0.
#   x11_commands_test.sh <kestrix> <picture> <golden dir> <work dir>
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
  # The main toolbar's Image Select button, then a drag over the middle bars.
  xdotool mousemove 254 37 click 1
  xdotool mousemove 640 260 mousedown 1
  for step in 1 2 3 4 5 6; do xdotool mousemove $((640 + step * 40)) $((260 + step * 50)); done
  xdotool mouseup 1
  xdotool key ctrl+shift+c
  x11_capture_changed "$work/cropped.png" "$work/opened.png"
  # Image, Invert: the first item of the menu with the mnemonic I.
  xdotool key alt+i
  sleep 0.5
  xdotool key i Return
  # The undo pane's tab, then the pointer away from everything that reacts to it.
  xdotool mousemove 133 763 click 1
  xdotool mousemove 1300 700
  x11_capture_changed "$work/inverted.png" "$work/cropped.png"
  xdotool key ctrl+q
  # The question about the changed picture, once it shows: No.
  x11_capture_changed "$work/quit.png" "$work/inverted.png"
  xdotool mousemove 684 378 click 1
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$picture" "$goldens" "$work"

# What the test is about: the menu bar, the undo pane, the view and the status bar (the
# path pane, which shows where the tree lies, within the whole picture's tolerance).
regions=1390x30+0+0:300x500+0+60:1066x468+326+130:1215x24+175+776
x11_check_goldens "$work/inverted.png:$goldens/view_commands_crop_invert.png:$regions"

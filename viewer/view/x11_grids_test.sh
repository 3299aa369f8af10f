#!/usr/bin/env bash
# The real program on a real X server over a calibrated picture: a magnification
# "10X" of 2,000,000 pixels per metre is current and the unit is micrometres, so the
# rulers count in that unit with their power note. A grid line is dragged out of each
# ruler in Manual Grids, then Divide with 50 pixels replaces them with the divided
# grid; a second capture shows the calibration dialog with its red line and result.
# Both captures match their golden pictures.
#   x11_grids_test.sh <kestrix> <fixture tool> <picture> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden pictures (look at them before committing).
set -euo pipefail
source "$(dirname "$0")/../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; fixture="$2"; picture="$3"; goldens="$4"; work="$5"
x11_private_folders "$work" $((1 - inner_run))
export XDG_DATA_HOME="$work/data"
if [ "$inner_run" = 0 ]; then
  cp "$picture" "$work/colour_chart.png"
  mkdir -p "$XDG_DATA_HOME/Halvane/Kestrix"
  # Unit 4: micrometres.
  "$fixture" "$XDG_DATA_HOME/Halvane/Kestrix/kestrix.magn" "$XDG_DATA_HOME/Halvane/Kestrix/kestrix.unit" 10X 2000000 4
fi
export OSTREL_SIMULATE=SIMCMOS

inner() {
  set -euo pipefail
  x11_start Kestrix "$program" "$work/colour_chart.png"
  xdotool windowfocus --sync "$wid"
  x11_capture_settled "$work/opened.png"
  # Calibrate from the main toolbar; the dialog goes below the main window, so the
  # line and its label stay in sight. 256 um over the default line of 512 pixels is
  # the magnification's 2,000,000 pixels per metre; Apply calibrates the picture.
  xdotool mousemove 1029 37 click 1
  dialog=$(x11_search --sync --onlyvisible --name '^Calibrate$' | head -1)
  xdotool windowmove --sync "$dialog" 1000 820
  xdotool mousemove 1161 867 click 1 type 256
  xdotool mousemove 1049 986 click 1
  xdotool mousemove 1300 700
  x11_capture_settled "$work/calibrate.png"
  # Cancel keeps the picture's calibration; nanometres in the toolbar's unit box put
  # the power note on the rulers.
  xdotool mousemove 1566 986 click 1
  xdotool mousemove 1191 37 click 1
  sleep 1
  xdotool key Down Return
  # Manual Grids from the ruler's menu, then a line out of each ruler's start.
  xdotool mousemove 923 100 click 3
  sleep 1
  xdotool key g
  sleep 1
  xdotool key m
  sleep 1
  xdotool mousemove 327 100 mousedown 1
  for step in 1 2 3 4 5 6; do xdotool mousemove $((327 + step * 70)) 100; done
  xdotool mouseup 1
  xdotool mousemove 318 111 mousedown 1
  for step in 1 2 3 4 5 6; do xdotool mousemove 318 $((111 + step * 60)); done
  xdotool mouseup 1
  xdotool mousemove 1300 700
  x11_capture_settled "$work/manual.png"
  # Divide with 50 pixels (the first unit of the dialog's box).
  xdotool mousemove 923 100 click 3
  sleep 1
  xdotool key g
  sleep 1
  xdotool key d
  x11_search --sync --onlyvisible --name '^Divide$' >/dev/null
  xdotool type 50
  xdotool key Tab Home
  sleep 1
  xdotool key Return
  xdotool mousemove 1300 700
  x11_capture_settled "$work/divided.png"
  # The closed dialogs took the focus away: give it back before the key.
  xdotool windowfocus --sync "$wid"
  xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$fixture" "$picture" "$goldens" "$work"

# What the test is about: the view with its rulers, the toolbar's calibration and unit
# boxes, and the calibration dialog.
view=1085x692+307+88
boxes=420x30+1040+22
x11_check_goldens "$work/calibrate.png:$goldens/grids_calibrate.png:$view:$boxes:620x192+1000+820" \
  "$work/manual.png:$goldens/grids_manual.png:$view:$boxes" \
  "$work/divided.png:$goldens/grids_divided.png:$view:$boxes"

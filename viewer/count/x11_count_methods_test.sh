#!/usr/bin/env bash
# The real program on a real X server: a picture of coloured discs opened from the
# command line, "&Auto..." chosen from the Process menu's "Segmentation & Count"
# submenu, the colour-cube method dialog opened from the Add menu and two colours
# picked on the picture (the red and the green discs at the top right), then the class
# confirmed and the histogram method dialog of a second class opened. The screens
# captured from outside match the golden pictures: the colour-cube dialog with the
# red and green discs previewed in the class colour, then the histogram dialog with
# the picture's histogram and the preview of the whole range.
#   x11_count_methods_test.sh <kestrix> <picture> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden pictures (look at them before committing).
set -euo pipefail
source "$(dirname "$0")/../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; picture="$2"; goldens="$3"; work="$4"
x11_private_folders "$work" $((1 - inner_run))
# The title is the file's name, whatever the source tree's path.
[ "$inner_run" = 1 ] || cp "$picture" "$work/count_methods.png"
export OSTREL_SIMULATE=SIMCMOS

inner() {
  set -euo pipefail
  x11_start Kestrix "$program" "$work/count_methods.png"
  xdotool windowfocus --sync "$wid"
  x11_capture_settled "$work/opened.png"
  # Process > Segmentation & Count > Auto...
  xdotool key alt+p c a
  x11_capture_changed "$work/window.png" "$work/opened.png"
  # The window's Add button, then Color Cube... by its mnemonic.
  xdotool mousemove 848 291 click 1
  x11_capture_changed "$work/add_menu.png" "$work/window.png"
  xdotool key c
  # The dialog moved aside, so the picture is in sight beside the counting window.
  cube=$(x11_search --sync --all --onlyvisible --pid "$pid" --name '^Color$' | head -1)
  xdotool windowmove --sync "$cube" 1150 620
  x11_capture_settled "$work/cube_opened.png"
  # The red and the green disc of the picture's top row: picture points (238, 32) and
  # (290, 32).
  xdotool mousemove 937 355 click 1
  xdotool mousemove 989 355 click 1
  # The read-out with the pointer over a yellow disc at (290, 88).
  xdotool mousemove 989 411
  x11_capture_changed "$work/cube.png" "$work/cube_opened.png"
  # OK is the colour-cube dialog's default button.
  xdotool windowfocus --sync "$cube" key Return
  x11_capture_changed "$work/cube_done.png" "$work/cube.png"
  xdotool mousemove 848 291 click 1
  xdotool key r
  histogram=$(x11_search --sync --all --onlyvisible --pid "$pid" --name '^Histogram$' | head -1)
  xdotool windowmove --sync "$histogram" 1100 560
  xdotool mousemove 1900 1000
  x11_capture_changed "$work/histogram.png" "$work/cube_done.png"
  xdotool windowfocus --sync "$histogram" key Escape
  counting=$(x11_search --all --onlyvisible --pid "$pid" --name '^Count$' | head -1)
  xdotool windowfocus --sync "$counting" key Escape
  xdotool windowfocus --sync "$wid"
  xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$picture" "$goldens" "$work"

# What the test is about: the picture beside the counting window with the preview, the
# method dialog, and (with the histogram) the counting window's row of the first class.
picture=100x230+915+328
x11_check_goldens "$work/cube.png:$goldens/count_colorcube_two_picks.png:$picture:540x160+1155+625" \
  "$work/histogram.png:$goldens/count_histogram_rgb.png:$picture:740x240+1105+565:420x250+486+270"

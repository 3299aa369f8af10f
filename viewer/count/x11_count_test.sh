#!/usr/bin/env bash
# The real program on a real X server: a picture of dark discs opened from the command
# line, the count result pane shown from the View menu, "&Auto..." chosen from the
# Process menu's "Segmentation & Count" submenu, an "OTSU &Dark..." class added from
# the Add menu and confirmed at once. The screen captured from outside then matches
# the golden picture: the counting window with its one class row (checked, the red
# class colour and the green label colour), the discs blended red with their white
# numbers, and the docked pane listing the six discs with their total and average.
#   x11_count_test.sh <kestrix> <picture> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden picture (look at it before committing).
set -euo pipefail
source "$(dirname "$0")/../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; picture="$2"; goldens="$3"; work="$4"
x11_private_folders "$work" $((1 - inner_run))
# The title is the file's name, whatever the source tree's path.
[ "$inner_run" = 1 ] || cp "$picture" "$work/count_discs.png"
export OSTREL_SIMULATE=SIMCMOS

inner() {
  set -euo pipefail
  x11_start Kestrix "$program" "$work/count_discs.png"
  xdotool windowfocus --sync "$wid"
  x11_capture_settled "$work/opened.png"
  # View > Segmentation & Count (the fifth entry) shows the pane.
  xdotool key alt+v Down Down Down Down Return
  x11_capture_changed "$work/pane.png" "$work/opened.png"
  # Process > Segmentation & Count > Auto...
  xdotool key alt+p c a
  x11_capture_changed "$work/window.png" "$work/pane.png"
  # The window's Add button, then OTSU Dark... by its mnemonic, and OK at once.
  xdotool mousemove 848 291 click 1
  x11_capture_changed "$work/add_menu.png" "$work/window.png"
  xdotool key d
  x11_capture_changed "$work/otsu.png" "$work/add_menu.png"
  xdotool key Return
  # The pointer away from the windows, so no hover differs between runs.
  xdotool mousemove 1900 1000
  x11_capture_changed "$work/counted.png" "$work/otsu.png"
  xdotool key Escape
  xdotool windowfocus --sync "$wid"
  xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$picture" "$goldens" "$work"

# What the test is about: the counting window with its row, the overlay beside it and
# the pane's rows.
regions=420x250+486+270:320x240+700+188:1240x240+160+532
x11_check_goldens "$work/counted.png:$goldens/count_auto_otsu_dark.png:$regions"

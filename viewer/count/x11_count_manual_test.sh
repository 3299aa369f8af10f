#!/usr/bin/env bash
# The real program on a real X server: a picture of discs opened from the command line,
# "&Manual..." chosen from the Process menu's "Segmentation & Count" submenu, two
# classes added through the class editor (a square one and a diamond one), "Show the
# sequence" switched on, five marks placed by clicks and one of them erased. The screen
# captured from outside then matches the golden picture: the dialog with the counts,
# the shares and the total row, and the marks with their numbers over the picture.
#   x11_count_manual_test.sh <kestrix> <picture> <golden dir> <work dir>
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
  # Process > Segmentation & Count > Manual...
  xdotool key alt+p c m
  # The dialog beside the picture rather than over it.
  dialog=$(x11_search --sync --name '^Manual Count$' | head -1)
  xdotool windowmove --sync "$dialog" 1100 300
  x11_capture_settled "$work/dialog.png"
  # Add...: a class named "Cells" with the editor's defaults (a small square).
  xdotool mousemove 1516 322 click 1
  x11_capture_changed "$work/editor.png" "$work/dialog.png"
  xdotool type --delay 50 Cells
  xdotool key Return
  x11_capture_changed "$work/cells.png" "$work/editor.png"
  # Three marks of it on three discs.
  for at in "758 384" "858 374" "948 404"; do xdotool mousemove $at click 1; done
  # Add...: "Spots" drawn as diamonds, the shape list's last entry.
  xdotool mousemove 1516 322 click 1
  x11_capture_changed "$work/editor2.png" "$work/cells.png"
  xdotool type --delay 50 Spots
  xdotool key Tab Tab Tab End
  x11_capture_changed "$work/diamond.png" "$work/editor2.png"
  xdotool key Return
  x11_capture_changed "$work/spots.png" "$work/diamond.png"
  # Two marks of it on two other discs.
  for at in "789 494" "898 504"; do xdotool mousemove $at click 1; done
  # The numbers on, then Erase and a click on the second square.
  xdotool mousemove 1453 463 click 1
  xdotool mousemove 1516 434 click 1
  xdotool mousemove 860 376 click 1
  # The pointer away from the windows, so no hover differs between runs.
  xdotool mousemove 1900 1000
  x11_capture_changed "$work/counted.png" "$work/spots.png"
  xdotool key Escape
  xdotool windowfocus --sync "$wid"
  xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$picture" "$goldens" "$work"

# What the test is about: the dialog with its rows and the marked picture.
regions=500x250+1100+300:320x240+699+323
x11_check_goldens "$work/counted.png:$goldens/count_manual_marks.png:$regions"

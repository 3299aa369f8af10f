#!/usr/bin/env bash
# The real program on a real X server opens three 160 x 120 pictures of one focus
# series from its command line and, as a user would, offers them to the commands that
# work on several open images: Ctrl+F opens the focus-stacking wizard, whose selection
# page is captured after "Add all", then its method page and its parameter page (Next
# with the shipped method); Ctrl+Shift+T opens the stitching wizard on its images page
# (all three picked) and its first option page; the main toolbar's HDR button opens
# the HDR dialog, captured with the first two pictures selected. Each window is
# captured from outside and compared with its golden picture; each is left with
# Cancel, after which no window of it is left, and Ctrl+Q ends the program with 0.
#   x11_stacking_test.sh <kestrix> <picture folder> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden pictures (look at them before committing).
set -euo pipefail
source "$(dirname "$0")/../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; pictures="$2"; goldens="$3"; work="$4"
x11_private_folders "$work" $((1 - inner_run))
# The lists show the files' names, whatever the source tree's path.
[ "$inner_run" = 1 ] || cp "$pictures"/focus_{1,2,3}.png "$work/"
export OSTREL_SIMULATE=SIMCMOS

shots=(stacking_select stacking_method stacking_parameters stitching_images stitching_options hdr_two_selected)

inner() {
  set -euo pipefail
  local dialog
  x11_start Kestrix "$program" "$work/focus_1.png" "$work/focus_2.png" "$work/focus_3.png"
  xdotool windowfocus --sync "$wid"
  # Widened, so the whole main toolbar shows (the HDR button is on it).
  xdotool windowsize --sync "$wid" 1920 1080
  sleep 1  # let the first paint land
  x11_capture_settled "$work/opened.png"  # the three pictures are open and painted
  # Into the last picture's view (its background beside the picture), so keys reach it.
  xdotool mousemove 1000 600 click 1

  xdotool key ctrl+f
  dialog=$(x11_dialog_named 'Extended Depth of Field')
  [ -n "$dialog" ] || { echo "Ctrl+F opened no focus-stacking wizard"; return 1; }
  x11_window_corner "$dialog"
  x11_click_in 220 172  # Add all
  x11_capture_settled "$work/stacking_select.png" "$dialog"
  x11_click_in 362 337  # Next >
  x11_capture_changed "$work/stacking_method.png" "$work/stacking_select.png" "$dialog"
  x11_click_in 362 337
  x11_capture_changed "$work/stacking_parameters.png" "$work/stacking_method.png" "$dialog"
  x11_click_closes 'Extended Depth of Field' 448 337

  xdotool windowfocus --sync "$wid"
  xdotool key ctrl+shift+t
  dialog=$(x11_dialog_named Stitching)
  [ -n "$dialog" ] || { echo "Ctrl+Shift+T opened no stitching wizard"; return 1; }
  x11_window_corner "$dialog"
  x11_click_in 220 172  # Add all>>
  x11_capture_settled "$work/stitching_images.png" "$dialog"
  x11_click_in 277 337  # Next >
  x11_capture_changed "$work/stitching_options.png" "$work/stitching_images.png" "$dialog"
  x11_click_closes Stitching 448 337

  xdotool windowfocus --sync "$wid"
  xdotool mousemove 1314 37 click 1  # the main toolbar's HDR button
  dialog=$(x11_dialog_named 'High Dynamic Range \(HDR\)')
  [ -n "$dialog" ] || { echo "the HDR button opened no dialog"; return 1; }
  x11_window_corner "$dialog"
  # The first two of the available pictures, each picked with Add>>.
  x11_click_in 40 27; x11_click_in 210 51
  x11_click_in 40 41; x11_click_in 210 51
  x11_capture_settled "$work/hdr_two_selected.png" "$dialog"
  x11_click_closes 'High Dynamic Range \(HDR\)' 372 231

  local left_behind
  left_behind=$(x11_search --all --onlyvisible --pid "$pid" --name . 2>/dev/null | grep -vx "$wid" || true)
  [ -z "$left_behind" ] || { echo "windows left behind: $left_behind"; return 1; }
  xdotool windowfocus --sync "$wid"
  xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$pictures" "$goldens" "$work"

checks=()
for name in "${shots[@]}"; do checks+=("$work/$name.png:$goldens/$name.png"); done
x11_check_goldens "${checks[@]}"

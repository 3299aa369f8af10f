#!/usr/bin/env bash
# The real program on a real X server opens three 160 x 120 pictures from its command
# line and, as a user would, chooses "M&osaic..." in the File menu: the layout sheet's
# image list page is captured after "Add all>>" (the three selected), then its
# parameters page; Apply opens the composed page in an image window of its own,
# captured with the sheet closed. Each screen is captured from outside and compared
# with its golden picture; Ctrl+Q then asks about the unsaved page, and No ends the
# program with 0.
#   x11_mosaic_test.sh <kestrix> <picture folder> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden pictures (look at them before committing).
set -euo pipefail
source "$(dirname "$0")/../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; pictures="$2"; goldens="$3"; work="$4"
x11_private_folders "$work" $((1 - inner_run))
# A data home of its own: the program's per-user files start empty.
export XDG_DATA_HOME="$work/data"
# The lists and captions show the files' names, whatever the source tree's path.
[ "$inner_run" = 1 ] || cp "$pictures"/plate_{1,2,3}.png "$work/"
export OSTREL_SIMULATE=SIMCMOS
# The printer's default paper and the texts follow the locale.
export LC_ALL=C.UTF-8

# Each shot with the part it is about, which must match to the pixel: the selected
# list, the page-set fields below the title (whose caret blinks), the composed page.
shots=(
  "mosaic_images:160x190+265+57"
  "mosaic_parameters:430x228+10+72"
  "mosaic_page:614x768+496+110"
)

# The main window at 1280 x 900, asked again until it holds: the program may still be
# placing its window when it first shows.
main_window_size() {
  local i
  for i in $(seq 1 20); do
    xdotool getwindowgeometry "$wid" | grep -q 'Geometry: 1280x900' && return 0
    xdotool windowsize --sync "$wid" 1280 900
    sleep 0.5
  done
  echo "the main window does not keep 1280 x 900"; return 1
}

inner() {
  set -euo pipefail
  local dialog
  x11_start Kestrix "$program" "$work/plate_1.png" "$work/plate_2.png" "$work/plate_3.png"
  xdotool windowfocus --sync "$wid"
  sleep 1  # let the first paint land
  main_window_size
  x11_capture_settled "$work/opened.png"  # the three pictures are open and painted

  # File > M&osaic...
  xdotool mousemove 18 10 click 1
  x11_capture_settled "$work/file_menu.png"
  xdotool mousemove 60 139 click 1  # Mosaic..., below Batch Save
  dialog=$(x11_dialog_named 'Mosaic Images')
  [ -n "$dialog" ] || { echo "File > Mosaic... opened no layout sheet"; return 1; }
  x11_window_corner "$dialog"
  x11_click_in 225 116  # Add all>>
  x11_capture_settled "$work/mosaic_images.png" "$dialog"
  x11_click_in 144 24  # the Parameters tab
  x11_capture_settled "$work/mosaic_parameters.png" "$dialog"
  x11_click_in 410 316  # Apply: the page opens behind the sheet
  sleep 1
  x11_click_closes 'Mosaic Images' 332 316  # Cancel
  main_window_size
  x11_capture_settled "$work/mosaic_page.png" "$wid"

  # The page is a new picture: quitting asks whether to save it, and No ends.
  xdotool windowfocus --sync "$wid"
  xdotool key ctrl+q
  local prompt
  prompt=$(x11_dialog_named '0001\*')  # titled with the page's name
  [ -n "$prompt" ] || { echo "quitting asked nothing about the unsaved page"; return 1; }
  xdotool windowfocus --sync "$prompt" key alt+n
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$pictures" "$goldens" "$work"

checks=()
for shot in "${shots[@]}"; do
  name="${shot%%:*}"
  checks+=("$work/$name.png:$goldens/$name.png:${shot#*:}")
done
x11_check_goldens "${checks[@]}"

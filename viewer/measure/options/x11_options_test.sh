#!/usr/bin/env bash
# The real program on a real X server: Setup > Measurement... opens the measurement
# options; each of its five pages is captured (the object page with its first group
# open), then the length unit page's Add... opens the add-unit dialog and the sheet
# page's Custom Caculation... the calculation manager with the fixture's two
# calculations. Every capture of a window matches its golden picture. The windows are
# placed at the screen's top left (there is no window manager), so the clicks are
# at fixed places.
#   x11_options_test.sh <kestrix> <fixture tool> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden pictures (look at them before committing).
set -euo pipefail
source "$(dirname "$0")/../../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; fixture="$2"; goldens="$3"; work="$4"
x11_private_folders "$work" $((1 - inner_run))
export XDG_DATA_HOME="$work/data"
if [ "$inner_run" = 0 ]; then
  mkdir -p "$XDG_DATA_HOME/Halvane/Kestrix"
  "$fixture" "$XDG_DATA_HOME/Halvane/Kestrix/kestrix.jlu"
fi

# Waits for a visible window of the whole name <name> and moves it to the screen's
# top left, so that captures of it do not depend on where the window manager put it.
#   window_named <name>
window_named() {
  local id
  id=$(x11_search --sync --onlyvisible --name "^$1\$" | head -1 || true)
  [ -n "$id" ] || { echo "no window \"$1\" showed within 30 s" >&2; return 1; }
  xdotool windowmove --sync "$id" 0 0
  echo "$id"
}

# Shows the page whose caption is at <page y> in the navigation list, clicks the
# button at <x> <y> of the sheet, captures the dialog it opens and closes it.
#   capture_dialog <page y> <x> <y> <dialog name> <picture>
capture_dialog() {
  local dialog
  xdotool mousemove 40 "$1" click 1
  sleep 1
  xdotool mousemove "$2" "$3" click 1
  dialog=$(window_named "$4")
  x11_capture_settled "$5" "$dialog"
  xdotool windowfocus --sync "$dialog" key Escape
  sleep 1
}

inner() {
  set -euo pipefail
  x11_start Kestrix "$program"
  xdotool windowfocus --sync "$wid"
  sleep 1
  # Setup > Measurement..., the menu's last entry.
  x11_open_menu 166 8
  x11_click_menu_last
  sheet=$(window_named Measurement)
  x11_capture_settled "$work/general.png" "$sheet"
  # The pages by their captions in the navigation list, 14 pixels apart.
  local page y=32
  for page in length angle sheet object; do
    xdotool mousemove 40 $y click 1
    x11_capture_settled "$work/$page.png" "$sheet"
    y=$((y + 14))
  done
  # The object page with its first group open.
  xdotool mousemove 186 64 click 1
  xdotool mousemove 300 380
  x11_capture_settled "$work/object.png" "$sheet"
  # The length unit page's Add..., the sheet page's Custom Caculation...
  capture_dialog 32 461 332 'Add Unit' "$work/add_unit.png"
  capture_dialog 60 520 332 'Custom Calculation' "$work/manager.png"
  # Cancel, then the end of the program.
  xdotool mousemove 469 370 click 1
  sleep 1
  xdotool windowfocus --sync "$wid"
  xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$fixture" "$goldens" "$work"

x11_check_goldens "$work/general.png:$goldens/options_general.png" \
  "$work/length.png:$goldens/options_length.png" \
  "$work/angle.png:$goldens/options_angle.png" \
  "$work/sheet.png:$goldens/options_sheet.png" \
  "$work/object.png:$goldens/options_object.png" \
  "$work/add_unit.png:$goldens/options_add_unit.png" \
  "$work/manager.png:$goldens/options_manager.png"

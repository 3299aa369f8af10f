#!/usr/bin/env bash
# The real program on a real X server: it starts with a simulated camera, its main
# window maps, the screen captured from outside matches the golden picture, and Ctrl+Q
# ends it with 0; a second start meanwhile ends with 0. Without a branding file it shows the fatal message and ends with 1.
# On the way the about box (About > About), the preferences sheet (its toolbar button,
# with the window widened so the whole toolbar shows) and the histogram pane (View >
# Histogram) are captured and compared with their golden pictures beside the first.
#   x11_startup_test.sh <kestrix> <golden.png> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden pictures (look at them before committing).
set -euo pipefail
source "$(dirname "$0")/../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; golden="$2"; work="$3"
x11_private_folders "$work" $((1 - inner_run))
mkdir -p "$work/empty"
export OSTREL_SIMULATE=SIMCMOS
# The preferences sheet shows folders under the home folder: one fixed path for every run.
export HOME=/tmp/kestrix-x11-startup-home
mkdir -p "$HOME"

inner() {
  set -euo pipefail
  x11_start Kestrix "$program"
  x11_capture_settled "$work/screen.png"

  xdotool windowfocus --sync "$wid"
  x11_menu_keys alt+a a
  about=$(x11_search --sync --onlyvisible --name '^About Kestrix$' | head -1)
  x11_capture_settled "$work/about_box.png" "$about"
  xdotool windowfocus --sync "$about"; xdotool key Escape
  xdotool windowsize --sync "$wid" 1920 1080
  x11_capture_settled "$work/resized.png"  # the tool bar laid out again before its button is clicked
  xdotool mousemove 1454 37 click 1  # the preferences button
  sheet=$(x11_search --sync --onlyvisible --name '^Preferences' | head -1)
  x11_capture_settled "$work/preferences.png" "$sheet"
  xdotool windowfocus --sync "$sheet"; xdotool key Escape
  xdotool windowfocus --sync "$wid"
  x11_menu_keys alt+v h
  x11_capture_changed "$work/histogram_pane.png" "$work/resized.png"
  # A second start hands its file to this one and ends with 0 at once. The file
  # exists (a missing one would be reported in a box that holds the window).
  cp "$work/screen.png" "$work/handed.png"
  rc=0; timeout 30 "$program" "$work/handed.png" || rc=$?
  [ "$rc" -eq 0 ] || { echo "the second start ended with $rc, expected 0"; kill "$pid"; exit 1; }
  xdotool windowfocus --sync "$wid"
  xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix

  KESTRIX_DATA_DIR="$work/empty" "$program" & pid=$!
  box=$(x11_search --sync --onlyvisible --class kestrix | head -1)
  import -window "$box" "$work/missing_box.png"
  xdotool windowfocus --sync "$box"
  xdotool key Return
  x11_expect_end "$pid" 1 "kestrix without branding"
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$golden" "$work"

# The about box's build time changes with every build: its row is painted over.
convert "$work/about_box.png" -fill black -draw "rectangle 50,51 440,66" "$work/about_box.png"
goldens="$(dirname "$golden")"
x11_check_goldens "$work/screen.png:$golden" "$work/about_box.png:$goldens/about_box.png" \
  "$work/preferences.png:$goldens/preferences.png" "$work/histogram_pane.png:$goldens/histogram_pane.png"

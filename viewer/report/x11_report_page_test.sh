#!/usr/bin/env bash
# The real program on a real X server with a private data home: the start-up seeds the
# empty template folder with the shipped templates (the "@"-named one under its
# decoded name), and the preferences sheet's Report page lists them with the first
# selected. The sheet, captured from outside, matches the golden picture.
#   x11_report_page_test.sh <kestrix> <golden.png> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden picture (look at it before committing).
set -euo pipefail
source "$(dirname "$0")/../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; golden="$2"; work="$3"
x11_private_folders "$work" $((1 - inner_run))
export OSTREL_SIMULATE=SIMCMOS
# One fixed home and data folder, so the paths the page lists do not depend on where
# the run is; the data folder starts empty.
export HOME=/tmp/kestrix-x11-report-home XDG_DATA_HOME=/tmp/kestrix-x11-report-home/data
[ "$inner_run" = 1 ] || rm -rf "$XDG_DATA_HOME"
mkdir -p "$HOME"

inner() {
  set -euo pipefail
  x11_start Kestrix "$program"
  folder="$XDG_DATA_HOME/Halvane/Kestrix"
  for name in Kestrix.docx Kestrix.xlsx "Maß & Zahl.docx"; do
    [ -f "$folder/$name" ] || { echo "start-up did not install $name into $folder"; ls -la "$folder" || true; kill "$pid"; exit 1; }
  done
  xdotool windowfocus --sync "$wid"
  xdotool windowsize --sync "$wid" 1920 1080; sleep 1
  xdotool mousemove 1454 37 click 1  # the preferences button
  sheet=$(x11_search --sync --onlyvisible --name '^Preferences' | head -1)
  sleep 1
  xdotool mousemove --window "$sheet" 40 61 click 1  # "Report" in the page list
  sleep 0.5
  xdotool mousemove --window "$sheet" 390 61 click 1  # the template list drops down
  # The list shows beside the sheet in a window of its own: the screen is captured and
  # cut to the sheet.
  x11_capture_settled "$work/report_screen.png"
  eval "$(xdotool getwindowgeometry --shell "$sheet")"
  convert "$work/report_screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/report_page.png"
  xdotool key Escape; sleep 0.5
  xdotool windowfocus --sync "$sheet"; xdotool key Escape
  xdotool windowfocus --sync "$wid"
  xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$golden" "$work"
x11_check_goldens "$work/report_page.png:$golden"

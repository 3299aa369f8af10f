#!/usr/bin/env bash
# The browser in the real program on a real X server, against an SQLite database made
# beforehand (schema, three records with pictures): View > Database > Connect... shows
# the connect dialog with the embedded driver preselected; OK opens the browser with
# its page of records and its bottom toolbar. Both screens are captured from outside
# and compared with their golden pictures; Ctrl+Q ends with 0.
#   db_x11_browser_test.sh <kestrix> <fixture tool> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden pictures (look at them before committing).
set -euo pipefail
source "$(dirname "$0")/../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; fixture="$2"; goldens="$3"; work="$4"
x11_private_folders "$work" $((1 - inner_run))
export HOME="$work/home" XDG_DATA_HOME="$work/data"
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/kx-bus

inner() {
  set -euo pipefail
  mkdir -p "$HOME" "$XDG_DATA_HOME"
  "$fixture" "$XDG_DATA_HOME/Halvane/Kestrix"
  x11_start Kestrix "$program" 2>"$work/stderr.log"
  [ -n "$wid" ] || { echo "the main window did not show"; exit 1; }
  xdotool windowfocus --sync "$wid"
  x11_menu_keys alt+v d c
  dialog=$(x11_dialog_named "Connect to database")
  [ -n "$dialog" ] || { echo "the connect dialog did not show"; kill "$pid"; exit 1; }
  x11_capture_settled "$work/connect.png"
  xdotool windowfocus --sync "$dialog"; xdotool key Return
  # Two equal captures of the dialog not yet gone would pass for settled.
  x11_capture_changed "$work/browser.png" "$work/connect.png"
  xdotool windowfocus --sync "$wid"
  xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$fixture" "$goldens" "$work"
# Strict inside the driver box and the page of records.
x11_check_goldens "$work/connect.png:$goldens/db_connect.png:250x20+547+266" \
  "$work/browser.png:$goldens/db_browser.png:1250x130+405+125"
echo "connect dialog and browser as their golden pictures"

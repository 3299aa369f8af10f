#!/usr/bin/env bash
# The real program on a real X server opens the time-lapse wizard over a simulated
# camera's live window, as a user would: the camera's entry in the camera dock is
# clicked, Capture > "Start Time-lapse (Auto Capture)..." chosen, Image kept and Next
# pressed; on page 2 the base folder of the test is typed and name format 6 (the
# counter) chosen with the mouse wheel. The screen, captured from outside, shows page 2 with the sample
# line ".../0001.tif" and matches the golden picture. Cancel closes the wizard and
# Ctrl+Q ends the program with 0.
#   x11_recording_test.sh <kestrix> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden picture (look at it before committing).
set -euo pipefail
source "$(dirname "$0")/../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; goldens="$2"; work="$3"
x11_private_folders "$work" $((1 - inner_run))
# Every frame carries the same pattern, so the screen is repeatable.
export OSTREL_SIMULATE=SIM-M15B2:static
# The base folder typed on page 2: short and the same on every machine.
base=/tmp/kx-x11-series

# The screen above the status bar, where nothing moves once the live picture is shown.
still_part=1920x770+0+0
# The wizard, centred over the main window.
dialog=520x380+370+170

inner() {
  set -euo pipefail
  rm -rf "$base"
  x11_start Kestrix "$program"
  xdotool windowfocus --sync "$wid"
  x11_capture_settled_within "$work/started.png" "$still_part"
  # The camera's entry, the first of the camera dock's device list.
  xdotool mousemove 60 123 click 1
  x11_capture_live "$work/live.png" "$goldens/live_window.png"
  xdotool windowfocus --sync "$wid"; x11_menu_keys alt+c t
  local wizard
  wizard=$(x11_dialog_named Time-lapse)
  [ -n "$wizard" ] || { echo "the time-lapse wizard did not open within 30 s"; exit 1; }
  xdotool windowfocus --sync "$wizard"
  x11_capture_settled_within "$work/page1.png" "$dialog"
  xdotool mousemove 741 517 click 1  # Next >
  x11_capture_changed "$work/page2_opened.png" "$work/page1.png" root "$dialog"
  # Base: the test's folder typed over the offered one.
  xdotool mousemove 659 236 click 1; xdotool key ctrl+a; xdotool type --delay 20 "$base"
  # Name Format: the seventh entry, the counter, taken with the wheel over the closed
  # box: up to the first entry, then six down. Keys in its opened list need the list to
  # stay open, and on a busy machine a late mouse release closes it, so Return pressed
  # the wizard's Finish.
  xdotool mousemove 675 291
  xdotool click --repeat 10 --delay 30 4
  xdotool click --repeat 6 --delay 30 5
  x11_capture_changed "$work/page2.png" "$work/page2_opened.png" root "$dialog"
  x11_window_corner "$wid"
  x11_click_closes Time-lapse 828 517  # Cancel
  xdotool windowfocus --sync "$wid"; xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$goldens" "$work"

# The wizard's page 2 with the typed base, the counter format and its sample line.
x11_check_goldens "$work/page2.png:$goldens/timelapse_wizard_page2.png:$dialog"

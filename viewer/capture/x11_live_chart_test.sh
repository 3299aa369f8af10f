#!/usr/bin/env bash
# The live view shows a colour camera's picture the right way up and in its own
# colours: the real program on a real X server, the simulated colour camera's entry in
# the camera dock clicked as a user would; the screen captured from outside holds the
# test chart with its "F" in the top-left quarter and its red, green, blue, cyan,
# magenta, yellow, white and grey patches in that order along the top (found by
# position within the picture, read with PIL). Ctrl+Q ends the program with 0.
#   x11_live_chart_test.sh <kestrix> <work dir>
set -euo pipefail
source "$(dirname "$0")/../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; work="$2"
x11_private_folders "$work" $((1 - inner_run))
# A still colour camera: every frame is the same chart, without bar or noise.
export OSTREL_SIMULATE=SIM-M15D3:static
checker="$(dirname "$0")/live_chart_check.py"

inner() {
  set -euo pipefail
  x11_start Kestrix "$program"
  xdotool windowfocus --sync "$wid"
  x11_capture_settled_within "$work/started.png" 1920x770+0+0
  # The camera's entry, the first of the camera dock's device list.
  xdotool mousemove 60 123 click 1
  # The live picture shows within tens of seconds on a busy machine.
  local i verdict=""
  for i in $(seq 1 60); do
    sleep 1
    import -window root "$work/live.png"
    if verdict=$(/usr/bin/python3 "$checker" "$work/live.png" 2>&1); then break; fi
  done
  echo "$verdict"
  xdotool windowfocus --sync "$wid"; xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix
  [ -z "$verdict" ] || { echo "the live view does not show the chart as it is: $verdict (screen: $work/live.png)"; exit 1; }
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$work"

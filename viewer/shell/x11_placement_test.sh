#!/usr/bin/env bash
# The real program on a real X server with a window manager, as a user has it: the
# first start (no saved placement) shows the main window maximised; a double click on
# its title bar gives it its normal size; quit and started again, it comes back at that
# placement, not maximised.
#   x11_placement_test.sh <kestrix> <work dir>
set -euo pipefail
source "$(dirname "$0")/../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; work="$2"
x11_private_folders "$work" $((1 - inner_run))
# A first start: no saved placement.
rm -f "$work"/config/Halvane/*.ini
export OSTREL_SIMULATE=SIMCMOS

maximised() {  # <window>: 0 when the window manager holds it maximised both ways
  local state
  state=$(xprop -id "$1" _NET_WM_STATE)
  [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]
}
width_of() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^WIDTH=//p'; }
# Waits up to 10 s until the window's maximised state is <want> (yes or no).
await_maximised() {  # <window> <want>
  local i now
  for i in $(seq 1 50); do
    if maximised "$1"; then now=yes; else now=no; fi
    [ "$now" = "$2" ] && return 0
    sleep 0.2
  done
  echo "the main window is not in the expected state (maximised: $2): $(xprop -id "$1" _NET_WM_STATE)" >&2
  return 1
}

# The program, with its window where the window manager puts it (not x11_start's place).
start() {
  "$program" & pid=$!
  wid=$(x11_search --sync --all --onlyvisible --pid "$pid" --name '^Kestrix$' | head -1)
}

inner() {
  set -euo pipefail
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  local wm=$! i
  for i in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.2
  done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "the window manager did not start" >&2; exit 1; }

  start
  await_maximised "$wid" yes
  sleep 1
  import -window root "$work/first_start.png"
  local full
  full=$(width_of "$wid")
  [ "$full" = 1920 ] || { echo "the maximised window is $full px wide on a 1920 px screen" >&2; exit 1; }

  # A double click on the title bar (the window manager's, the screen's top rows) gives
  # back the normal size.
  xdotool mousemove 960 6 click --repeat 2 --delay 80 1
  await_maximised "$wid" no
  local normal
  normal=$(width_of "$wid")
  [ "$normal" -lt 1920 ] || { echo "the window kept the screen's width ($normal px) once restored" >&2; exit 1; }
  import -window root "$work/restored.png"
  xdotool windowfocus --sync "$wid"; xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix

  start
  sleep 1
  if maximised "$wid"; then echo "the second start is maximised, not at its saved placement" >&2; exit 1; fi
  local again
  again=$(width_of "$wid")
  [ "$again" = "$normal" ] || { echo "the second start is $again px wide, saved at $normal" >&2; exit 1; }
  import -window root "$work/second_start.png"
  xdotool windowfocus --sync "$wid"; xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix
  kill "$wm" 2>/dev/null || true
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$work"

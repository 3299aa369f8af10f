#!/usr/bin/env bash
# The real program on a real X server opens a 320 x 240 colour chart and, one after
# the other, the picture commands' dialogs from the Image and Process menus, as a
# user would. Each dialog is captured from outside at the size it opens with (after
# what its row does in it) and compared with its golden picture, then closed with
# Escape, which applies nothing; Ctrl+Q (No to saving) then ends the program with 0.
#   x11_picture_test.sh <kestrix> <picture> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden pictures (look at them before committing).
#
# A dialog joins with a row of `dialogs`: "<golden name>|<window title>|<keys that
# open it>|<function run once it shows, or nothing>". The function gets the dialog's
# window id and its left and top on the screen; it may leave a mouse button held,
# so the capture shows a drag in progress, and `after_capture` lets it go.
set -euo pipefail
source "$(dirname "$0")/../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; picture="$2"; goldens="$3"; work="$4"
x11_private_folders "$work" $((1 - inner_run))
# The title is the file's name, whatever the source tree's path.
[ "$inner_run" = 1 ] || cp "$picture" "$work/colour_chart.png"
export OSTREL_SIMULATE=SIMCMOS

# Invert and Image Size share the Image menu's I: each press of it only moves the
# highlight to the next of them, and Return opens the one highlighted.
dialogs=(
  "picture_brightness_contrast|Brightness/Contrast|alt+i a a|"
  "picture_colour|Color|alt+i a o|"
  "picture_hms|Highlight/Midtone/Shadow|alt+i a h|"
  "picture_gamma|Gamma|alt+i a g|"
  "picture_range|Range|alt+i m r|"
  "picture_binary|Binary|alt+i m b|"
  "picture_histogram|Histogram|alt+p h|select_levels"
  "picture_curve|Curve|alt+i a u|add_curve_point"
  "picture_colour_quantize|Color Quantize|alt+i m q|"
  "picture_pseudo_colour|Pseudo Color|alt+i m p|choose_viridis"
  "picture_rotate|Image Rotate|alt+i o a|"
  "picture_image_size|Image Size|alt+i i i Return|"
)

after_capture=""

# The histogram dialog's graph (its client left 16, top 35): a press over the
# darker levels and a drag to the right, held while the dialog is captured.
select_levels() {
  local left="$2" top="$3"
  xdotool mousemove $((left + 60)) $((top + 70)) mousedown 1
  for step in 1 2 3 4 5; do xdotool mousemove $((left + 60 + step * 30)) $((top + 70)); done
  after_capture="xdotool mouseup 1"
}

# The window of the program's dialog <title>, waiting up to 30 s for it (or asking
# once with a second argument). The server names a dialog "<title> — Kestrix", and
# the search also answers the main window, which owns it.
x11_dialog() {
  local title="$1" tries=150 i found
  [ -z "${2:-}" ] || tries=1
  for i in $(seq 1 "$tries"); do
    found=$(x11_search --onlyvisible --pid "$pid" --name "^$title( — |\$)" 2>/dev/null | grep -vx "$wid" | tail -1 || true)
    [ -z "$found" ] || { echo "$found"; return 0; }
    [ "$tries" = 1 ] || sleep 0.2
  done
}

# The curve editor's client sits at (10, 10) with a 2 px inset and shows level 255
# at its top: a click at input 96, output 160 adds a third point between the two.
add_curve_point() {
  xdotool mousemove $(($2 + 10 + 96)) $(($3 + 10 + 255 - 160)) click 1
}

# The colour-map list takes the focus by a click (which opens its popup, closed again
# with Escape) and steps to its entry 19, Viridis, from the first.
choose_viridis() {
  xdotool mousemove $(($2 + 60)) $(($3 + 89)) click 1
  sleep 0.3
  xdotool key Escape Home
  for _ in $(seq 1 19); do xdotool key Down; done
}

# Opens one dialog, runs its row's function, captures it and closes it.
show_dialog() {
  local name="$1" title="$2" keys="$3" act="$4" dialog geometry left top
  xdotool windowfocus --sync "$wid"
  # shellcheck disable=SC2086
  for key in $keys; do xdotool key "$key"; sleep 0.3; done
  dialog=$(x11_dialog "$title")
  [ -n "$dialog" ] || { echo "no window \"$title\" opened"; return 1; }
  # The dialog's place on the screen (no window manager: no frame around it).
  geometry=$(xdotool getwindowgeometry --shell "$dialog")
  left=$(sed -n 's/^X=//p' <<<"$geometry"); top=$(sed -n 's/^Y=//p' <<<"$geometry")
  xdotool mousemove $((left + 1)) $((top + 1))
  [ -z "$act" ] || "$act" "$dialog" "$left" "$top"
  x11_capture_settled "$work/$name.png" "$dialog"
  if [ -n "$after_capture" ]; then $after_capture; after_capture=""; fi
  xdotool key Escape
  local i
  for i in $(seq 1 100); do [ -n "$(x11_dialog "$title" 1)" ] || break; sleep 0.2; done
}

inner() {
  set -euo pipefail
  x11_start Kestrix "$program" "$work/colour_chart.png"
  xdotool windowfocus --sync "$wid"
  x11_capture_settled "$work/opened.png"  # the window has painted the opened picture
  # Into the view (a click on the background beside the picture), so the keys reach it.
  xdotool mousemove 1000 600 click 1
  local row
  for row in "${dialogs[@]}"; do
    IFS='|' read -r name title keys act <<<"$row"
    show_dialog "$name" "$title" "$keys" "$act"
  done
  xdotool windowfocus --sync "$wid"
  xdotool key ctrl+q
  # Cancel puts the view's current undo step back, which the view counts as a change
  # of the picture: the question about saving it then comes, and the answer is No.
  sleep 1
  if kill -0 "$pid" 2>/dev/null; then
    import -window root "$work/quit.png"
    xdotool key alt+n
  fi
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$picture" "$goldens" "$work"

checks=()
for row in "${dialogs[@]}"; do
  IFS='|' read -r name _ <<<"$row"
  checks+=("$work/$name.png:$goldens/$name.png")
done
x11_check_goldens "${checks[@]}"

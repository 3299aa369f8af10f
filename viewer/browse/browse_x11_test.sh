#!/usr/bin/env bash
# The real program on a real X server with the folder kept from the last session set
# to a folder of six small pictures: Ctrl+B shows the browse frame beside the folders
# pane, and once the thumbnails are in the screen matches the first golden picture.
# Two pictures opened by double clicks and Ctrl+T then show the thumbnail strip of the
# two windows, matching the second. Ctrl+Q ends the program with 0.
#   browse_x11_test.sh <kestrix> <golden folder> <pictures folder> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden pictures (look at them before committing).
set -euo pipefail
source "$(dirname "$0")/../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; goldens="$2"; pictures="$3"; work="$4"
x11_private_folders "$work" $((1 - inner_run))
# The tree shows the folders down to the pictures: one fixed path for every run.
export HOME=/tmp/kestrix-x11-browse-home
folder="$HOME/pictures"
export XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"

inner() {
  set -euo pipefail
  rm -rf "$folder"; mkdir -p "$folder"
  cp "$pictures"/*.png "$folder/"
  mkdir -p "$XDG_CONFIG_HOME/Halvane"
  printf '[titleext]\nbdir=@ByteArray(%s)\n\n[Settings]\nAutoFoldersPane=1\n' "$folder" \
    >>"$XDG_CONFIG_HOME/Halvane/Kestrix.ini"
  x11_start Kestrix "$program"
  sleep 1
  xdotool windowfocus --sync "$wid"
  # The folders pane is the second tab of the camera pane's group.
  xdotool mousemove 75 763 click 1
  xdotool key ctrl+b
  # The thumbnails come from the loader's idle-priority thread: after the frame settled.
  x11_capture_matching "$work/browse.png" "$goldens/browse_frame_x11.png" 700x140+305+88
  # The second and fifth cells: open, back to the browser (Ctrl+B only activates it), open.
  xdotool mousemove 475 150 click --repeat 2 --delay 80 1; sleep 1
  xdotool key ctrl+b; sleep 0.5
  xdotool mousemove 811 150 click --repeat 2 --delay 80 1; sleep 1
  xdotool key ctrl+t
  x11_capture_changed "$work/strip.png" "$work/browse.png"
  xdotool windowfocus --sync "$wid"
  xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$goldens" "$pictures" "$work"

# Exact within the tree and the cells.
x11_check_goldens "$work/browse.png:$goldens/browse_frame_x11.png:296x80+0+105:700x140+305+88" \
  "$work/strip.png:$goldens/browse_strip_x11.png:400x160+305+88"

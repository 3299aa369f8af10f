#!/usr/bin/env bash
# The real program on a real X server: it starts with a simulated camera, its main
# window maps, the screen captured from outside matches the golden picture, and Ctrl+Q
# ends it with 0; a second start meanwhile ends with 0. Without a branding file it shows the fatal message and ends with 1.
#   x11_startup_test.sh <kestrix> <golden.png> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden picture (look at it before committing).
set -euo pipefail
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; golden="$2"; work="$3"
if [ "$inner_run" = 0 ]; then
  rm -rf "$work"; mkdir -p "$work/config" "$work/runtime" "$work/empty"
  chmod 700 "$work/runtime"
fi
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
export OSTREL_SIMULATE=SIMCMOS

inner() {
  set -euo pipefail
  "$program" & pid=$!
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Kestrix$' | head -1)
  sleep 1  # let the first paint land
  import -window root "$work/screen.png"
  # A second start hands its file to this one and ends with 0 at once. The file
  # exists (a missing one would be reported in a box that holds the window).
  cp "$work/screen.png" "$work/handed.png"
  rc=0; timeout 30 "$program" "$work/handed.png" || rc=$?
  [ "$rc" -eq 0 ] || { echo "the second start ended with $rc, expected 0"; kill "$pid"; exit 1; }
  xdotool windowfocus --sync "$wid"
  xdotool key ctrl+q
  rc=0; timeout 30 tail --pid="$pid" -f /dev/null || rc=$?
  [ "$rc" -eq 0 ] || { echo "kestrix did not end within 30 s"; kill "$pid"; exit 1; }
  rc=0; wait "$pid" || rc=$?
  [ "$rc" -eq 0 ] || { echo "kestrix ended with $rc, expected 0"; exit 1; }

  KESTRIX_DATA_DIR="$work/empty" "$program" & pid=$!
  box=$(timeout 30 xdotool search --sync --onlyvisible --class kestrix | head -1)
  import -window "$box" "$work/missing_box.png"
  xdotool windowfocus --sync "$box"
  xdotool key Return
  rc=0; wait "$pid" || rc=$?
  [ "$rc" -eq 1 ] || { echo "without branding kestrix ended with $rc, expected 1"; exit 1; }
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
"$(dirname "$0")/../../scripts/xvfb-run-free" "$0" --inner "$program" "$golden" "$work"

if [ "${KX_UPDATE_GOLDENS:-}" = 1 ]; then
  cp "$work/screen.png" "$golden"; echo "golden rewritten: $golden"; exit 0
fi
# Per-channel tolerance 3 %, at most 0.5 % of the pixels may differ.
differing=$(compare -metric AE -fuzz 3% "$work/screen.png" "$golden" "$work/diff.png" 2>&1 || true)
limit=$(( 1920 * 1080 / 200 ))
echo "pixels differing from the golden picture: $differing (limit $limit); picture: $work/screen.png"
[[ "$differing" =~ ^[0-9]+$ ]] && [ "$differing" -le "$limit" ]

#!/usr/bin/env bash
# The engine's dialogs on a real X server: the control dialog of a simulated HIS
# device and the record wizard, each captured from outside and compared with its
# golden picture; Escape closes each, and the program ends with 0.
#   dialog_shots_test.sh <vgrab_dialog_shots> <tables folder> <golden folder> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden pictures (look at them before committing).
set -euo pipefail
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; tables="$2"; goldens="$3"; work="$4"
if [ "$inner_run" = 0 ]; then rm -rf "$work"; mkdir -p "$work"; fi

shot() {  # <dialog> <window title> <picture>
  "$program" "$tables" "$1" & pid=$!
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name "^$2\$" | head -1)
  sleep 1  # let the first paint land
  import -window "$wid" "$work/$3"
  xdotool windowfocus --sync "$wid"; xdotool key Escape
  rc=0; timeout 30 tail --pid="$pid" -f /dev/null || rc=$?
  [ "$rc" -eq 0 ] || { echo "$1: the program did not end within 30 s"; kill "$pid"; exit 1; }
  rc=0; wait "$pid" || rc=$?
  [ "$rc" -eq 0 ] || { echo "$1: the program ended with $rc, expected 0"; exit 1; }
}
inner() {
  set -euo pipefail
  shot controls "Device Properties" controls.png
  shot wizard "Record" record_wizard.png
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
"$(dirname "$0")/../../../scripts/xvfb-run-free" "$0" --inner "$program" "$tables" "$goldens" "$work"

pictures=(controls.png record_wizard.png)
if [ "${KX_UPDATE_GOLDENS:-}" = 1 ]; then
  for p in "${pictures[@]}"; do cp "$work/$p" "$goldens/$p"; echo "golden rewritten: $goldens/$p"; done
  exit 0
fi
# Per-channel tolerance 3 %, at most 0.5 % of a picture's pixels may differ (as the
# program's start-up check).
failed=0
for p in "${pictures[@]}"; do
  shot="$work/$p" want="$goldens/$p"
  if [ ! -f "$want" ]; then echo "no golden picture $want"; failed=1; continue; fi
  if [ "$(identify -format '%wx%h' "$shot")" != "$(identify -format '%wx%h' "$want")" ]; then
    echo "$p: size $(identify -format '%wx%h' "$shot"), golden $(identify -format '%wx%h' "$want")"; failed=1; continue
  fi
  differing=$(compare -metric AE -fuzz 3% "$shot" "$want" "$shot.diff.png" 2>&1 || true)
  limit=$(( $(identify -format '%w * %h' "$want") / 200 ))
  if ! [[ "$differing" =~ ^[0-9]+$ ]] || [ "$differing" -gt "$limit" ]; then
    echo "$p: $differing pixels differ (limit $limit); see $shot.diff.png"; failed=1
  fi
done
exit "$failed"

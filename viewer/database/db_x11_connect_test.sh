#!/usr/bin/env bash
# The real program on a real X server: View > Database > Connect... opens the connect
# dialog with the embedded driver preselected; OK with a typed password connects to
# the new embedded database, which gets its tables on this first use (no refusal, no
# warning); with no keyring answering, the program first asks how to keep the
# password (Return keeps it for the session); View > Database > Setup > New... opens
# the setup wizard; Ctrl+Q ends with 0. The profile then holds the session marker, no
# password file was written, and neither the profile nor the program's output holds
# the password.
#   db_x11_connect_test.sh <kestrix> <work dir>
set -euo pipefail
source "$(dirname "$0")/db_x11_common.sh"
password=x11-Secret-pw

# The newest window of the program other than its main window, or nothing.
# The connect dialog stays visible below the password question while its OK runs, and is
# no box to close.
other_window() {
  xdotool search --all --onlyvisible --pid "$pid" --name '.' 2>/dev/null | grep -vx "$wid" |
    grep -vx "${dialog:-none}" | tail -1 || true
}

# Closes each message box that shows within a few seconds with Return; prints how many.
close_boxes() {
  local closed=0 box i
  for i in $(seq 1 25); do
    box=$(other_window)
    if [ -n "$box" ]; then
      for w in $(xdotool search --all --onlyvisible --pid "$pid" --name '.' 2>/dev/null); do
        xdotool getwindowname "$w" >>"$work/boxes.txt" 2>/dev/null || true
      done
      xdotool windowfocus --sync "$box"; xdotool key Return; closed=$((closed + 1)); sleep 0.5
    else
      sleep 0.2
    fi
  done
  echo "$closed"
}

inner() {
  set -euo pipefail
  x11_start Kestrix "$program" 2>"$work/stderr.log"
  [ -n "$wid" ] || { echo "the main window did not show"; exit 1; }
  xdotool windowfocus --sync "$wid"
  x11_menu_keys alt+v d c
  dialog=$(x11_dialog_named "Connect to database")
  [ -n "$dialog" ] || { echo "the connect dialog did not show"; kill "$pid"; exit 1; }
  xdotool windowfocus --sync "$dialog"
  # The driver list has the focus: Tab to the server, the user, the password.
  xdotool key Tab Tab Tab; xdotool type "$password"; xdotool key Return
  : >"$work/boxes.txt"
  boxes=$(close_boxes)
  [ "$boxes" -eq 1 ] || { echo "$boxes windows after OK, not the question alone:"; cat "$work/boxes.txt"; kill "$pid"; exit 1; }
  grep -q '^Database password' "$work/boxes.txt" || {
    echo "no question how to keep the password; windows:"; cat "$work/boxes.txt"; kill "$pid"; exit 1; }

  xdotool windowfocus --sync "$wid"
  x11_menu_keys alt+v d s n
  wizard=$(x11_dialog_named "Image Database")
  [ -n "$wizard" ] || { echo "the setup wizard did not show"; kill "$pid"; exit 1; }
  xdotool windowfocus --sync "$wizard"; xdotool key Escape; sleep 0.5
  xdotool windowfocus --sync "$wid"
  xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$work"

profile=$(grep -rl '^\[Db\]' "$XDG_CONFIG_HOME" | head -1)
[ -n "$profile" ] || { echo "no profile with a Db section under $XDG_CONFIG_HOME"; exit 1; }
grep -qx 'Source=SQLite3' "$profile" || { echo "the driver was not stored:"; cat "$profile"; exit 1; }
grep -qx 'Password=session:1' "$profile" || { echo "the session marker was not stored:"; cat "$profile"; exit 1; }
if find "$XDG_DATA_HOME" -name db-secret | grep -q .; then echo "the password went to a file unasked"; exit 1; fi
if grep -rq -- "$password" "$XDG_CONFIG_HOME" "$work/stderr.log"; then
  echo "the password stands in the profile or the program's output"; exit 1
fi
database=$(ls "$XDG_DATA_HOME"/*/*/DIMAGE.sqlite3) || { echo "no SQLite database file was made"; exit 1; }
tables=$(python3 -c 'import sqlite3, sys
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
print(" ".join(sorted(r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type = \x27table\x27 AND name LIKE \x27TB%\x27"))))' "$database")
[ "$tables" = "TBCFGPZ TBIMGTX TBMAINZY" ] || { echo "the new database's tables: $tables"; exit 1; }
echo "connect dialog, first-use tables, wizard and stored settings as expected"

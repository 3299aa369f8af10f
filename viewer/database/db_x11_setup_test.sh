#!/usr/bin/env bash
# The real program on a real X server: View > Database > Setup > New... opens the setup
# wizard; a database name typed on the first page, Next, Add... on the second opens the
# column dialog, a typed column identifier and OK add the column, and Finish creates the
# SQLite database with the record table holding that column and its configuration row.
# Ctrl+Q then ends the program with 0.
#   db_x11_setup_test.sh <kestrix> <work dir>
set -euo pipefail
source "$(dirname "$0")/db_x11_common.sh"

# Waits up to 10 s until no window of the program other than the main one shows.
only_main_window() {
  local i
  for i in $(seq 1 50); do
    xdotool search --all --onlyvisible --pid "$pid" --name '.' 2>/dev/null | grep -qvx "$wid" || return 0
    sleep 0.2
  done
  return 1
}

inner() {
  set -euo pipefail
  x11_start Kestrix "$program" 2>"$work/stderr.log"
  [ -n "$wid" ] || { echo "the main window did not show"; exit 1; }
  xdotool windowfocus --sync "$wid"
  x11_menu_keys alt+v d s n
  wizard=$(x11_dialog_named "Image Database")
  [ -n "$wizard" ] || { echo "the setup wizard did not show"; kill "$pid"; exit 1; }
  xdotool windowfocus --sync "$wizard"
  # The driver list has the focus: Tab to the server, the user, the password, the name.
  xdotool key Tab Tab Tab Tab ctrl+a; xdotool type Photos; sleep 0.3
  xdotool key alt+n; sleep 0.8
  # The column list has the focus on the second page; Add... follows it.
  xdotool key Tab space
  column=$(x11_dialog_named "Column")
  [ -n "$column" ] || { echo "Add... showed no column dialog"; kill "$pid"; exit 1; }
  xdotool windowfocus --sync "$column"
  xdotool type Weight; xdotool key Return; sleep 0.8
  xdotool windowfocus --sync "$wizard"
  xdotool key alt+f
  if ! only_main_window; then
    echo "a window stayed open after Finish:"
    for w in $(xdotool search --all --onlyvisible --pid "$pid" --name '.' | grep -vx "$wid"); do xdotool getwindowname "$w"; done
    import -window root "$work/after-finish.png"; kill "$pid"; exit 1
  fi
  xdotool windowfocus --sync "$wid"
  xdotool key ctrl+q
  x11_expect_end "$pid" 0 kestrix
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$work"

database=$(ls "$XDG_DATA_HOME"/*/*/Photos.sqlite3 2>/dev/null | head -1)
[ -n "$database" ] || { echo "no database file Photos.sqlite3 was made"; exit 1; }
columns=$(python3 -c 'import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
print(",".join(r[1] for r in db.execute("pragma table_info(TBMAINZY)")))
print(",".join(r[0] for r in db.execute("select CID from TBCFGPZ order by CID")))' "$database")
[ "$(sed -n 1p <<<"$columns")" = "CID,CTIME,CIMAGE,Weight" ] || { echo "record table columns: $columns"; exit 1; }
[ "$(sed -n 2p <<<"$columns")" = "@VER,CID,CIMAGE,CTIME,Weight" ] || { echo "configuration rows: $columns"; exit 1; }
echo "the wizard and the column dialog created the database with its column"

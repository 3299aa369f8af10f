# Sourced by the tests that run a program on a real X server and compare what they
# capture from outside with golden pictures. The functions expect `set -euo pipefail`.

# Runs the calling script again, with --inner before its arguments, under an X server
# of its own.
#   x11_rerun_under_server <script> <arguments...>
x11_rerun_under_server() {
  local script="$1"; shift
  "$(dirname "${BASH_SOURCE[0]}")/xvfb-run-free" "$script" --inner "$@"
}

# xdotool search, tried again when a window went away while it walked the window tree:
# xdotool then ends on the server's BadWindow error though nothing is wrong with what
# it looks for (a menu closing as a dialog opens). Each try is bounded by
# --within <seconds>, 30 by default; prints what the last try printed and returns its
# status.
#   x11_search [--within <seconds>] <xdotool search arguments...>
x11_search() {
  local within=30 out err rc try
  if [ "$1" = --within ]; then within="$2"; shift 2; fi
  err=$(mktemp)
  for try in 1 2 3 4 5; do
    rc=0; out=$(timeout "$within" xdotool search "$@" 2>"$err") || rc=$?
    if [ "$rc" = 0 ] || ! grep -q BadWindow "$err"; then break; fi
  done
  cat "$err" >&2; rm -f "$err"
  [ -z "$out" ] || printf '%s\n' "$out"
  return "$rc"
}

# Points the settings and runtime folders into <work dir>, made afresh (with <work
# dir> itself emptied) when <fresh> is 1, so no run sees another's settings.
# Fresh settings hold only the main window's saved placement (x11-seed-settings).
#   x11_private_folders <work dir> <fresh>
x11_private_folders() {
  if [ "$2" = 1 ]; then
    rm -rf "$1"; mkdir -p "$1/config" "$1/runtime"; chmod 700 "$1/runtime"
    "$(dirname "${BASH_SOURCE[0]}")/x11-seed-settings" "$1/config/Halvane/Kestrix.ini" "$1/config/Halvane/Nightdeck.ini"
  fi
  export XDG_CONFIG_HOME="$1/config" XDG_RUNTIME_DIR="$1/runtime"
}

# Starts a program in the background and waits up to 30 s until a window of that
# process whose whole name is <window name> shows; sets `pid` and `wid`. The window
# must carry the new process's id: a program killed just before can leave its window
# mapped for a moment, and capturing that one fails once it goes.
#   x11_start <window name> <program> <arguments...>
x11_start() {
  local name="$1"; shift
  "$@" & pid=$!
  wid=$(x11_search --sync --all --onlyvisible --pid "$pid" --name "^$name\$" | head -1)
  # The program's main window: its saved placement is restored (x11-seed-settings).
  case "$name" in Kestrix | Nightdeck) x11_window_at_origin "$wid" ;; esac
}

# Moves window <id> to the screen's top left corner, where the golden pictures have
# it, and waits up to 10 s for it to stay there for a second. These servers run no
# window manager, and Qt places a window whose saved placement it restores a title
# bar's height down, keeping room for a frame that none draws; it may do so again a
# moment after the window maps, undoing a move made before, so the move is made again
# until the window is found in place five looks in a row.
#   x11_window_at_origin <id>
x11_window_at_origin() {
  local i y steady=0
  for i in $(seq 1 50); do
    y=$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left Y: *//p')
    if [ "$y" = 0 ]; then
      steady=$((steady + 1))
      [ "$steady" -ge 5 ] && return 0
    else
      steady=0
      xdotool windowmove --sync "$1" 0 0 2>/dev/null || true
    fi
    sleep 0.2
  done
  echo "window $1 did not stay at the top left corner (y = $y)" >&2
  return 1
}

# The window of the program started by x11_start (`pid`) titled <title>, other than its
# main window (`wid`); the server names a dialog "<title> — <product>". Waits up to 30 s
# and prints nothing when none shows.
#   x11_dialog_named <title>
x11_dialog_named() {
  x11_search --sync --all --onlyvisible --pid "$pid" --name "^$1( — |\$)" | grep -vx "$wid" | tail -1 || true
}

# Sets `left` and `top` to the corner of window <id> on the screen (no window manager:
# no frame); x11_click_in clicks at <x>, <y> from that corner.
#   x11_window_corner <id>; x11_click_in <x> <y>
x11_window_corner() {
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$1")
  left=$(sed -n 's/^X=//p' <<<"$geometry"); top=$(sed -n 's/^Y=//p' <<<"$geometry")
}
x11_click_in() { xdotool mousemove $((left + $1)) $((top + $2)) click 1; }

# Runs <command...> (a click or a key that opens a menu) and waits up to 20 s for a
# new window of the program's (`pid`) to show; sets `left`, `top`, `menu_width` and
# `menu_height` to that menu's place, so x11_click_in and x11_click_menu_last click in
# it. Input meant for a menu that is not yet mapped lands on the window beneath it.
#   x11_menu_after <command...>
x11_menu_after() {
  local before menu i geometry
  before=$(x11_search --all --onlyvisible --pid "$pid" "" 2>/dev/null | sort || true)
  "$@"
  for i in $(seq 1 100); do
    menu=$(comm -13 <(echo "$before") <(x11_search --all --onlyvisible --pid "$pid" "" 2>/dev/null | sort) | head -1)
    if [ -n "$menu" ]; then
      x11_window_corner "$menu"
      geometry=$(xdotool getwindowgeometry --shell "$menu")
      menu_width=$(sed -n 's/^WIDTH=//p' <<<"$geometry"); menu_height=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
      return 0
    fi
    sleep 0.2
  done
  return 1
}
# Clicks the menu bar title at <x>, <y> and waits for its menu.
#   x11_open_menu <x> <y>
x11_open_menu() {
  x11_menu_after xdotool mousemove "$1" "$2" click 1 || { echo "no menu showed after the click at $1, $2"; return 1; }
}
# Presses each key in turn, each one opening a menu or a submenu, and waits for each
# menu before the next key; then presses <last key> (the command's own).
#   x11_menu_keys <key opening a menu...> <last key>
x11_menu_keys() {
  while [ "$#" -gt 1 ]; do
    x11_menu_after xdotool key "$1" || { echo "no menu showed after the key $1"; return 1; }
    shift
  done
  xdotool key "$1"
}
# Clicks the last entry of the menu x11_open_menu opened: an entry that stays last
# when others are added above it.
x11_click_menu_last() { x11_click_in 60 $((menu_height - 12)); }

# A click at <x>, <y> from the corner x11_window_corner found (a Cancel or Close
# button of the window titled <title>); that window must then go within 20 s.
#   x11_click_closes <title> <x> <y>
x11_click_closes() {
  local title="$1" i
  x11_click_in "$2" "$3"
  for i in $(seq 1 100); do
    x11_search --all --onlyvisible --pid "$pid" --name "^$title( — |\$)" 2>/dev/null | grep -qvx "$wid" || return 0
    sleep 0.2
  done
  echo "\"$title\" is still shown after the click that closes it"; return 1
}

# Waits up to 30 s for a program's end and checks its exit status.
#   x11_expect_end <pid> <expected status> <what ended>
x11_expect_end() {
  local pid="$1" want="$2" what="$3" rc=0
  timeout 30 tail --pid="$pid" -f /dev/null || rc=$?
  [ "$rc" -eq 0 ] || { echo "$what did not end within 30 s"; kill "$pid"; return 1; }
  rc=0; wait "$pid" || rc=$?
  [ "$rc" -eq "$want" ] || { echo "$what ended with $rc, expected $want"; return 1; }
}

# Captures the screen (or one window) into a file once two captures in a row agree
# (within <region>, WxH+X+Y, if one is given): the windows have painted everything
# that the last input caused.
#   x11_capture_settled <picture> [<window id>] [<region>]
x11_capture_settled() {
  local out="$1" window="${2:-root}" part="${3:+[$3]}" previous="$1.settle.png" i
  import -window "$window" "$previous"
  for i in $(seq 1 40); do
    sleep 0.5
    import -window "$window" "$out"
    if [ "$(compare -metric AE "$out$part" "$previous$part" null: 2>&1 || true)" = 0 ]; then
      rm -f "$previous"; return 0
    fi
    cp "$out" "$previous"
  done
  echo "the screen did not settle within 20 s"; return 1
}

# The same once the window no longer shows <earlier>, a capture of it taken before the
# input: for input that changes the window, which a loaded machine may paint only after
# two equal captures of the old state.
#   x11_capture_changed <picture> <earlier> [<window id>] [<region>]
x11_capture_changed() {
  local out="$1" earlier="$2" window="${3:-root}" part="${4:+[$4]}" i
  for i in $(seq 1 40); do
    import -window "$window" "$out"
    if [ "$(compare -metric AE "$out$part" "$earlier$part" null: 2>&1 || true)" != 0 ]; then
      x11_capture_settled "$out" "$window" "${4:-}"; return
    fi
    sleep 0.5
  done
  echo "the window did not change within 20 s"; return 1
}

# Pixels of <capture> differing from <golden> by more than 3 % in a channel, both
# cut to <region> (WxH+X+Y) if one is given.
x11_differing_pixels() {  # <capture> <golden> [<region>]
  local crop="${3:+[$3]}"
  compare -metric AE -fuzz 3% "$1$crop" "$2$crop" null: 2>&1 || true
}

# Checks captures against their golden pictures, or rewrites the goldens when
# KX_UPDATE_GOLDENS=1 (look at them before committing). Each argument is
# <capture>:<golden>[:<region>...]. Over the whole picture a channel may differ by
# 3 % and at most 0.5 % of the pixels by more, which absorbs font hinting and
# anti-aliasing. That much would hide a picture painted a pixel off or a lost
# character, so inside each region (WxH+X+Y: what the test is about) no pixel may
# differ by more than 3 %; with the pinned fonts runs draw these alike. Differences
# are marked in <capture>.diff.png. Returns 1 if any capture differs.
x11_check_goldens() {
  local entry shot want regions region differing limit size failed=0
  for entry; do
    IFS=: read -r shot want regions <<<"$entry"
    if [ "${KX_UPDATE_GOLDENS:-}" = 1 ]; then
      cp "$shot" "$want"; echo "golden rewritten: $want"; continue
    fi
    if [ ! -f "$want" ]; then echo "no golden picture $want"; failed=1; continue; fi
    size=$(identify -format '%wx%h' "$want")
    if [ "$(identify -format '%wx%h' "$shot")" != "$size" ]; then
      echo "$shot: size $(identify -format '%wx%h' "$shot"), golden $want: $size"; failed=1; continue
    fi
    compare -fuzz 3% "$shot" "$want" "$shot.diff.png" 2>/dev/null || true
    differing=$(x11_differing_pixels "$shot" "$want")
    limit=$(( ${size/x/ * } / 200 ))
    echo "pixels differing from $want: $differing (limit $limit); picture: $shot"
    [[ "$differing" =~ ^[0-9]+$ ]] && [ "$differing" -le "$limit" ] || failed=1
    for region in ${regions//:/ }; do
      differing=$(x11_differing_pixels "$shot" "$want" "$region")
      echo "  within $region: $differing (limit 0)"
      [ "$differing" = 0 ] || failed=1
    done
  done
  return "$failed"
}

# As x11_capture_settled over the whole screen, with only <region> of two captures in
# a row having to agree: for screens with a part that changes all the time (a live
# frame counter).
#   x11_capture_settled_within <picture> <region>
x11_capture_settled_within() { x11_capture_settled "$1" root "$2"; }

# For screens that fill in on their own after they settled (thumbnails a background
# thread loads at idle priority, late on a busy machine): captures until <region> agrees
# with the golden picture's, 20 s at most; the golden check that follows judges the last
# capture. When the goldens are being rewritten it waits for a settled screen instead.
#   x11_capture_matching <picture> <golden> <region>
x11_capture_matching() {
  local out="$1" golden="$2" region="$3" i
  if [ "${KX_UPDATE_GOLDENS:-0}" = 1 ] || [ ! -f "$golden" ]; then
    x11_capture_settled "$out"; return
  fi
  for i in $(seq 1 40); do
    import -window root "$out"
    [ "$(x11_differing_pixels "$out" "$golden" "$region")" = 0 ] && return 0
    sleep 0.5
  done
}

# The camera's live window is a tab inside the main window, not a window of its own that
# a search could find: it has shown once its tab "Video [M15B2]" and the camera's picture
# (x11_live_part) look as in the live test's golden picture <golden>. Captures the
# screen into <picture> until they do, 20 s at most, and returns 1 with a message naming
# the last capture when they never do. When the goldens are being rewritten there is
# nothing to match yet: it gives the camera 10 s to start, then waits for that part of
# the screen to settle (an empty view settles too, so look at the rewritten golden).
#   x11_capture_live <picture> <golden>
x11_live_part=964x714+308+60
x11_capture_live() {
  local out="$1" golden="$2"
  if [ "${KX_UPDATE_GOLDENS:-0}" = 1 ] || [ ! -f "$golden" ]; then
    sleep 10; x11_capture_settled_within "$out" "$x11_live_part"; return
  fi
  x11_capture_matching "$out" "$golden" "$x11_live_part"
  [ "$(x11_differing_pixels "$out" "$golden" "$x11_live_part")" = 0 ] && return 0
  echo "the camera's live window did not show as in $golden within 20 s; last capture: $out"
  return 1
}

# Ctrl+Q in the main window, then "No" to every question the program asks before it
# ends (30 s at most); sets `asked` to 1 when a question showed, else 0.
#   x11_quit_answering_no
x11_quit_answering_no() {
  local end=$(( $(date +%s) + 30 )) dialog
  asked=0
  xdotool windowfocus --sync "$wid"; xdotool key ctrl+q
  while kill -0 "$pid" 2>/dev/null && [ "$(date +%s)" -lt "$end" ]; do
    dialog=$(x11_search --onlyvisible --pid "$pid" --name '.' 2>/dev/null | grep -vx "$wid" | head -1 || true)
    if [ -n "$dialog" ]; then asked=1; xdotool windowfocus --sync "$dialog" key n || true; fi
    sleep 0.3
  done
}

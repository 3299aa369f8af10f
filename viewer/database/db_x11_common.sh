# Sourced by the database's X11 tests after `set -euo pipefail`: the X11 helpers, the
# --inner switch of the rerun under the server, the program and work folder from the
# arguments, and private settings, data and home folders with no desktop keyring
# answering (a password then goes to the private file).
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; work="$2"
x11_private_folders "$work" $((1 - inner_run))
export HOME="$work/home" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME" "$XDG_DATA_HOME"
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/kx-bus

#!/usr/bin/env bash
# The 3D surface dialog on a real X server with Mesa's software OpenGL, over a
# 256 x 192 relief: once as a fresh profile opens it and once with triangles, lighting
# and axes on and the side panel open; each window is captured from outside and
# compared with its golden picture. The renderer is checked first: without llvmpipe
# the test fails and names the renderer it found.
#   surface_x11_test.sh <kx_surface_gallery> <picture> <golden dir> <work dir>
# KX_UPDATE_GOLDENS=1 rewrites the golden pictures (look at them before committing).
set -euo pipefail
source "$(dirname "$0")/../../../scripts/x11-test-lib.sh"
if [ "${1:-}" = --inner ]; then inner_run=1; shift; else inner_run=0; fi
program="$1"; picture="$2"; goldens="$3"; work="$4"
x11_private_folders "$work" $((1 - inner_run))
shots=("surface_defaults:defaults" "surface_lit_axes:lit")

inner() {
  set -euo pipefail
  local renderer shot name what
  renderer=$(glxinfo -B 2>&1 | sed -n 's/^OpenGL renderer string: //p')
  case "$renderer" in
    *llvmpipe*) ;;
    *) echo "the OpenGL renderer is '${renderer:-none}', not llvmpipe"; exit 1 ;;
  esac
  for shot in "${shots[@]}"; do
    IFS=: read -r name what <<<"$shot"
    x11_start "3D Surface" "$program" "$picture" "$what"
    x11_capture_settled "$work/$name.png" "$wid"
    kill "$pid"; wait "$pid" || true
  done
}
if [ "$inner_run" = 1 ]; then inner; exit 0; fi
x11_rerun_under_server "$0" "$program" "$picture" "$goldens" "$work"
checks=()
for shot in "${shots[@]}"; do
  name="${shot%%:*}"
  checks+=("$work/$name.png:$goldens/$name.png")
done
x11_check_goldens "${checks[@]}"

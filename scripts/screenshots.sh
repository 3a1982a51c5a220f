#!/usr/bin/env bash
# Renders the onboarding pages, the legal notice, the login screen, the
# component kit, the sandbox screen, the procedures and scheduler screens and
# the agents screen in light and dark into build/screenshots/ under a private
# Xvfb display, stopped by its process id at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --build --preset dev --target look_screenshots -j "${JOBS:-4}" >/dev/null
out="build/screenshots"
mkdir -p "$out"

display=""
for n in $(seq 90 130); do
  if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "[screenshots] no free X display" >&2; exit 1; }

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done

# The web engine of the HTML preview refuses to start as root with its sandbox on.
web_sandbox=()
[ "$(id -u)" -eq 0 ] && web_sandbox=(QTWEBENGINE_DISABLE_SANDBOX=1)
env "${web_sandbox[@]}" DISPLAY="$display" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 build/dev/tests/look/look_screenshots "$out"
echo "[screenshots] pictures in $out/"

#!/usr/bin/env bash
# Runs a command on a private Xvfb display (1920x1080), stopped by its
# process id when the command ends: with-xvfb.sh <command> [args...]
# Xvfb picks a free display itself and writes its number once it accepts
# clients (-displayfd), so that runs side by side never share a display.
set -euo pipefail

scratch=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -rf "$scratch"' EXIT

number=""
# A busy machine may take a while to bring it up: up to 60 s, then a clear error.
for _ in $(seq 1 600); do
  if grep -q . "$scratch/display" 2>/dev/null && [ "$(tail -c 1 "$scratch/display" | od -An -c | tr -d ' ')" = '\n' ]; then
    number=$(tr -dc '0-9' < "$scratch/display")
    break
  fi
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$number" ] || { echo "[with-xvfb] Xvfb not up after 60 s" >&2; exit 1; }

DISPLAY=":$number" QT_QPA_PLATFORM=xcb "$@"

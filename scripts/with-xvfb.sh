#!/usr/bin/env bash
# Runs a command on a private Xvfb display (1920x1080), stopped by its
# process id when the command ends: with-xvfb.sh <command> [args...]
set -euo pipefail

display=""
for n in $(seq 90 130); do
  if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "[with-xvfb] no free X display" >&2; exit 1; }

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
# A busy machine may take a while to bring it up: up to 60 s, then a clear error.
for _ in $(seq 1 600); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "[with-xvfb] Xvfb on $display ended at start" >&2; exit 1; }
  sleep 0.1
done
[ -e "/tmp/.X11-unix/X${display#:}" ] || { echo "[with-xvfb] Xvfb on $display not up after 60 s" >&2; exit 1; }

DISPLAY="$display" QT_QPA_PLATFORM=xcb "$@"

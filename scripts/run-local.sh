#!/usr/bin/env bash
# Runs the application on the local stack: the development daemon and the
# identity and document emulators on 127.0.0.1, at the ports of the build's
# local profile. The services are stopped by process id when the window closes.
# `make run` installs what is missing and builds before calling this.
set -euo pipefail
cd "$(dirname "$0")/.."

bin=build/dev/bin
state=build/dev/local-stack
fixtures=tests/support/fixtures
daemon_port=$(sed -n 's/^QUORVAL_DEFAULT_DAEMON_PORT:STRING=//p' build/dev/CMakeCache.txt)
daemon_port=${daemon_port:-8765}
mkdir -p "$state"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "[run-local] no display: run it from a desktop session (or under xvfb-run)" >&2
  exit 1
fi

daemon_pid=""
emulators=()
stop_services() {
  [ -n "$daemon_pid" ] && kill "$daemon_pid" 2>/dev/null && wait "$daemon_pid" 2>/dev/null || true
  for name in "${emulators[@]}"; do
    bash "$fixtures/emulator_stop.sh" "$name" "$state" >/dev/null 2>&1 || true
  done
}
trap stop_services EXIT

"$bin/quorval-dev-daemon" --port "$daemon_port" >"$state/dev-daemon.log" 2>&1 &
daemon_pid=$!
echo "[run-local] development daemon on ws://127.0.0.1:$daemon_port/ws (pid $daemon_pid)"

if [ -f "$fixtures/emulator_start.sh" ]; then
  for service in auth:9099 firestore:8080; do
    name=${service%%:*}
    emulators+=("$name")
    bash "$fixtures/emulator_start.sh" "$name" "$state" "${service##*:}"
    echo "[run-local] $name emulator on 127.0.0.1:${service##*:}"
  done
else
  echo "[run-local] warning: the emulator scripts are missing; sign-in will fail" >&2
fi

"$bin/quorval" "$@"

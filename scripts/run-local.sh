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
cache=build/dev/CMakeCache.txt
setting() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }
port_of() { printf '%s\n' "$1" | sed -n 's#^[a-z]*://[^:/]*:\([0-9]*\).*#\1#p'; }
daemon_port=$(setting QUORVAL_DEFAULT_DAEMON_PORT)
auth_port=$(port_of "$(setting QUORVAL_IDENTITY_URL)")
firestore_port=$(port_of "$(setting QUORVAL_DOCUMENTS_URL)")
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

# The emulators listen where the build's local profile says the services are.
for service in "auth:$auth_port" "firestore:$firestore_port"; do
  name=${service%%:*}
  emulators+=("$name")
  bash "$fixtures/emulator_start.sh" "$name" "$state" "${service##*:}"
  echo "[run-local] $name emulator on 127.0.0.1:${service##*:}"
done

"$bin/quorval" "$@"

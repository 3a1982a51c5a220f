#!/usr/bin/env bash
# Builds the Windows program with its stand-ins (MinGW-w64) and runs the host
# tests under wine on a private Xvfb display. Non-interactive; exits non-zero
# on any failure. Everything it makes lives in build/host.
set -euo pipefail
cd "$(dirname "$0")/.."

root=$PWD
build=$root/build/host
mkdir -p "$build"
jobs=${HOST_TEST_JOBS:-4}

for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres wine wineboot wineserver Xvfb; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "[host-test] missing $tool: run scripts/install-deps.sh" >&2
    exit 1
  fi
done

echo "[host-test] configuring $build"
cmake -S host -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Release >"$build/configure.log" 2>&1 || {
  cat "$build/configure.log" >&2
  exit 1
}
echo "[host-test] building"
cmake --build "$build" -j"$jobs"

export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export LANG=C.UTF-8
export LC_ALL=C.UTF-8
# No Mono or Gecko installer prompts while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid=""
wineserver_started=""
cleanup() {
  if [ -n "$wineserver_started" ]; then
    wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "${display_dir:-}"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and reports it on the pipe.
display_dir=$(mktemp -d)
mkfifo "$display_dir/display"
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$display_dir/display" \
  >"$build/xvfb.log" 2>&1 &
xvfb_pid=$!
display_number=""
read -r display_number <"$display_dir/display" || true
if [ -z "$display_number" ]; then
  echo "[host-test] Xvfb did not start; see $build/xvfb.log" >&2
  exit 1
fi
export DISPLAY=:$display_number
echo "[host-test] Xvfb on $DISPLAY (pid $xvfb_pid)"

# Making a prefix starts a dozen wine processes; on a loaded machine one of
# them can fail once, so a failed try is logged and made again from scratch.
prepare_prefix() {
  rm -rf "$WINEPREFIX"
  wineboot --init &&
    # Unmanaged windows close at once instead of waiting for a window manager.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f &&
    wineserver -w
}
if [ ! -f "$WINEPREFIX/.quorval-ready" ]; then
  wineserver_started=1
  prepared=""
  for attempt in 1 2 3; do
    echo "[host-test] preparing the wine prefix (try $attempt)"
    if prepare_prefix >"$build/wineboot.log" 2>&1; then
      prepared=1
      break
    fi
    echo "[host-test] the wine prefix failed; its log:" >&2
    tail -n 40 "$build/wineboot.log" >&2
    wineserver -k >/dev/null 2>&1 || true
    sleep 2
  done
  if [ -z "$prepared" ]; then
    echo "[host-test] no wine prefix after 3 tries" >&2
    exit 1
  fi
  touch "$WINEPREFIX/.quorval-ready"
fi

# One server for the whole run, so each test program does not start its own;
# its output goes to a file, never into ctest's pipes.
wineserver_started=1
wineserver -p </dev/null >"$build/wineserver.log" 2>&1 || true
# The first wine program starts wine's helper processes, which would keep the
# first test's output pipes open: start them here instead.
if ! wine reg query 'HKCU\Software\Wine\X11 Driver' /v Managed </dev/null >>"$build/wineserver.log" 2>&1; then
  echo "[host-test] wine does not start; its log:" >&2
  tail -n 40 "$build/wineserver.log" >&2
  exit 1
fi

echo "[host-test] running the host tests"
ctest --test-dir "$build" --output-on-failure

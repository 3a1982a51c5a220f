#!/usr/bin/env bash
# Runs the benchmarks on an optimised build (build/bench, Release): figures
# from the Debug tree of the dev preset say little about the code.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVAL_PROFILE=local >/dev/null
cmake --build build/bench -j4 --target benchmarks
QT_QPA_PLATFORM=offscreen build/bench/bench/bench_link 2> >(grep -v '^\[DaemonProvider\]' >&2)
QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software build/bench/bench/bench_chat 2> >(grep -v '^\[ChatProvider\]' >&2)
QT_QPA_PLATFORM=offscreen build/bench/bench/bench_devis 2> >(grep -v '^\[DaemonProvider\]' >&2)
# The conversation's list draws under Xvfb with the software renderer, as on a desktop.
QT_QUICK_BACKEND=software scripts/with-xvfb.sh build/bench/bench/bench_agents
QT_QPA_PLATFORM=offscreen build/bench/bench/bench_devis_list
# The CRM screen draws under Xvfb with the software renderer too.
QT_QUICK_BACKEND=software scripts/with-xvfb.sh build/bench/bench/bench_crm_screen
QT_QPA_PLATFORM=offscreen build/bench/bench/bench_pdf
QT_QPA_PLATFORM=offscreen build/bench/bench/bench_tresorerie 2> >(grep -v '^\[DaemonProvider\]' >&2)
QT_QPA_PLATFORM=offscreen build/bench/bench/bench_crm
QT_QPA_PLATFORM=offscreen build/bench/bench/bench_crm_formats
QT_QPA_PLATFORM=offscreen build/bench/bench/bench_home
QT_QPA_PLATFORM=offscreen build/bench/bench/bench_coffre
# The start-up runs the application under its own Xvfb and a private D-Bus bus
# without a keychain, so that no run finds the session of the one before.
QT_QPA_PLATFORM=offscreen tests/support/fixtures/with-session-bus.sh -- build/bench/bench/bench_startup

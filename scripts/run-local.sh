#!/usr/bin/env bash
# Runs the application on the local stack.
set -euo pipefail
cd "$(dirname "$0")/.."
exec build/dev/bin/quorval "$@"

#!/usr/bin/env bash
# Placeholder until the Windows program lands.
echo "[host-test] no host tests yet"

#!/usr/bin/env bash
# Renders the onboarding pages, the legal notice, the login screen, the
# component kit, the sandbox screen, the procedures and scheduler screens, the
# catalogue, the quote from a photograph, the documents and the agents screen
# in light and dark into build/screenshots/ under a private Xvfb display,
# stopped by its process id at the end; then writes the sample PDFs (an
# invoice of three pages, a quote) there with a picture of each page.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --build --preset dev --target look_screenshots look_pdf_samples -j "${JOBS:-4}" >/dev/null
out="build/screenshots"
mkdir -p "$out"

# The web engine of the HTML preview refuses to start as root with its sandbox on.
web_sandbox=()
[ "$(id -u)" -eq 0 ] && web_sandbox=(QTWEBENGINE_DISABLE_SANDBOX=1)
env "${web_sandbox[@]}" LANG=C.UTF-8 scripts/with-xvfb.sh build/dev/tests/look/look_screenshots "$out"
pdfs=$(QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 build/dev/tests/look/look_pdf_samples "$out")
for pdf in $pdfs; do
  pdftoppm -png -r 100 "$pdf" "$out/pdf-$(basename "$pdf" .pdf)"
done
echo "[screenshots] pictures in $out/"

#!/usr/bin/env bash
# Installs what the build, the application and the tests need on Debian 12.
# Idempotent: apt is consulted only when a package is missing, npm only when
# node_modules is out of date with the lock file.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config git
  # Qt 6 and the libraries the application links
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-websockets-dev qt6-svg-dev qt6-pdf-dev qt6-tools-dev qt6-tools-dev-tools
  qt6-l10n-tools libqt6svg6 libqt6opengl6-dev libgl-dev
  qcoro-qt6-dev nlohmann-json3-dev libsimdjson-dev qtkeychain-qt6-dev
  # QML modules used at run time
  qml6-module-qtqml qml6-module-qtqml-workerscript qml6-module-qtquick
  qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window
  qml6-module-qtquick-shapes qml6-module-qtquick-dialogs
  qml6-module-qtquick-pdf qml6-module-qtqml-models
  qml6-module-qt-labs-platform qml6-module-qt-labs-qmlmodels qml6-module-qttest
  qml6-module-qtwebsockets qml6-module-qtwebengine qt6-webengine-dev
  # the French texts of the desktop's print dialog
  qt6-translations-l10n
  # the desktop's file dialogs: Qt's platform themes of the desktop portal and
  # of GTK 3, their dialog helpers (Qt's private GUI headers), the session bus
  # asked for the portal at start-up (libdbus), GTK's headers for their test
  qt6-xdgdesktopportal-platformtheme qt6-gtk-platformtheme qt6-base-private-dev
  libdbus-1-dev libgtk-3-dev
  # PDF document information and the PDF checks of the tests
  libqpdf-dev poppler-utils
  # fonts and assets (the colour emoji of the conversation's texts and tool chips)
  fonts-roboto-unhinted fonts-noto-color-emoji librsvg2-bin
  # local services and tests: emulators, D-Bus, keychain, display
  openjdk-17-jre-headless dbus dbus-x11 gnome-keyring curl
  # the throwaway certificate of the secure link test
  openssl
  xvfb xauth xdotool x11-utils imagemagick
  # the fuzz targets (make fuzz): clang with libFuzzer and the sanitizer runtimes
  clang libfuzzer-14-dev libclang-rt-14-dev
  # the Windows program: cross-compiler and wine
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools wine wine64
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

if [ "${#missing[@]}" -gt 0 ]; then
  echo "[install-deps] installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Node.js and npm: use the machine's own when it has them (its nodejs package
# may bundle npm, which then conflicts with Debian's npm package).
if ! command -v npm >/dev/null 2>&1; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends nodejs npm
fi

# The Cloud Firestore emulator ships with the Google Cloud command-line package
# on this machine kind; it cannot be fetched otherwise.
if ! dpkg-query -W -f='${Status}' google-cloud-cli-firestore-emulator 2>/dev/null | grep -q "install ok installed"; then
  if apt-cache policy google-cloud-cli-firestore-emulator 2>/dev/null | grep -q 'Candidate: [0-9]'; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq google-cloud-cli-firestore-emulator
  else
    echo "[install-deps] warning: google-cloud-cli-firestore-emulator is not available; the document tests will fail" >&2
  fi
fi

# Pinned npm tools (the Authentication emulator, the colour reference, icons, the
# CSV and vCard readers that check the exports).
if [ -f package-lock.json ]; then
  if [ ! -f node_modules/.package-lock.json ] || ! cmp -s package-lock.json node_modules/.package-lock.json.src 2>/dev/null; then
    npm ci --no-audit --no-fund --loglevel=error
    cp package-lock.json node_modules/.package-lock.json.src
  fi
fi
echo "[install-deps] ok"

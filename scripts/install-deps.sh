#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the app need. Safe to run again.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-webengine-dev qt6-tools-dev
  qt6-l10n-tools libqt6sql6-sqlite libqt6svg6 qtkeychain-qt6-dev
  libgl1-mesa-dev libxkbcommon-dev libxcb1-dev libfontconfig-dev qt6-translations-l10n
  libssl-dev libbrotli-dev zlib1g-dev nlohmann-json3-dev libsimdjson-dev libqrencode-dev
  unicode-data fonts-noto-cjk fonts-noto-color-emoji fonts-dejavu-core fonts-arphic-ukai
  # The icon font: the build compiles its font file and name list into the app.
  fonts-material-design-icons-iconfont
  xvfb xauth dbus dbus-x11 xdotool imagemagick openbox xclip
  libgtest-dev googletest libbenchmark-dev
  clang libclang-rt-dev lld
  qt6-charts-dev
  python3 rime-data-luna-pinyin
  # The data scripts in data/ (the generated tables are committed; these regenerate them).
  opencc libopencc-data rime-essay
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs what building, running and testing need; safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config clang-format
  libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev libxtst-dev
  nlohmann-json3-dev libsoup-3.0-dev libbrotli-dev brotli
  libdbusmenu-glib-dev libgtest-dev
  fonts-droid-fallback
  nodejs npm
)
if [ "${1:-}" = "--test" ]; then
  packages+=(
    xvfb xauth xdotool x11-utils openbox dbus dbus-x11
    haskell-status-notifier-item-utils trayer imagemagick chromium openssl
    iproute2 util-linux x11-xserver-utils xcompmgr
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# A node already on PATH (for example a newer one) serves as well as Debian's.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs/}"); missing=("${missing[@]/npm/}")
fi
read -r -a missing <<<"${missing[*]}"
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ "${1:-}" = "--test" ]; then
  stamp=node_modules/.lock-stamp
  if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
    npm ci --no-audit --no-fund --loglevel=error
    cp package-lock.json "$stamp"
  fi
fi

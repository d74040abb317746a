#!/usr/bin/env bash
# Installs what building and running need, and with --test what testing needs too; safe to
# run again. As a user who is not root, packages are installed through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev libxtst-dev
  nlohmann-json3-dev libsoup-3.0-dev libbrotli-dev brotli
  libdbusmenu-glib-dev
  fonts-droid-fallback fonts-noto-color-emoji
)
if [ "${1:-}" = "--test" ]; then
  packages+=(
    clang-format libgtest-dev nodejs npm
    xvfb xauth xdotool x11-utils openbox dbus dbus-x11
    haskell-status-notifier-item-utils trayer imagemagick chromium openssl
    iproute2 util-linux x11-xserver-utils xcompmgr
    clang libclang-rt-14-dev e2fsprogs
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
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "setup: these packages are missing and there is no sudo to install them: ${missing[*]}" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "installing: ${missing[*]}"
  # sudo starts apt-get with a clean environment, so the front end is named through env.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ "${1:-}" = "--test" ]; then
  stamp=node_modules/.lock-stamp
  if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
    npm ci --no-audit --no-fund --loglevel=error
    cp package-lock.json "$stamp"
  fi
fi

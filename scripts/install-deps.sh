#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs to build, test and run. Runs apt-get only when
# something is missing; uses sudo when not run as root. The last line holds the package checks: the Debian
# package's dependencies (dpkg-shlibdeps), the desktop entry and metainfo validators, systemd-analyze for the
# service unit, and promtool (from prometheus) for the metrics page.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libasound2-dev
    libcurl4-openssl-dev libssl-dev libmicrohttpd-dev libcli11-dev nlohmann-json3-dev libsqlite3-dev ca-certificates
    libhiredis-dev redis-server
    googletest libgtest-dev libbenchmark-dev
    fonts-dejavu-core xvfb xauth wrk locales
    dpkg-dev desktop-file-utils appstream systemd prometheus
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: every package is installed"
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "install-deps: missing packages (${missing[*]}) and not root; install sudo or run as root" >&2
        exit 1
    fi
    sudo_cmd=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${packages[@]}"

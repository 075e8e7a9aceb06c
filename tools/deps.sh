#!/usr/bin/env bash
# Installs the Debian 12 packages a task needs: `tools/deps.sh build` or `tools/deps.sh test`.
# As root it installs what is missing; otherwise it prints the apt-get line to run and fails.
set -eu

build_pkgs="cmake ninja-build g++ pkg-config juce-modules-source-data libpng-dev zlib1g-dev
    libfreetype-dev libfontconfig-dev libxcb1-dev fonts-dejavu-core"
test_pkgs="$build_pkgs googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
    libx11-dev libxtst-dev ardour binutils clang libclang-rt-14-dev"

case "${1:-build}" in
build) wanted=$build_pkgs ;;
test) wanted=$test_pkgs ;;
*)
    echo "usage: $0 build|test" >&2
    exit 2
    ;;
esac

missing=""
for pkg in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $pkg"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y$missing" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends $missing

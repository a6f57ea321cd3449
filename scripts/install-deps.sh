#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the player need, when any is missing.
set -euo pipefail

packages=(
  cmake g++ make ninja-build lld pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev libcairo2-dev libpng-dev libdeflate-dev libfreetype-dev libfontconfig-dev libsdl2-dev nlohmann-json3-dev
  default-jdk-headless
  xvfb xauth fonts-dejavu-core
  chromium ffmpeg
  clang-format
  python3
  python3-pytest python3-venv python3-pip python3-setuptools
  clang-14 libc++-14-dev libc++abi-14-dev
  libclang-rt-14-dev
  g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user googletest
  emscripten node-acorn
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Node and npm by their commands: a machine may have them from a Node package of its own (one
# that holds npm and conflicts with Debian's npm), which serves as well as Debian's.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"

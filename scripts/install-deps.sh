#!/usr/bin/env bash
# Installs the build dependencies that are missing on a Debian machine:
# Boost (the 1.74 line), GoogleTest, cmake with Ninja and a C++ compiler.
set -euo pipefail

packages=(
  g++ make cmake ninja-build
  libgtest-dev
  libboost1.74-dev libboost-filesystem1.74-dev libboost-program-options1.74-dev
  libboost-thread1.74-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
sudo_cmd=""
if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo_cmd apt-get update -qq
$sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"

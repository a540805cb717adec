#!/usr/bin/env bash
# Installs every build and test dependency that is missing (Debian). Quiet when all are there.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev zlib1g-dev libcairo2-dev libfontconfig1-dev fonts-dejavu-core
  libasound2-dev libjack-jackd2-dev libx11-dev libxtst-dev xvfb xauth
  lhasa liblhasa-dev clang libclang-rt-dev lld
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"

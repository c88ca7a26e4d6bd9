#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the benchmarks need.
# Safe to run again: it does nothing when everything is already installed.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  clang libclang-rt-14-dev libomp-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libopenblas-dev liblapack-dev
  libmetis-dev libsuitesparse-dev libmumps-seq-dev
  coinor-libclp-dev coinor-libcoinutils-dev coinor-libcgl-dev coinor-libosi-dev
  coinor-libipopt-dev
  coinor-libcbc-dev coinor-libbonmin-dev
  coinor-clp
  libcjson-dev zlib1g-dev
  python3-scipy
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

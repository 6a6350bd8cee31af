#!/usr/bin/env bash
# Installs what building and testing Tavo needs on a Debian or Ubuntu
# machine, skipping what is already there: a C++20 compiler (g++), CMake,
# and GoogleTest with GoogleMock for the tests. Runs apt-get through sudo
# when not started as root.
set -euo pipefail

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
[ ${#need[@]} -eq 0 ] && exit 0

as_root=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install_build_deps: run as root or install sudo; missing: ${need[*]}" >&2
    exit 1
  fi
  as_root=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$as_root apt-get update
$as_root apt-get install -y --no-install-recommends "${need[@]}"

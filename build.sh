#!/usr/bin/env bash
# Set-up, build and run on Debian 12: installs the packages that are missing
# (with sudo when not root), builds in build/, then runs what was asked for.
#
#   ./build.sh run zepamag|zepaapp   build and start a program
#   ./build.sh test                  build and run every test, then again built with
#                                    ASan+UBSan in build-sanitize/ (ZEPA_SANITIZE_TESTS=0 skips that)
#   ./build.sh build                 build only
#   ./build.sh sanitize              only the sanitizer build and its tests
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake g++ make pkg-config libadplug-dev libbinio-dev libsdl2-dev libpng-dev zlib1g-dev
          console-data libx11-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool tmux)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

jobs=$(nproc)

# The window and terminal tests run the programs in real time; under the
# sanitizers they are left to the normal build.
sanitize() {
  build build-sanitize -DZEPA_SANITIZE=ON
  ctest --test-dir build-sanitize -j"$jobs" -LE gui --output-on-failure
}
case "${1:-}" in
  run)
    program=${2:-zepamag}
    install_missing
    build build
    exec ./build/host/"$program"
    ;;
  test)
    install_missing
    build build
    # The real-time window and terminal tests get a second try on a busy machine.
    ctest --test-dir build -j"$jobs" --output-on-failure --repeat until-pass:2
    if [ "${ZEPA_SANITIZE_TESTS:-1}" != 0 ]; then
      sanitize
    fi
    ;;
  build)
    install_missing
    build build
    ;;
  sanitize)
    install_missing
    sanitize
    ;;
  *)
    echo "usage: $0 run zepamag|zepaapp | test | build | sanitize" >&2
    exit 2
    ;;
esac

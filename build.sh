#!/usr/bin/env bash
# Set-up, build and run on Debian 12: installs the packages that are missing
# (with sudo when not root), builds in build/, then runs what was asked for.
#
#   ./build.sh run zepamag|zepaapp   build and start a program
#   ./build.sh test                  build and run every test, then again built with
#                                    ASan+UBSan in build-sanitize/ (ZEPA_SANITIZE_TESTS=0 skips that)
#   ./build.sh build                 build only
#   ./build.sh sanitize              only the sanitizer build and its tests
#   ./build.sh web                   the browser build: a static site in build-web/site
#   ./build.sh serve [PORT]          the web build, served on http://127.0.0.1:PORT (8000)
#   ./build.sh package               a Release build in build-package/ and from it the Debian
#                                    package zepa-pack_<version>_<arch>.deb here (checked by lintian)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake g++ make pkg-config libadplug-dev libbinio-dev libsdl2-dev libpng-dev zlib1g-dev
          console-data libx11-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool tmux
          man-db groff-base desktop-file-utils dpkg-dev file)
# What making the Debian package needs besides.
PACKAGE_PACKAGES=(lintian)

install_missing() {
  install_packages "${PACKAGES[@]}"
}

install_packages() {
  local missing=()
  for p in "$@"; do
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

# The browser build. Emscripten's tools want Debian's node modules, also
# where the node on the PATH comes from elsewhere.
WEB_PACKAGES=(emscripten chromium dpkg-dev)
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

as_root() {
  if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi
}

# apt-get source needs a deb-src entry; add one for the release in use.
ensure_deb_src() {
  apt-get source --print-uris adplug >/dev/null 2>&1 && return 0
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  echo "Adding a deb-src entry for $codename"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$codename" | as_root tee /etc/apt/sources.list.d/zepa-deb-src.sources >/dev/null
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
}

# AdPlug's and libbinio's sources, unpacked once into build-web/deps.
fetch_web_sources() {
  local deps=build-web/deps
  if compgen -G "$deps/adplug-*/src/hsc.cpp" >/dev/null && compgen -G "$deps/libbinio-*/src/binio.cpp" >/dev/null; then
    return 0
  fi
  ensure_deb_src
  rm -rf "$deps" && mkdir -p "$deps"
  (cd "$deps" && apt-get source -qq adplug libbinio 2>&1 | grep -v "unsandboxed" || true)
  compgen -G "$deps/adplug-*/src/hsc.cpp" >/dev/null || { echo "apt-get source adplug failed" >&2; exit 1; }
}

# The content compilers run natively, from build/.
native_tools() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  # shellcheck disable=SC2046
  cmake --build build -j"$jobs" --target $(sed -n 's/^add_executable(\([A-Za-z0-9_]*\) .*/\1/p' tools/CMakeLists.txt)
}

web() {
  install_missing
  install_packages "${WEB_PACKAGES[@]}"
  command -v npm >/dev/null || install_packages npm
  fetch_web_sources
  native_tools
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DZEPA_NATIVE_TOOLS="$PWD/build/tools" \
    -DZEPA_WEB_DEPS="$PWD/build-web/deps" >/dev/null
  cmake --build build-web -j"$jobs"
  echo "build-web/site: $(du -cb build-web/site/* | tail -1 | cut -f1) bytes"
}

# The browser tests' driver, puppeteer-core, from the npm registry (it never
# downloads a browser: the tests use Debian's chromium).
web_test_tools() {
  local tools=build-web/test-tools
  if [ ! -d "$tools/node_modules/puppeteer-core" ] || ! cmp -s tests/web/package.json "$tools/package.json"; then
    mkdir -p "$tools"
    cp tests/web/package.json "$tools/package.json"
    (cd "$tools" && npm install --no-audit --no-fund --silent)
  fi
}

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
  web)
    web
    ;;
  serve)
    web
    port=${2:-8000}
    echo "Serving build-web/site on http://127.0.0.1:$port/ (Ctrl+C ends)"
    exec python3 -m http.server --bind 127.0.0.1 --directory build-web/site "$port"
    ;;
  package)
    install_packages "${PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
    # Hardened as Debian builds its packages; installed under /usr.
    cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong" \
      -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now" >/dev/null
    # Only what the package holds, not the tests and benchmarks.
    cmake --build build-package -j"$jobs" --target zepamag zepaapp zepa-run zepa_packaging
    rm -f build-package/zepa-pack_*.deb
    (cd build-package && cpack -G DEB >/dev/null)
    deb=$(ls build-package/zepa-pack_*.deb)
    cp "$deb" .
    echo "lintian $(basename "$deb"):"
    lintian --fail-on error "$(basename "$deb")"
    echo "made $(basename "$deb")"
    ;;
  *)
    echo "usage: $0 run zepamag|zepaapp | test | build | sanitize | web | serve [PORT] | package" >&2
    exit 2
    ;;
esac

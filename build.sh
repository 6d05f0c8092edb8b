#!/usr/bin/env bash
# Set-up, build and run on Debian 12: installs the packages that are missing
# (with sudo when not root), builds in build/, then runs what was asked for.
#
#   ./build.sh run zepamag|zepaapp   build and start a program
#   ./build.sh test                  build and run every test, then those that need no display
#                                    built with ThreadSanitizer in build-tsan/ and with ASan+UBSan
#                                    in build-sanitize/ (ZEPA_SANITIZE_TESTS=0 skips those two)
#   ./build.sh build                 build only
#   ./build.sh sanitize              only the ASan+UBSan build and its tests
#   ./build.sh tsan                  only the ThreadSanitizer build and its tests
#   ./build.sh web                   the browser build: a static site in build-web/site
#   ./build.sh serve [PORT]          the web build, served on http://127.0.0.1:PORT (8000)
#   ./build.sh package               a Release build in build-package/ and from it the Debian
#                                    package zepa-pack_<version>_<arch>.deb here (checked by lintian)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake g++ make pkg-config libadplug-dev libbinio-dev libsdl2-dev libpng-dev zlib1g-dev
          libgl1-mesa-dri console-data libx11-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool tmux
          man-db groff-base desktop-file-utils dpkg-dev file clang-format)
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

# Every test once. Only the real-time window and terminal tests (label gui)
# may take a second try, for a busy machine; each one that needed it is named.
# The browser build and its test driver, for the web tests run_tests runs
# with the rest (label web; they skip themselves without them).
web_for_tests() {
  web
  web_test_tools
}

run_tests() {
  local dir=$1 status=0
  ctest --test-dir "$dir" -j"$jobs" -LE gui --output-on-failure || status=1
  if ! ctest --test-dir "$dir" -L gui --output-on-failure; then
    local failed_log="$dir/Testing/Temporary/LastTestsFailed.log" first_failed
    first_failed=$(cut -d: -f2- "$failed_log")
    echo "Second try for the real-time tests that failed:"
    echo "$first_failed" | sed 's/^/  /'
    # CTest rewrites its list of failed tests only when some fail again.
    local still_failed=""
    if ! ctest --test-dir "$dir" --rerun-failed --output-on-failure; then
      status=1
      still_failed=$(cut -d: -f2- "$failed_log")
    fi
    local name
    while IFS= read -r name; do
      grep -qxF "$name" <<<"$still_failed" || echo "needed a second try: $name"
    done <<<"$first_failed"
  fi
  return $status
}

# The window and terminal tests run the programs in real time, and the
# browser tests run the web build, which no sanitizer changes: under the
# sanitizers both are left to the normal build.
sanitize() {
  build build-sanitize -DZEPA_SANITIZE=ON
  ctest --test-dir build-sanitize -j"$jobs" -LE 'gui|web' --output-on-failure
}

# The tests that need no display, built with ThreadSanitizer: the live
# host's threads and the headless session's hand-overs stay race-free.
# Address-space randomisation is turned off for them where the kernel's
# wide randomisation would trip this compiler's ThreadSanitizer.
tsan() {
  build build-tsan -DZEPA_TSAN=ON
  local fixed_layout=()
  setarch "$(uname -m)" -R true 2>/dev/null && fixed_layout=(setarch "$(uname -m)" -R)
  TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" \
    "${fixed_layout[@]}" ctest --test-dir build-tsan -j"$jobs" -LE 'gui|web' --output-on-failure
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
    install_packages ansilove  # the independent viewer the exported art is held against
    web_for_tests
    build build
    run_tests build
    if [ "${ZEPA_SANITIZE_TESTS:-1}" != 0 ]; then
      tsan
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
  tsan)
    install_missing
    tsan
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
      -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now" -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
    # Only what the package holds, not the tests and benchmarks (nor does cpack's install build them).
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
    echo "usage: $0 run zepamag|zepaapp | test | build | sanitize | tsan | web | serve [PORT] | package" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Set-up, build and run on Debian 12: installs the packages that are missing
# (with sudo when not root), builds in build/, then runs what was asked for.
# Every step says in one line what it does; one that fails shows what its
# tool said and what to try, and the command exits non-zero.
#
#   ./build.sh run zepamag|zepaapp   build the program (only it and what it needs) and start it
#   ./build.sh test                  build everything in build/ and run its tests; then the browser
#                                    build and its tests; then the tests built with ThreadSanitizer
#                                    in build-tsan/ and with ASan+UBSan in build-sanitize/
#                                    (ZEPA_SANITIZE_TESTS=0 skips those two). Each part runs even
#                                    when an earlier one failed; the exit is non-zero if any did
#   ./build.sh build                 build only
#   ./build.sh sanitize              only the ASan+UBSan build and its tests
#   ./build.sh tsan                  only the ThreadSanitizer build and its tests
#   ./build.sh web                   the browser build: a static site in build-web/site
#   ./build.sh serve [PORT]          the web build, served on http://127.0.0.1:PORT (8000)
#   ./build.sh package               a Release build in build-package/ and from it the Debian
#                                    package zepa-pack_<version>_<arch>.deb here (checked by lintian)
set -euo pipefail

PACKAGES=(cmake g++ make pkg-config libadplug-dev libbinio-dev libsdl2-dev libpng-dev zlib1g-dev
          libgl1-mesa-dri console-data libx11-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool tmux
          man-db groff-base desktop-file-utils dpkg-dev file clang-format)
# What making the Debian package needs besides.
PACKAGE_PACKAGES=(lintian)
# The browser build and its tests (python3 serves the site).
WEB_PACKAGES=(emscripten chromium dpkg-dev python3)

jobs=$(nproc)
# Emscripten's tools want Debian's node modules, also where the node on the
# PATH comes from elsewhere.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# --- saying what happens ---

say() { printf '==> %s\n' "$*"; }

# A failed step: what it was, the tool's own last words (from `log`, when
# given) and what to try.
report_failure() {
  local what=$1 status=$2 try=$3 log=${4:-}
  {
    echo "FAILED ($status): $what"
    if [ -n "$log" ]; then
      echo "--- its output (the last 40 lines; all of it is in $log):"
      tail -n 40 "$log" | sed 's/^/  /'
      echo "---"
    fi
    echo "Try: $try"
  } >&2
}

# Runs a step whose output matters only when it fails: one line says what it
# does; on failure its output and what to try follow. Returns its status.
quietly() {
  local what=$1 try=$2 status=0 log
  shift 2
  say "$what"
  log=$(mktemp "${TMPDIR:-/tmp}/zepa-setup.XXXXXX")
  "$@" >"$log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    rm -f "$log"
    return 0
  fi
  report_failure "$what" "$status" "$try" "$log"
  return "$status"
}

# Runs a step whose output is its progress (a build, a test run), shown as it
# comes; on failure what to try follows.
loudly() {
  local what=$1 try=$2 status=0
  shift 2
  say "$what"
  "$@" || status=$?
  [ "$status" -eq 0 ] && return 0
  report_failure "$what" "$status" "$try"
  return "$status"
}

# --- packages ---

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

# Root's rights for apt: asked for once, before any step hides its output
# (sudo's password prompt among it).
get_root() {
  [ "$(id -u)" -eq 0 ] && return 0
  if ! command -v sudo >/dev/null; then
    report_failure "installing packages needs root" 1 "run ./build.sh as root, or install sudo and give this user its rights"
    return 1
  fi
  loudly "Asking sudo for root's rights, for apt" "check that this user may use sudo (sudo -l)" sudo -v
}

# apt-get update, quietly but for apt's warnings: it succeeds when a source
# cannot be read, only warning of it, and that source is then why the next
# step finds no package.
#   apt_update WHAT TRY
apt_update() {
  local copy status=0
  copy=$(mktemp "${TMPDIR:-/tmp}/zepa-setup.XXXXXX")
  quietly "$1" "$2" apt_get_update "$copy" || status=$?
  if [ "$status" -eq 0 ]; then
    grep -E '^(W|E): ' "$copy" | sed 's/^/  apt said: /' >&2 || true
  fi
  rm -f "$copy"
  return "$status"
}
apt_get_update() { as_root env DEBIAN_FRONTEND=noninteractive apt-get update 2>&1 | tee "$1"; }

install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  get_root || return
  local count="${#missing[@]} packages"
  [ ${#missing[@]} -eq 1 ] && count="1 package"
  apt_update "Updating apt's package lists ($count to install)" \
    "check the network, and the entries in /etc/apt/sources.list and /etc/apt/sources.list.d/ (the failing one is named above)" || return
  quietly "Installing ${missing[*]}" \
    "run 'apt-get install --no-install-recommends ${missing[*]}' as root for apt's whole answer; the packages come from Debian 12's main component" \
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

install_missing() { install_packages "${PACKAGES[@]}"; }

# --- the deb-src entry that apt-get source needs ---

# The deb822 stanzas of a deb-src entry for CODENAME's main component, taken
# from the apt sources configured under APT_DIR (normally /etc/apt): the URIs
# and keyring of each entry that serves CODENAME main, in either format
# (sources.list(5): one-line .list files, deb822 .sources files). Prints
# nothing when a deb-src entry serves it already; fails when no entry serves it.
#   deb_src_entry APT_DIR CODENAME
deb_src_entry() {
  local apt_dir=$1 codename=$2 files=()
  [ -f "$apt_dir/sources.list" ] && files+=("$apt_dir/sources.list")
  local f
  for f in "$apt_dir"/sources.list.d/*.list "$apt_dir"/sources.list.d/*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
  [ ${#files[@]} -eq 0 ] && return 1
  awk -v codename="$codename" '
    function has(list, word,   n, parts, i) {
      n = split(list, parts, /[ \t]+/)
      for (i = 1; i <= n; i++) if (parts[i] == word) return 1
      return 0
    }
    # One entry: its types, URIs, suites, components and keyring.
    function entry(types, uris, suites, components, signed_by, enabled) {
      if (enabled == "no" || !has(suites, codename) || !has(components, "main")) return
      if (has(types, "deb-src")) served = 1
      if (has(types, "deb")) {
        stanza = "Types: deb-src\nURIs: " uris "\nSuites: " codename "\nComponents: main"
        if (signed_by != "") stanza = stanza "\nSigned-By:" (signed_by ~ /^\n/ ? "" : " ") signed_by
        if (!(stanza in seen)) { seen[stanza] = 1; order[++count] = stanza }
      }
    }
    function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
    function end_stanza() {
      if (in_stanza) entry(f["types"], f["uris"], f["suites"], f["components"], f["signed-by"], f["enabled"])
      delete f; in_stanza = 0; field = ""
    }
    FNR == 1 { end_stanza(); deb822 = FILENAME ~ /\.sources$/ }
    # deb822: "Field: value" with continuation lines, stanzas apart by blank lines.
    deb822 && /^[ \t]*#/ { next }
    deb822 && /^[ \t]*$/ { end_stanza(); next }
    deb822 && /^[ \t]/ {
      if (field != "") f[field] = f[field] (field == "signed-by" ? "\n" $0 : " " trim($0))
      next
    }
    deb822 {
      colon = index($0, ":")
      if (colon == 0) next
      field = tolower(trim(substr($0, 1, colon - 1)))
      f[field] = trim(substr($0, colon + 1))
      in_stanza = 1
      next
    }
    # One-line: type [options] uri suite component...
    {
      line = $0; sub(/#.*/, "", line); line = trim(line)
      if (line == "") next
      type = line; sub(/[ \t].*/, "", type)
      rest = trim(substr(line, length(type) + 1))
      signed_by = ""
      if (substr(rest, 1, 1) == "[") {
        close_at = index(rest, "]")
        options = substr(rest, 2, close_at - 2)
        rest = trim(substr(rest, close_at + 1))
        n = split(options, opts, /[ \t]+/)
        for (i = 1; i <= n; i++) if (opts[i] ~ /^signed-by=/) signed_by = substr(opts[i], 11)
      }
      n = split(rest, words, /[ \t]+/)
      components = ""
      for (i = 3; i <= n; i++) components = components " " words[i]
      entry(type, words[1], words[2], components, signed_by, "yes")
    }
    END {
      end_stanza()
      if (served) exit 0
      if (count == 0) exit 1
      for (i = 1; i <= count; i++) print (i > 1 ? "\n" : "") order[i]
    }
  ' "${files[@]}"
}

# apt-get source needs a deb-src entry for the release in use.
ensure_deb_src() {
  apt-get source --print-uris adplug >/dev/null 2>&1 && return 0
  local codename entry file=/etc/apt/sources.list.d/zepa-deb-src.sources
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  if ! entry=$(deb_src_entry /etc/apt "$codename"); then
    report_failure "finding the apt source that serves $codename main, for its deb-src entry" 1 \
      "add an entry for '$codename main' to /etc/apt/sources.list.d/ (see sources.list(5)), then run this again"
    return 1
  fi
  get_root || return
  if [ -n "$entry" ]; then
    say "Adding a deb-src entry for $codename main, from the apt sources in use, as $file"
    printf '%s\n' "$entry" | as_root tee "$file" >/dev/null || return
  fi
  apt_update "Updating apt's package lists (for the sources of $codename)" \
    "check the network and the deb-src entry in /etc/apt/sources.list.d/ (apt-get update names the failing one)"
}

# AdPlug's and libbinio's sources, unpacked once into build-web/deps.
fetch_web_sources() {
  local deps=build-web/deps
  if compgen -G "$deps/adplug-*/src/hsc.cpp" >/dev/null && compgen -G "$deps/libbinio-*/src/binio.cpp" >/dev/null; then
    return 0
  fi
  ensure_deb_src || return
  rm -rf "$deps" && mkdir -p "$deps" || return
  quietly "Fetching AdPlug's and libbinio's sources with apt-get source, into $deps" \
    "run 'apt-get source adplug libbinio' in $deps for apt's whole answer; it needs the deb-src entry above and dpkg-dev" \
    bash -c 'cd "$1" && apt-get source adplug libbinio' _ "$deps" || return
  if ! compgen -G "$deps/adplug-*/src/hsc.cpp" >/dev/null; then
    report_failure "unpacking AdPlug's sources" 1 "remove $deps and run this again; apt-get source adplug must leave adplug-*/src/hsc.cpp"
    return 1
  fi
}

# --- builds ---

# build DIR [--target T...] [CMAKE_OPTIONS...]: configures (quietly) and builds DIR.
build() {
  local dir=$1 targets=() options=()
  shift
  while [ $# -gt 0 ]; do
    if [ "$1" = --target ]; then
      targets+=(--target "$2")
      shift 2
    else
      options+=("$1")
      shift
    fi
  done
  quietly "Configuring $dir with CMake" \
    "the message above names what CMake did not find; ./build.sh installs the packages it needs. After moving the clone, remove $dir" \
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" || return
  local what="everything"
  [ ${#targets[@]} -gt 0 ] && what=$(printf '%s\n' "${targets[@]}" | grep -vx -- --target | paste -sd' ')
  loudly "Building $what in $dir ($jobs jobs)" \
    "the compiler's first error is above; 'cmake --build $dir' repeats the build alone" \
    cmake --build "$dir" -j"$jobs" "${targets[@]}"
}

# The content compilers run natively, from build/.
native_tools() {
  local tools=() t
  for t in $(sed -n 's/^add_executable(\([A-Za-z0-9_]*\) .*/\1/p' tools/CMakeLists.txt); do tools+=(--target "$t"); done
  build build "${tools[@]}"
}

web() {
  install_missing || return
  install_packages "${WEB_PACKAGES[@]}" || return
  fetch_web_sources || return
  native_tools || return
  quietly "Configuring build-web with Emscripten's CMake" \
    "the message above names what is missing; remove build-web/CMakeCache.txt after moving the clone" \
    emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DZEPA_NATIVE_TOOLS="$PWD/build/tools" \
    -DZEPA_WEB_DEPS="$PWD/build-web/deps" || return
  loudly "Building the browser build in build-web" \
    "the compiler's first error is above; 'cmake --build build-web' repeats the build alone" \
    cmake --build build-web -j"$jobs" || return
  echo "build-web/site: $(du -cb build-web/site/* | tail -1 | cut -f1) bytes"
}

# The browser tests' driver, puppeteer-core, from the npm registry (it never
# downloads a browser: the tests use Debian's chromium).
web_test_tools() {
  local dir=build-web/test-tools
  if [ -d "$dir/node_modules/puppeteer-core" ] && cmp -s tests/web/package.json "$dir/package.json"; then
    return 0
  fi
  command -v npm >/dev/null || install_packages npm || return
  mkdir -p "$dir" && cp tests/web/package.json "$dir/package.json" || return
  quietly "Installing the browser tests' driver (puppeteer-core) with npm, into $dir" \
    "npm must reach its registry: 'npm config get registry' shows which; behind a proxy, 'npm config set proxy URL' (and 'npm config set cafile FILE' for its certificate); then run this again" \
    bash -c 'cd "$1" && npm install --no-audit --no-fund' _ "$dir" || {
    rm -f "$dir/package.json"
    return 1
  }
}

# --- tests ---

# The tests of DIR but the browser ones. Only the real-time window and
# terminal tests (label gui) may take a second try, for a busy machine; each
# one that needed it is named.
run_tests() {
  local dir=$1 status=0
  loudly "Running the tests of $dir" "the failures are listed above; 'ctest --test-dir $dir -R NAME --output-on-failure' runs one again" \
    ctest --test-dir "$dir" -j"$jobs" -LE 'gui|web' --output-on-failure || status=1
  run_gui_tests "$dir" "" || status=1
  return $status
}

# The real-time tests of DIR but those EXCLUDE matches (none when empty),
# one at a time; those that fail get a second try. The command before ctest
# (an environment, setarch) is the rest.
run_gui_tests() {
  local dir=$1 exclude=$2 status=0
  shift 2
  if ! loudly "Running the real-time window and terminal tests of $dir (label gui)" \
    "a busy machine can slow them: each failed one gets a second try below" \
    "$@" ctest --test-dir "$dir" -L gui ${exclude:+-E "$exclude"} --output-on-failure; then
    local failed_log="$dir/Testing/Temporary/LastTestsFailed.log" first_failed
    first_failed=$(cut -d: -f2- "$failed_log")
    echo "Second try for the real-time tests that failed:"
    echo "$first_failed" | sed 's/^/  /'
    # CTest rewrites its list of failed tests only when some fail again.
    local still_failed=""
    if ! "$@" ctest --test-dir "$dir" --rerun-failed --output-on-failure; then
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

# The browser build and its tests, which run build/'s zepa-run beside it:
# build/ is configured again, for the node the web packages brought.
web_tests() {
  web || return
  web_test_tools || return
  quietly "Configuring build again, for the browser tests" "remove build/CMakeCache.txt and run this again" \
    cmake -S . -B build || return
  loudly "Running the browser tests (label web)" \
    "the failures are listed above; 'ctest --test-dir build -L web --output-on-failure' runs them again" \
    ctest --test-dir build -L web --output-on-failure
}

# The window and terminal tests run the programs in real time, and the
# browser tests run the web build, which no sanitizer changes: under the
# sanitizers both are left to the normal build.
sanitize() {
  build build-sanitize -DZEPA_SANITIZE=ON || return
  loudly "Running the tests of build-sanitize (ASan+UBSan)" \
    "the sanitizer's report is above; 'ctest --test-dir build-sanitize -R NAME --output-on-failure' runs one again" \
    ctest --test-dir build-sanitize -j"$jobs" -LE 'gui|web' --output-on-failure
}

# The tests built with ThreadSanitizer: the live hosts' threads (the
# window's event and audio threads and the terminal host's, in the real-time
# tests under Xvfb and tmux) and the headless session's hand-overs stay
# race-free. The window's two runs of the generator are left out there: they
# wait out its 20-second logo in real time, which the sanitizer's slowness
# makes a matter of the machine's load (on two cores it does not keep pace). Address-space randomisation is turned off for them
# where the kernel's wide randomisation would trip this compiler's
# ThreadSanitizer.
tsan() {
  build build-tsan -DZEPA_TSAN=ON || return
  local under=(env TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}") status=0
  setarch "$(uname -m)" -R true 2>/dev/null && under+=(setarch "$(uname -m)" -R)
  loudly "Running the tests of build-tsan (ThreadSanitizer)" \
    "the race report is above; 'ctest --test-dir build-tsan -R NAME --output-on-failure' runs one again" \
    "${under[@]}" ctest --test-dir build-tsan -j"$jobs" -LE 'gui|web' --output-on-failure || status=1
  run_gui_tests build-tsan 'WindowHostTest\.(AFormTypedInOneBurst|GeneratorMenuLooksAsHeadless)' "${under[@]}" ||
    status=1
  return $status
}

# Every part in turn, each also when one before failed; a summary at the end.
test_all() {
  local failed=() part
  local parts=("native:the build and tests in build/" "web_tests:the browser build and its tests")
  if [ "${ZEPA_SANITIZE_TESTS:-1}" != 0 ]; then
    parts+=("tsan:the ThreadSanitizer build and its tests" "sanitize:the ASan+UBSan build and its tests")
  fi
  local times=() start
  for part in "${parts[@]}"; do
    start=$SECONDS
    "${part%%:*}" || failed+=("${part#*:}")
    times+=("${part#*:} $((SECONDS - start)) s")
  done
  echo
  say "Took: $(printf '%s; ' "${times[@]}" | sed 's/; $//')"
  if [ ${#failed[@]} -eq 0 ]; then
    say "All passed: ${#parts[@]} parts"
    return 0
  fi
  say "Failed: $(printf '%s; ' "${failed[@]}" | sed 's/; $//')"
  return 1
}

native() {
  install_missing || return
  install_packages ansilove || return  # the independent viewer the exported art is held against
  build build || return
  run_tests build
}

# lintian warns when run as root: as root it runs as nobody, on a copy that
# nobody may read.
run_lintian() {
  local deb=$1
  if [ "$(id -u)" -ne 0 ]; then
    lintian --fail-on error "$deb"
    return
  fi
  local scratch status=0
  scratch=$(mktemp -d)
  chmod 755 "$scratch"
  cp "$deb" "$scratch/"
  chmod 644 "$scratch/$(basename "$deb")"
  (cd "$scratch" && HOME="$scratch" TMPDIR="$scratch" setpriv --reuid=nobody --regid=nogroup --clear-groups \
    lintian --fail-on error "$(basename "$deb")") || status=$?
  rm -rf "$scratch"
  return $status
}

package() {
  install_packages "${PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" || return
  # Hardened as Debian builds its packages; installed under /usr.
  quietly "Configuring build-package with CMake (Release, under /usr)" \
    "the message above names what CMake did not find; remove build-package after moving the clone" \
    cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong" \
    -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now" -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON || return
  # Only what the package holds, not the tests and benchmarks (nor does cpack's install build them).
  loudly "Building what the package holds in build-package ($jobs jobs)" \
    "the compiler's first error is above; 'cmake --build build-package' repeats the build alone" \
    cmake --build build-package -j"$jobs" --target zepamag zepaapp zepa-run zepa_packaging || return
  rm -f build-package/zepa-pack_*.deb
  quietly "Making the Debian package with CPack" "the CPack message above says what failed; 'cd build-package && cpack -G DEB' repeats it" \
    bash -c 'cd build-package && cpack -G DEB' || return
  local deb
  deb=$(ls build-package/zepa-pack_*.deb)
  cp "$deb" .
  loudly "Checking $(basename "$deb") with lintian" "lintian's tags above say what to mend (lintian-explain-tags TAG)" \
    run_lintian "$(basename "$deb")" || return
  echo "made $(basename "$deb")"
}

main() {
  cd "$(dirname "$0")"
  case "${1:-}" in
    run)
      local program=${2:-zepamag}
      if [ "$program" != zepamag ] && [ "$program" != zepaapp ]; then
        echo "usage: $0 run zepamag|zepaapp" >&2
        exit 2
      fi
      install_missing
      build build --target "$program"
      exec ./build/host/"$program"
      ;;
    test) test_all ;;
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
    web) web ;;
    serve)
      web
      local port=${2:-8000}
      echo "Serving build-web/site on http://127.0.0.1:$port/ (Ctrl+C ends)"
      exec python3 -m http.server --bind 127.0.0.1 --directory build-web/site "$port"
      ;;
    package) package ;;
    *)
      echo "usage: $0 run zepamag|zepaapp | test | build | sanitize | tsan | web | serve [PORT] | package" >&2
      exit 2
      ;;
  esac
}

# Sourced (by the set-up's own test), it only defines the steps.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  main "$@"
fi

#!/usr/bin/env bash
# build.sh's set-up steps, on fixtures: the deb-src entry it derives from apt
# sources of either format, a failing step's report, and `test`'s order of
# parts, which all run and fail the whole when one fails. Nothing here runs
# apt or a build.
#   build_setup_test.sh SOURCE_DIR
set -uo pipefail
# shellcheck source=../build.sh
source "$1/build.sh"
set +e
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# --- the deb-src entry ---

# case NAME WANT_STATUS WANT_OUTPUT FILE=CONTENT...: apt sources made of the
# files, and what deb_src_entry prints for bookworm.
entry_case() {
  local name=$1 want_status=$2 want=$3
  shift 3
  local apt="$work/apt-$name"
  mkdir -p "$apt/sources.list.d"
  local file
  for file in "$@"; do
    printf '%s\n' "${file#*=}" >"$apt/${file%%=*}"
  done
  local got status
  got=$(deb_src_entry "$apt" bookworm)
  status=$?
  [ "$status" -eq "$want_status" ] || fail "$name: status $status, not $want_status"
  [ "$got" = "$want" ] || fail "$name: printed
$got
--- instead of
$want"
}

mirror_822='Types: deb
# the local mirror
URIs: http://mirror.example.org/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'
wanted_822='Types: deb-src
URIs: http://mirror.example.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'

entry_case deb822 0 "$wanted_822" "sources.list.d/mirror.sources=$mirror_822"
entry_case one_line_with_keyring 0 'Types: deb-src
URIs: http://proxy.example.net:3142/debian
Suites: bookworm
Components: main
Signed-By: /etc/apt/keyrings/local.gpg' \
  "sources.list=# the proxy
deb [arch=amd64 signed-by=/etc/apt/keyrings/local.gpg] http://proxy.example.net:3142/debian bookworm main non-free-firmware
deb http://proxy.example.net:3142/debian-security bookworm-security main"
entry_case one_line_in_a_list_file_without_keyring 0 'Types: deb-src
URIs: http://mirror.example.org/debian
Suites: bookworm
Components: main' \
  "sources.list.d/local.list=deb http://mirror.example.org/debian bookworm main"
entry_case deb_src_served_by_the_same_stanza 0 "" \
  "sources.list.d/debian.sources=Types: deb deb-src
URIs: http://mirror.example.org/debian
Suites: bookworm
Components: main"
entry_case deb_src_served_by_a_one_line_entry 0 "" \
  "sources.list.d/mirror.sources=$mirror_822" \
  "sources.list=deb-src http://mirror.example.org/debian bookworm main"
entry_case a_disabled_deb_src_does_not_count 0 "$wanted_822" \
  "sources.list.d/mirror.sources=$mirror_822

Types: deb-src
URIs: http://mirror.example.org/debian
Suites: bookworm
Components: main
Enabled: no"
entry_case a_commented_deb_src_does_not_count 0 'Types: deb-src
URIs: http://mirror.example.org/debian
Suites: bookworm
Components: main' \
  "sources.list=deb http://mirror.example.org/debian bookworm main
# deb-src http://mirror.example.org/debian bookworm main"
entry_case a_deb_src_of_another_release_does_not_count 0 "$wanted_822" \
  "sources.list.d/mirror.sources=$mirror_822" \
  "sources.list=deb-src http://mirror.example.org/debian trixie main"
entry_case two_mirrors_give_two_stanzas 0 "$wanted_822

Types: deb-src
URIs: http://other.example.com/debian
Suites: bookworm
Components: main" \
  "sources.list.d/mirror.sources=$mirror_822

Types: deb
URIs: http://other.example.com/debian
Suites: bookworm
Components: main"
entry_case an_embedded_key_is_carried_whole 0 'Types: deb-src
URIs: http://mirror.example.org/debian
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NdOOHwPIJlgPu6JDcKw/NZJPR8lsD3K87ZM18gzyQZJD+w
 -----END PGP PUBLIC KEY BLOCK-----' \
  "sources.list.d/embedded.sources=Types: deb
URIs: http://mirror.example.org/debian
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NdOOHwPIJlgPu6JDcKw/NZJPR8lsD3K87ZM18gzyQZJD+w
 -----END PGP PUBLIC KEY BLOCK-----"
entry_case no_entry_serves_the_release_main 1 "" \
  "sources.list.d/mirror.sources=Types: deb
URIs: http://mirror.example.org/debian
Suites: bookworm-updates bookworm-backports
Components: main" \
  "sources.list=deb http://mirror.example.org/debian bookworm contrib"
mkdir -p "$work/apt-empty"
deb_src_entry "$work/apt-empty" bookworm >/dev/null && fail "no sources at all: success"

# --- a failing step ---

out=$(quietly "Doing the thing" "mend the thing" sh -c 'echo "progress that hides nothing"; echo "tool: the cause" >&2; exit 3' 2>&1)
status=$?
[ "$status" -eq 3 ] || fail "a failing step returned $status, not the tool's 3"
for line in "==> Doing the thing" "FAILED (3): Doing the thing" "  tool: the cause" "  progress that hides nothing" \
  "Try: mend the thing"; do
  grep -qxF -- "$line" <<<"$out" || fail "a failing step's report lacks '$line':
$out"
done
rm -f "$(sed -n 's/.*all of it is in \(.*\)):$/\1/p' <<<"$out")"
out=$(quietly "Doing the quiet thing" "nothing" sh -c 'echo chatter' 2>&1)
[ "$out" = "==> Doing the quiet thing" ] || fail "a step that succeeds says more than its line: $out"

# --- apt-get update's warnings ---

# update_case NAME STATUS WANT_LINE UNWANTED_LINE: apt-get update (as_root
# stands in for it) prints a source it could not read and exits STATUS.
update_case() {
  local name=$1 want_status=$2 want=$3 unwanted=$4 out status
  as_root() {
    echo "Hit:1 http://mirror.example.org/debian bookworm InRelease"
    echo "W: Failed to fetch http://127.0.0.1:9/debian/dists/bookworm/InRelease  Could not connect"
    return "$want_status"
  }
  out=$(apt_update "Updating" "check the sources" 2>&1)
  status=$?
  [ "$status" -eq "$want_status" ] || fail "$name: status $status, not $want_status"
  grep -qxF -- "$want" <<<"$out" || fail "$name: lacks '$want':
$out"
  if grep -qxF -- "$unwanted" <<<"$out"; then fail "$name: says '$unwanted':
$out"; fi
  rm -f "$(sed -n 's/.*all of it is in \(.*\)):$/\1/p' <<<"$out")"
}
update_case succeeding_with_a_source_unread 0 \
  "  apt said: W: Failed to fetch http://127.0.0.1:9/debian/dists/bookworm/InRelease  Could not connect" \
  "  apt said: Hit:1 http://mirror.example.org/debian bookworm InRelease"
update_case failing 100 "  W: Failed to fetch http://127.0.0.1:9/debian/dists/bookworm/InRelease  Could not connect" \
  "  apt said: W: Failed to fetch http://127.0.0.1:9/debian/dists/bookworm/InRelease  Could not connect"

# --- the order of test's parts ---

# Each part notes that it ran; the web part fails.
order="$work/order"
native() { echo native >>"$order"; }
web_tests() {
  echo web >>"$order"
  return 1
}
tsan() { echo tsan >>"$order"; }
sanitize() { echo sanitize >>"$order"; }
out=$(test_all 2>&1)
status=$?
[ "$status" -ne 0 ] || fail "test succeeded although its browser part failed"
[ "$(paste -sd' ' "$order")" = "native web tsan sanitize" ] ||
  fail "test's parts ran as: $(paste -sd' ' "$order")"
grep -q "Failed: the browser build and its tests$" <<<"$out" || fail "the summary does not name the failed part: $out"
rm -f "$order"
out=$(ZEPA_SANITIZE_TESTS=0 test_all 2>&1)
[ "$(paste -sd' ' "$order")" = "native web" ] || fail "ZEPA_SANITIZE_TESTS=0 ran: $(paste -sd' ' "$order")"
rm -f "$order"
web_tests() { echo web >>"$order"; }
out=$(test_all 2>&1) || fail "test failed with every part passing: $out"

if [ "$failures" -gt 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "build.sh set-up: all passed"

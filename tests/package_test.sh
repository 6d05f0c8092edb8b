#!/usr/bin/env bash
# The Debian package made from this build tree (cpack, as build.sh package
# does from its own tree): it holds what `cmake --install` installs, its
# manual pages and desktop entries pass their checkers, and the zepa-run
# extracted from it (dpkg-deb -x, nothing installed on the system) gives the
# build tree's output for both programs.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps man desktop-file-validate; do
  if ! command -v "$tool" >/dev/null; then
    echo "no $tool here: package test skipped"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null) ||
  fail "cpack could not make the package"
deb=$(ls "$work"/out/zepa-pack_*_*.deb)
[[ $(basename "$deb") =~ ^zepa-pack_[0-9.]+_[a-z0-9]+\.deb$ ]] || fail "package named $(basename "$deb")"

# The libraries the programs link are the package's dependencies.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libadplug libbinio libpng zlib1g; do
  [[ $depends == *"$library"* ]] || fail "Depends misses $library: $depends"
done

dpkg-deb -x "$deb" "$work/root"
cmake --install "$build" --prefix "$work/prefix/usr" >/dev/null
(cd "$work/root" && find . -type f | sort) >"$work/packaged.txt"
(cd "$work/prefix" && find . -type f | sort) >"$work/installed.txt"
diff -u "$work/installed.txt" "$work/packaged.txt" || fail "the package and cmake --install hold different files"
for file in usr/games/zepamag usr/games/zepaapp usr/bin/zepa-run usr/share/man/man6/zepamag.6.gz \
            usr/share/man/man6/zepaapp.6.gz usr/share/man/man1/zepa-run.1.gz usr/share/doc/zepa-pack/copyright \
            usr/share/applications/zepamag.desktop usr/share/applications/zepaapp.desktop \
            usr/share/icons/hicolor/48x48/apps/zepamag.png usr/share/icons/hicolor/256x256/apps/zepaapp.png; do
  [ -s "$work/root/$file" ] || fail "the package has no $file"
done
head -n 1 "$work/root/usr/share/doc/zepa-pack/copyright" |
  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  fail "the copyright file is not in Debian's machine-readable format"

for page in "$work"/root/usr/share/man/man*/*.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings on $(basename "$page"): $warnings"
done
desktop-file-validate "$work"/root/usr/share/applications/*.desktop || fail "desktop entries"

# The packaged zepa-run against the build tree's, on both programs.
run_both() {
  local zepa_run=$1 dir=$2
  mkdir -p "$dir"
  (
    cd "$dir"
    printf 'wait 3000\nscreen intro.txt\nkey Enter\nidle\nkey Enter\nidle\nkey Down x3\npng page.png\nstate page.json\nkey Esc\nidle\nkey Esc\nend\n' |
      "$zepa_run" zepamag - >zepamag.out 2>&1 || true
    printf 'idle\npng logo.png\nkey Enter\nidle\nattrs menu.hex\nkey Down x4\nkey Enter\nidle\nkey a\nwait 10\nstate end.json\n' |
      "$zepa_run" zepaapp - >zepaapp.out 2>&1 || true
  )
}
run_both "$work/root/usr/bin/zepa-run" "$work/from-package"
run_both "$build/host/zepa-run" "$work/from-build"
diff -r "$work/from-build" "$work/from-package" || fail "the packaged zepa-run gives other output"
grep -q '^exit 0 at ' "$work/from-package/zepaapp.out" || fail "zepaapp from the package: $(cat "$work/from-package/zepaapp.out")"
[ -s "$work/from-package/page.png" ] || fail "no picture from the package's zepa-run"
echo "package $(basename "$deb") checked"

#!/usr/bin/env bash
# The manual pages made at build time: groff and man find nothing to warn
# about, zepa-run's page (and README's table) lists every command zepa-run
# takes (and nothing it refuses), and the programs' pages name every ZEPA_ setting the hosts read.
#   man_pages_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
pages=$1/packaging
source=$2
status=0
fail() {
  echo "FAIL: $*"
  status=1
}
for page in zepamag.6 zepaapp.6 zepa-run.1; do
  warnings=$(groff -ww -z -man -Tutf8 "$pages/$page" 2>&1)
  [ -z "$warnings" ] || fail "groff -ww on $page: $warnings"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$pages/$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings on $page: $warnings"
done

# The commands and options zepa-run's --help lists (made from its own tables), syntax
# included, against the tagged items of the page's COMMANDS and OPTIONS sections.
help=$("$1/host/zepa-run" --help)
page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$pages/zepa-run.1" 2>/dev/null)
for section in Commands:COMMANDS Options:OPTIONS; do
  taken=$(sed -n "/^${section%%:*}/,/^[A-Z]/p" <<<"$help" | grep -E '^  [a-z-]' | sed -E 's/^  //; s/  .*//' |
    tr 'A-Z' 'a-z' | sort -u)
  listed=$(sed -n "/^${section##*:}/,/^[A-Z]/p" <<<"$page" | grep -E '^       [a-z-]' |
    sed -E 's/^       //; s/  .*//' | sort -u)
  [ -n "$taken" ] || fail "zepa-run --help lists no ${section%%:*}"
  missing=$(comm -23 <(echo "$taken") <(echo "$listed"))
  extra=$(comm -13 <(echo "$taken") <(echo "$listed"))
  [ -z "$missing" ] || fail "zepa-run(1) does not list, as zepa-run --help does: $missing"
  [ -z "$extra" ] || fail "zepa-run(1) lists what zepa-run --help does not: $extra"
done

# README's table of zepa-run's commands, the same way.
taken=$(sed -n '/^Commands/,/^[A-Z]/p' <<<"$help" | grep -E '^  [a-z-]' | sed -E 's/^  //; s/  .*//' | sort -u)
listed=$(sed -n '/^## zepa-run/,/^## /p' "$source/README.md" | grep -oE '^\| `[^`]+`' | sed -E 's/^\| `//; s/`$//' |
  sort -u)
[ "$taken" = "$listed" ] || fail "README's zepa-run table differs from zepa-run --help: $(diff <(echo "$taken") <(echo "$listed") | grep '^[<>]' | tr '\n' ' ')"

# Every ZEPA_ setting a live host or the launcher reads, in both programs' pages.
settings=$(grep -rhoE '"ZEPA_[A-Z_]+"' "$source/host" --include=*.cpp | grep -v '"ZEPA_PROGRAM' | tr -d '"' | sort -u)
for page in zepamag.6 zepaapp.6; do
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$pages/$page" 2>/dev/null)
  for setting in $settings; do
    grep -qE "^       $setting( |$)" <<<"$text" || fail "$page does not describe $setting"
  done
done
exit $status

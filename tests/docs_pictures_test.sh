#!/usr/bin/env bash
# The pictures in docs/ are what the programs draw now: docs/screenshots.sh
# makes them afresh into a scratch directory, and every picture there and in
# docs/ must be the same, byte for byte, with none missing on either side,
# and each under a megabyte (the browser pages of docs/web-page.sh excepted
# from the comparison).
#   docs_pictures_test.sh ZEPA_RUN SOURCE_DIR
set -euo pipefail
zepa_run=$1
docs=$2/docs
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
ZEPA_RUN=$zepa_run "$docs/screenshots.sh" "$fresh" >/dev/null
status=0
for picture in "$fresh"/*.png; do
  name=$(basename "$picture")
  if [ ! -e "$docs/$name" ]; then
    echo "docs/$name is missing: run docs/screenshots.sh"
    status=1
  elif ! cmp -s "$picture" "$docs/$name"; then
    echo "docs/$name differs from what the program draws now: run docs/screenshots.sh"
    status=1
  fi
done
for picture in "$docs"/*.png; do
  name=$(basename "$picture")
  # The README loads every picture: each stays under a megabyte, animations included.
  if [ "$(stat -c %s "$picture")" -ge 1048576 ]; then
    echo "docs/$name is a megabyte or more"
    status=1
  fi
  # The browser pages are pictures of chromium's, made from the web build by
  # docs/web-page.sh: not byte for byte the same from one browser version to
  # the next, so only their size is checked here.
  case "$name" in web-page.png | web-page-phone.png) continue ;; esac
  if [ ! -e "$fresh/$name" ]; then
    echo "docs/$name is not made by docs/screenshots.sh: remove it or add it there"
    status=1
  fi
done
exit $status

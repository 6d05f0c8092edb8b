#!/usr/bin/env bash
# docs/web-page.png and docs/web-page-phone.png: the browser page with
# zepamag's contents menu, and on a phone with the touch keys, made in
# headless chromium from the web build (./build.sh web, and the browser
# tests' driver that ./build.sh test installs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
NODE_PATH=$root/build-web/test-tools/node_modules \
  node "$root/docs/web-page.js" --site "$root/build-web/site" --out "$root/docs/web-page.png" \
  --phone "$root/docs/web-page-phone.png"

#!/usr/bin/env bash
# CPU use of the browser host in headless chromium: ./build.sh web first
# (and ./build.sh test, or the npm install it does, for puppeteer-core).
#   bench/web_cpu_bench.sh [SITE_DIR [--before OTHER_SITE_DIR] [--flags NAME] [--detail 1]]
# and what the browser costs for each ingredient before any of our code:
#   NODE_PATH=build-web/test-tools/node_modules node bench/web_floor_bench.js [--flags NAME[,NAME]] [--detail 1]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site=${1:-$root/build-web/site}
CLK_TCK=$(getconf CLK_TCK) NODE_PATH=$root/build-web/test-tools/node_modules \
  exec node "$root/bench/web_cpu_bench.js" --site "$site" "${@:2}"

#!/bin/sh
# zepa-run's long outputs, timed and weighed as whole commands by farm-bench:
# an animated PNG of 100 s of machine time over the still contents menu and
# over the intro's moving band (a changed frame every frame), and 300 s of
# --wav. The peak memory should not grow with the span: the frames wait
# compressed in a temporary file and the music goes to its file as it is made.
#
# Given a second build directory, each case runs paired with it (A B A B...),
# so that a change can be compared with what it replaced.
#
#   bench/zepa_run_bench.sh [BUILD_DIR [BASELINE_BUILD_DIR]]   (default: build)
set -eu

build=${1:-build}
baseline=${2:-}
for dir in "$build" $baseline; do
  [ -x "$dir/host/zepa-run" ] || { echo "$0: $dir/host/zepa-run not built" >&2; exit 1; }
done
command -v farm-bench >/dev/null || { echo "$0: farm-bench is not installed" >&2; exit 1; }
run=$(cd "$build" && pwd)/host/zepa-run
base=${baseline:+$(cd "$baseline" && pwd)/host/zepa-run}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

printf 'idle\nkey Enter\nidle\napng 100000 a.png\nwait 100000\n' >still.zepa
printf 'apng 100000 a.png\nwait 100000\n' >band.zepa
printf 'wait 300000\n' >music.zepa

bench() {
  name=$1
  shift
  echo "== $name"
  if [ -n "$base" ]; then
    farm-bench -n 3 --timeout 600 --vs "$base $*" -- "$run" "$@"
  else
    farm-bench -n 3 --timeout 600 -- "$run" "$@"
  fi
}

bench "apng 100 s, still menu" zepamag still.zepa
bench "apng 100 s, intro band" zepamag band.zepa
bench "--wav 300 s" --wav m.wav zepamag music.zepa

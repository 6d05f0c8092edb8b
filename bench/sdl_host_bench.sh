#!/usr/bin/env bash
# CPU use and frames presented per second of the window host, per phase of
# both programs, under Xvfb.
#
#   bench/sdl_host_bench.sh [BUILD_DIR] [SECONDS]    (defaults: build, 20)
#
# Each phase runs the program afresh, brings it to the phase with real key
# presses (xdotool), then measures SECONDS: CPU as utime+stime over wall time
# from /proc/PID/stat (every thread of the process: program, presenter,
# sound), presented frames from the host's ZEPA_STATS=1 lines. The music is
# synthesised through SDL's disk audio driver into /dev/null, so it costs
# what it costs on a real sound card.
# Environment: ZEPA_SCALE (aspect or integer), SDL_RENDER_DRIVER as usual.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "sdl_host_bench: $tool is not installed" >&2; exit 2; }
done
for program in zepamag zepaapp; do
  [ -x "$build/host/$program" ] || { echo "sdl_host_bench: no $build/host/$program" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb() {
  local n
  for n in $(seq 97 120); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      # Ours only once the lock names our server: another run may have raced us to the number.
      if [ "$(tr -dc 0-9 <"/tmp/.X$n-lock" 2>/dev/null)" = "$xvfb_pid" ] &&
         DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  echo "sdl_host_bench: no free display in :97-:120" >&2
  exit 2
}

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# The newest "presented" count in the program's stats lines.
presented() { awk '/ stats: / {n = $5} END {print n + 0}' "$work/program.log"; }
stats_time() { awk '/ stats: / {t = $3} END {print t + 0}' "$work/program.log"; }

keys() {
  local window
  window=$(xdotool search --sync --onlyvisible --name "^$1\$" | head -1)
  xdotool windowfocus --sync "$window" key --delay 80 "${@:2}"
}

# phase NAME PROGRAM SPAN STEP...: measures SPAN seconds after the steps; a
# STEP is a number of seconds to wait or a key to press.
phase() {
  local name=$1 program=$2 span=$3
  shift 3
  (cd "$work" && ZEPA_STATS=1 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
     exec "$build/host/$program" >"$work/program.log" 2>&1) &
  program_pid=$!
  xdotool search --sync --onlyvisible --name "^$program\$" >/dev/null
  local step
  for step in "$@"; do
    if [[ $step =~ ^[0-9.]+$ ]]; then sleep "$step"; else keys "$program" "$step"; fi
  done
  sleep 1.1  # a fresh stats line to start from
  local pid=$program_pid
  local t0 f0 s0 t1 f1 s1
  t0=$(ticks "$pid"); f0=$(presented); s0=$(stats_time)
  sleep "$span"
  t1=$(ticks "$pid"); f1=$(presented); s1=$(stats_time)
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
  local hz
  hz=$(getconf CLK_TCK)
  awk -v name="$name" -v t="$((t1 - t0))" -v hz="$hz" -v f="$((f1 - f0))" -v s0="$s0" -v s1="$s1" \
    -v wall="$span" 'BEGIN {
      span = s1 - s0; if (span <= 0) span = wall
      printf "| %-34s | %6.1f %% | %6.1f |\n", name, 100 * t / hz / wall, f / span
    }'
}

start_xvfb
# The logo animation lasts 20 s from the start: measure what is left of it.
logo_span=$(( seconds < 18 ? seconds : 18 ))
renderer=$(cd "$work" && ZEPA_STATS=1 SDL_AUDIODRIVER=dummy timeout 3 "$build/host/zepaapp" 2>&1 >/dev/null |
           sed -n 's/.* \([a-z0-9_]*\) renderer$/\1/p' | tail -1 || true)
echo "window host on Xvfb $DISPLAY, ${seconds} s a phase (the logo ${logo_span} s), ${renderer:-unknown} renderer, scale ${ZEPA_SCALE:-aspect}"
echo
echo "| phase                              | CPU      | frames/s |"
echo "|------------------------------------|----------|----------|"
phase "reader intro (raster band)" zepamag "$seconds" 3
phase "reader contents menu (static)" zepamag "$seconds" 3 Return 3
phase "reader framed page" zepamag "$seconds" 3 Return 3 Return 2
phase "generator logo animation" zepaapp "$logo_span" 1
phase "generator menu (pulsing)" zepaapp "$seconds" 24 Return 3

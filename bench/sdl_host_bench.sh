#!/usr/bin/env bash
# CPU use and frames per second of the window host, per phase of both
# programs, under Xvfb.
#
#   bench/sdl_host_bench.sh [SECONDS] [BUILD_DIR...]    (defaults: 20, build)
#
# With several build directories every phase runs once for each of them in
# turn, so a before/after comparison is measured in one run on one machine.
# Each phase runs the program afresh, brings it to the phase with real key
# presses (xdotool), then measures SECONDS: CPU as utime+stime over wall time
# from /proc/PID/stat (every thread of the process: program, presenter,
# sound), the X server's own CPU beside it, and the frames captured and
# presented from the host's ZEPA_STATS=1 lines. The music is synthesised
# through SDL's disk audio driver into /dev/null, so it costs what it costs
# on a real sound card; two phases compare SDL's dummy driver (no write at
# all) and, when a PulseAudio server answers (pactl info; a null sink will
# do), the pulseaudio driver, whose server's own CPU is not counted.
# Environment: ZEPA_SCALE (aspect or integer), SDL_RENDER_DRIVER as usual;
# PHASES, an extended regular expression: only the phases whose names match.
set -euo pipefail

seconds=${1:-20}
shift || true
builds=()
for dir in "${@:-build}"; do builds+=("$(cd "$dir" && pwd)"); done
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "sdl_host_bench: $tool is not installed" >&2; exit 2; }
done
for build in "${builds[@]}"; do
  for program in zepamag zepaapp; do
    [ -x "$build/host/$program" ] || { echo "sdl_host_bench: no $build/host/$program" >&2; exit 2; }
  done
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

# Large enough for the 1280x960 phase; the window starts at 960x720.
start_xvfb() {
  local n
  for n in $(seq 97 120); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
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
# The newest stats line's time, presented and captured counts.
stats() { awk '/ stats: / {t = $3; p = $5; c = $7} END {print t + 0, p + 0, c + 0}' "$work/program.log"; }

window_of() { xdotool search --sync --onlyvisible --name "^$1\$" | head -1; }
keys() { xdotool windowfocus --sync "$(window_of "$1")" key --delay 80 "${@:2}"; }

# start_program BUILD PROGRAM [VAR=VALUE...]: the program in its window,
# its stats on, the music synthesised into /dev/null.
start_program() {
  local build=$1 program=$2
  shift 2
  (cd "$work" && exec env ZEPA_STATS=1 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$@" \
     "$build/host/$program" >"$work/program.log" 2>&1) &
  program_pid=$!
  window_of "$program" >/dev/null
}

stop_program() {
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
}

# A build as the tables name it: its folder with the one above (main/build).
label_of() { echo "$(basename "$(dirname "$1")")/$(basename "$1")"; }

# phase NAME PROGRAM SPAN [VAR=VALUE...] STEP...: measures SPAN seconds after
# the steps, for each build; a STEP is a number of seconds to wait, "size=WxH"
# to resize the window (what fullscreen does, where no window manager is), or
# a key to press.
phase() {
  local name=$1 program=$2 span=$3
  shift 3
  [[ -z ${PHASES:-} || $name =~ $PHASES ]] || return 0
  local env=()
  while [[ $# -gt 0 && $1 == *=* && $1 != size=* ]]; do env+=("$1"); shift; done
  local build label
  for build in "${builds[@]}"; do
    label=$(label_of "$build")
    start_program "$build" "$program" "${env[@]}"
    local step
    for step in "$@"; do
      if [[ $step =~ ^[0-9.]+$ ]]; then
        sleep "$step"
      elif [[ $step == size=* ]]; then
        local wh=${step#size=}
        xdotool windowsize --sync "$(window_of "$program")" "${wh%x*}" "${wh#*x}"
      else
        keys "$program" "$step"
      fi
    done
    sleep 1.1  # a fresh stats line to start from
    local pid=$program_pid t0 x0 t1 x1 s0 s1
    t0=$(ticks "$pid"); x0=$(ticks "$xvfb_pid"); s0=$(stats)
    sleep "$span"
    t1=$(ticks "$pid"); x1=$(ticks "$xvfb_pid"); s1=$(stats)
    stop_program
    awk -v name="$name" -v build="$label" -v t="$((t1 - t0))" -v x="$((x1 - x0))" -v hz="$(getconf CLK_TCK)" \
      -v s0="$s0" -v s1="$s1" -v wall="$span" 'BEGIN {
        split(s0, a, " "); split(s1, b, " ")
        span = b[1] - a[1]; if (span <= 0) span = wall
        printf "| %-36s | %-14s | %6.1f %% | %6.1f %% | %10.1f | %11.1f |\n", name, build,
          100 * t / hz / wall, 100 * x / hz / wall, (b[3] - a[3]) / span, (b[2] - a[2]) / span
      }'
  done
}

# latency NAME [VAR=VALUE...]: for each build, the reader's contents menu
# (still), then the highlight moved down and up again 20 times, a key every
# 250 ms; the host's ZEPA_STATS summary gives the time from each key's event
# to the present of the first picture after it.
latency() {
  local name=$1
  shift
  [[ -z ${PHASES:-} || $name =~ $PHASES ]] || return 0
  local build label
  for build in "${builds[@]}"; do
    label=$(label_of "$build")
    start_program "$build" zepamag "$@"
    sleep 3
    keys zepamag Return
    sleep 3
    xdotool windowfocus --sync "$(window_of zepamag)" key --delay 250 $(printf 'Down Up %.0s' $(seq 10))
    sleep 0.5
    stop_program
    printf '| %-36s | %-14s | %s\n' "$name" "$label" \
      "$(sed -n 's/.*key to picture for \(.*\)$/\1/p' "$work/program.log" | tail -1)"
  done
}

start_xvfb
# The logo animation lasts 20 s from the start: measure what is left of it.
logo_span=$(( seconds < 18 ? seconds : 18 ))
echo "window host on Xvfb $DISPLAY, ${seconds} s a phase (the logo ${logo_span} s), scale ${ZEPA_SCALE:-aspect}"
for build in "${builds[@]}"; do
  renderer=$(cd "$work" && ZEPA_STATS=1 SDL_AUDIODRIVER=dummy timeout 3 "$build/host/zepaapp" 2>&1 >/dev/null |
             sed -n 's/.*drawn through the \([^,]*\),.*/\1/p; s/.*, \([a-z0-9_]*\) renderer$/\1 renderer/p' |
             tail -1 || true)
  echo "  $build: drawn through the ${renderer:-unknown}"
done
echo
echo "| phase                                | build          | CPU      | X server | captured/s | presented/s |"
echo "|--------------------------------------|----------------|----------|----------|------------|-------------|"
phase "reader intro (raster band)" zepamag "$seconds" 3
phase "reader intro, 1280x960 (fullscreen)" zepamag "$seconds" size=1280x960 3
phase "reader contents menu (still, music)" zepamag "$seconds" 3 Return 3
phase "  the same, ZEPA_OPL=fast" zepamag "$seconds" ZEPA_OPL=fast 3 Return 3
phase "  the same, ZEPA_OPL=nuked" zepamag "$seconds" ZEPA_OPL=nuked 3 Return 3
phase "  the same, no sound device" zepamag "$seconds" SDL_AUDIODRIVER=none 3 Return 3
phase "  the same, SDL's dummy driver" zepamag "$seconds" SDL_AUDIODRIVER=dummy 3 Return 3
if pactl info >/dev/null 2>&1; then
  phase "  the same, pulseaudio" zepamag "$seconds" SDL_AUDIODRIVER=pulseaudio 3 Return 3
fi
phase "reader framed page" zepamag "$seconds" 3 Return 3 Return 2
phase "generator logo animation" zepaapp "$logo_span" 1
phase "generator menu (pulsing)" zepaapp "$seconds" 24 Return 3
phase "reader intro, a 60 Hz display" zepamag "$seconds" ZEPA_REFRESH_HZ=60 3
echo
echo "| key to picture                       | build          | keys, median and worst |"
echo "|--------------------------------------|----------------|------------------------|"
latency "contents menu, display unknown"
latency "contents menu, a 60 Hz display" ZEPA_REFRESH_HZ=60

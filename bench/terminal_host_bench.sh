#!/bin/sh
# Terminal host: bytes sent per second and CPU used by zepamag on the
# terminal host, in an 80x25 tmux pane of our own, for three kinds of screen:
# the intro (raster band running), the contents menu standing still, and the
# exit screen's fade. The music is synthesised through SDL's disk audio
# driver into /dev/null, so it costs what it costs on a real sound card
# (ZEPA_BENCH_SOUND=0: no sound device). Targets: a still screen sends
# nothing and uses at most 2% of a core with the music; the intro stays
# under 200 KB/s.
#
# Given several build directories, measures each in turn in the same run,
# so that a change can be compared with what it replaced.
#
#   bench/terminal_host_bench.sh [BUILD_DIR...]   (default: build)
#   COLORTERM= bench/terminal_host_bench.sh ...   (the 256-colour fallback)
set -eu

[ $# -gt 0 ] || set -- build
for build in "$@"; do
  [ -x "$build/host/zepamag" ] || { echo "$0: $build/host/zepamag not built" >&2; exit 1; }
done
command -v tmux >/dev/null || { echo "$0: tmux is not installed" >&2; exit 1; }
colorterm=${COLORTERM-truecolor}
if [ "${ZEPA_BENCH_SOUND:-1}" = 0 ]; then
  sound="SDL_AUDIODRIVER=dummy"
else
  sound="SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null"
fi

socket=zepa-terminal-bench-$$
work=$(mktemp -d)
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM
ticks_per_second=$(getconf CLK_TCK)

# sample SECONDS: "BYTES_PER_S CPU_PERCENT" over SECONDS.
sample() {
  b0=$(stat -c %s "$record" 2>/dev/null || echo 0); c0=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  t0=$(date +%s.%N)
  sleep "$1"
  b1=$(stat -c %s "$record" 2>/dev/null || echo 0); c1=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  t1=$(date +%s.%N)
  awk -v b="$((b1 - b0))" -v c="$((c1 - c0))" -v t0="$t0" -v t1="$t1" -v hz="$ticks_per_second" \
    'BEGIN { s = t1 - t0; printf "%.0f %.2f\n", b / s, 100 * c / hz / s }'
}

# measure LABEL COUNT SECONDS: the median of COUNT samples, one table row.
measure() {
  i=0
  : > "$work/samples"
  while [ "$i" -lt "$2" ]; do
    sample "$3" >> "$work/samples"
    i=$((i + 1))
  done
  sort -n -k2 "$work/samples" | awk -v build="$build" -v label="$1" -v n="$2" -v s="$3" \
    '{ b[NR] = $1; c[NR] = $2 } END { m = int((NR + 1) / 2);
       printf "%-28s %-11s %9.0f %8.2f%%   (median of %d x %s s)\n", build, label, b[m], c[m], n, s }'
}

echo "zepamag on the terminal host, COLORTERM='$colorterm', $sound"
printf "%-28s %-11s %9s %9s\n" build phase "B/s" CPU
for build in "$@"; do
  record=$work/output.$(echo "$build" | tr '/' '_')
  tmux -u -L "$socket" new-session -d -s bench -x 80 -y 25 \
    "exec env ZEPA_HOST=terminal COLORTERM='$colorterm' LANG=C.UTF-8 $sound '$build/host/zepamag'"
  tmux -L "$socket" pipe-pane -t bench -o "cat >> '$record'"
  pid=$(tmux -L "$socket" display -p -t bench '#{pane_pid}')
  sleep 1
  measure "intro" 5 1
  tmux -L "$socket" send-keys -t bench Space
  # Wait for the contents menu, then let it settle.
  for _ in $(seq 1 300); do
    tmux -L "$socket" capture-pane -p -t bench | grep -q "Quit this shit!" && break
    sleep 0.1
  done
  sleep 2
  measure "still menu" 5 4
  tmux -L "$socket" send-keys -t bench Escape
  measure "exit fade" 1 1.2
  tmux -L "$socket" kill-server 2>/dev/null || true
  sleep 0.5
done

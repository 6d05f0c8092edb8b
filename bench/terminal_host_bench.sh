#!/bin/sh
# Terminal host: bytes sent per second and CPU used by zepamag on the
# terminal host, in an 80x25 tmux pane of our own, for three kinds of screen:
# the intro (raster band running), the contents menu standing still, and the
# exit screen's fade. Targets: a still screen sends nothing and uses under 1%
# of a core; the intro stays under 200 KB/s.
#
#   bench/terminal_host_bench.sh [BUILD_DIR]     (default: build)
#   COLORTERM= bench/terminal_host_bench.sh ...  (the 256-colour fallback)
set -eu

build=${1:-build}
binary=$build/host/zepamag
[ -x "$binary" ] || { echo "$0: $binary not built" >&2; exit 1; }
command -v tmux >/dev/null || { echo "$0: tmux is not installed" >&2; exit 1; }
colorterm=${COLORTERM-truecolor}

socket=zepa-terminal-bench-$$
work=$(mktemp -d)
record=$work/output
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM

tmux -u -L "$socket" new-session -d -s bench -x 80 -y 25 \
  "exec env ZEPA_HOST=terminal COLORTERM='$colorterm' LANG=C.UTF-8 '$binary'"
tmux -L "$socket" pipe-pane -t bench -o "cat >> '$record'"
pid=$(tmux -L "$socket" display -p -t bench '#{pane_pid}')
ticks_per_second=$(getconf CLK_TCK)

bytes() { stat -c %s "$record" 2>/dev/null || echo 0; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

# measure LABEL SECONDS: bytes per second and share of one core over SECONDS.
measure() {
  b0=$(bytes); c0=$(cpu_ticks); t0=$(date +%s.%N)
  sleep "$2"
  b1=$(bytes); c1=$(cpu_ticks); t1=$(date +%s.%N)
  awk -v label="$1" -v b="$((b1 - b0))" -v c="$((c1 - c0))" -v t0="$t0" -v t1="$t1" -v hz="$ticks_per_second" \
    'BEGIN { s = t1 - t0; printf "%-14s %9.0f B/s %7.2f%% CPU   (%d bytes in %.2f s)\n", label, b / s, 100 * c / hz / s, b, s }'
}

echo "zepamag on the terminal host, COLORTERM='$colorterm'"
sleep 1
measure "intro" 5
tmux -L "$socket" send-keys -t bench Space
# Wait for the contents menu, then let it settle.
for _ in $(seq 1 300); do
  tmux -L "$socket" capture-pane -p -t bench | grep -q "Quit this shit!" && break
  sleep 0.1
done
sleep 2
measure "still menu" 10
tmux -L "$socket" send-keys -t bench Escape
measure "exit fade" 1.2

# Sourced by the docs scripts that drive the programs with zepa-run: finds
# zepa-run, moves into a scratch directory (so the generator's application
# file lands there) and gives the answers the scripts type into the forms.
# Expects `docs` (this folder) and `script_name` to be set.

run=${ZEPA_RUN:-$docs/../build/host/zepa-run}
if [ ! -x "$run" ]; then
  echo "$script_name: no zepa-run at $run (build first: ./build.sh build)" >&2
  exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# A script's last line tells how the run ended; anything but an exit is a fault here.
zepa_run() {
  local result
  result=$("$run" "$@" | tail -n 1)
  case "$result" in
    "exit "*) ;;
    *) echo "$script_name: zepa-run $1: $result" >&2; exit 1 ;;
  esac
}

# The personal form up to the first phone number typed (not yet entered),
# and from its Enter to the form's end.
personal_answers_to_phone() {
  printf '%s\n' "type Zed Runner" "key Enter" "type ZR" "key Enter" "type Zacharias Roe" "key Enter" \
    "type zed@zepa.example.org" "key Enter" "type 555-0142"
}
personal_answers_after_phone() {
  printf '%s\n' "key Enter" "type 555-0143" "key Enter" "type 12 Harbor Lane" "key Enter" \
    "type Port Ellis" "key Enter" "type Nowhere 00000" "key Enter" idle
}

modder_answers() {
  printf '%s\n' "type Renegade, Telegard, Iniquity" "key Enter" "type menus, doors, lightbars" "key Enter" \
    "type n" "key Enter" "type 3 years" "key Enter" "type a lightbar menu set with a matrix login" \
    "key Enter" "type yes" "key Enter" "type ZEPA" "key Enter" "type none" "key Enter" idle
}

artist_answers() {
  printf '%s\n' "key Space" idle "key Enter x4" "type ice" "key Enter" "type 2 years" "key Enter" \
    "type yes" "key Enter" "type ZEPA" "key Enter" "type none" "key Enter" idle
}

#!/usr/bin/env bash
# Writes every stored screen of both programs, as the programs show them,
# into one folder as an art pack: XBin files (the loaded font and the
# palette embedded) and ANSI files, each with its SAUCE record, under 8.3
# names, and a FILE_ID.DIZ. Build first (./build.sh build).
#
#   docs/artpack.sh [DIR]    writes into DIR (default: build/artpack)
#
# ZEPA_RUN names another zepa-run than build/host/zepa-run. The generator
# runs in a scratch directory, so its application file goes there.
set -euo pipefail
docs=$(cd "$(dirname "$0")" && pwd)
out=$(mkdir -p "${1:-$docs/../build/artpack}" && cd "${1:-$docs/../build/artpack}" && pwd)
script_name=artpack.sh
# shellcheck source=docs/zepa_run.sh
. "$docs/zepa_run.sh"

# One screen as NAME.XB and NAME.ANS, titled.
art() {
  printf 'title %s\nxbin %s/%s.XB\nans %s/%s.ANS\n' "$2" "$out" "$1" "$out" "$1"
}

# The magazine: the intro, the contents, the frame before a page's text
# comes in (the fades take 1.8 s), each page's first screen, the exit screen.
{
  echo idle
  art ZP-INTRO "ZEPA Mag #06 intro"
  echo "key Enter"
  echo idle
  art ZP-MENU "ZEPA Mag #06 contents"
  echo "key Enter"
  echo "wait 1800"
  art ZP-FRAME "ZEPA Mag #06 frame"
  echo idle
  for page in 1 2 3 4 5 6 7; do
    [ "$page" = 1 ] || { echo "key Down"; echo idle; echo "key Enter"; echo idle; }
    art "ZP-PAGE$page" "ZEPA Mag #06 page $page"
    echo "key Esc"
    echo idle
  done
  echo "key Esc"
  echo "wait 2000"
  art ZP-EXIT "ZEPA Mag #06 exit"
  echo end
} >mag.txt
zepa_run zepamag mag.txt

# The generator: the logo and its prompt, the position menu, each form as
# it is first shown, the mailing instructions, and the farewell once its
# pulses of light have settled (4.5 s): an XBin holds one palette.
cat >app.txt <<SCRIPT
wait 4000
idle
$(art ZA-LOGO "ZEPA AppGen logo")
key Enter
idle
wait 200
$(art ZA-MENU "ZEPA AppGen positions")
key Enter
idle
key Down
idle
key Enter
idle
key Down
idle
key Enter
idle
key Esc
idle
$(art ZA-FORM1 "ZEPA AppGen personal form")
$(personal_answers_to_phone)
$(personal_answers_after_phone)
$(art ZA-FORM2 "ZEPA AppGen modder form")
$(modder_answers)
$(art ZA-FORM3 "ZEPA AppGen artist form")
$(artist_answers)
$(art ZA-FORM4 "ZEPA AppGen coder form")
type C, Pascal, assembler
key Enter
type 4 years
key Enter
type an evening
key Enter
type a loader with a plasma fade
key Enter
type that fades in an ansi
key Enter
type while an hsc tune plays
key Enter
type in under four kilobytes
key Enter
type of assembler
key Enter
idle
wait 1500
$(art ZA-MAIL "ZEPA AppGen mailing")
key Enter
wait 4500
$(art ZA-BYE "ZEPA AppGen farewell")
end
SCRIPT
zepa_run zepaapp app.txt

# FILE_ID.DIZ: at most ten lines of 45 columns.
cat >"$out/FILE_ID.DIZ" <<'DIZ'
 ZEPA Mag #06 + AppGen . the art pack
 ------------------------------------
 every screen of zepamag and zepaapp,
 the june 1996 issue: intro, contents,
 frame, pages, exit; logo, positions,
 forms, mailing and farewell.
 .XB: XBin with the font and palette
 .ANS: ANSI for any viewer, SAUCE'd
 art Vellum . (c) ZEPA
DIZ
echo "art pack written to $out"

#!/usr/bin/env bash
# Makes every picture in docs/ with zepa-run: the stills and the animations
# (animated PNGs) the README shows. Build first (./build.sh build).
#
#   docs/screenshots.sh [DIR]    writes into DIR (default: docs/ itself)
#
# ZEPA_RUN names another zepa-run than build/host/zepa-run. The generator
# runs in a scratch directory, so its application file goes there.
set -euo pipefail
docs=$(cd "$(dirname "$0")" && pwd)
out=$(mkdir -p "${1:-$docs}" && cd "${1:-$docs}" && pwd)
script_name=screenshots.sh
# shellcheck source=docs/zepa_run.sh
. "$docs/zepa_run.sh"

# The magazine: the intro's band in motion, the menu, a framed page being
# scrolled, a list page, the exit screen.
zepa_run zepamag - <<SCRIPT
wait 1500
apng 3000 $out/zepamag-intro-band.png
wait 3000
key Enter
idle
png $out/zepamag-contents.png
key Enter
idle
wait 500
apng 2600 $out/zepamag-scroll.png
wait 300
key Down
wait 150
key Down
wait 150
key Down
wait 150
key Down
wait 150
key Down
wait 150
key Down
wait 150
key Down
wait 150
key Down
wait 150
key Down
wait 150
key Down
wait 150
key Down
wait 150
key Down
wait 500
png $out/zepamag-framed-page.png
key Esc
idle
key Down
idle
key Enter
idle
key Down x45
key Up x9
png $out/zepamag-list-page.png
key Esc
idle
key Esc
wait 1500
png $out/zepamag-exit.png
end
SCRIPT

# The generator: the logo building itself up, the menu, a form, the mailing
# instructions, the farewell.
zepa_run zepaapp - <<SCRIPT
apng 4000 $out/zepaapp-logo-buildup.png
wait 4000
idle
key Enter
idle
wait 200
png $out/zepaapp-menu.png
key Enter
idle
key Down
idle
key Enter
idle
key Esc
idle
$(personal_answers_to_phone)
png $out/zepaapp-form.png
$(personal_answers_after_phone)
$(modder_answers)
$(artist_answers)
wait 1500
png $out/zepaapp-mail.png
key Enter
idle
png $out/zepaapp-farewell.png
end
SCRIPT
echo "pictures written to $out"

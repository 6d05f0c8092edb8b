#!/usr/bin/env bash
# Regenerates the screenshots in docs/ with zepa-run (build first: ./build.sh build).
# The generator runs in a scratch directory, so its application file goes there.
set -euo pipefail
docs=$(cd "$(dirname "$0")" && pwd)
run=$docs/../build/host/zepa-run
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

"$run" zepamag - <<SCRIPT >/dev/null
wait 3000
png $docs/zepamag-intro.png
key Enter
idle
png $docs/zepamag-contents.png
key Enter
idle
key Down x12
png $docs/zepamag-framed-page.png
key Esc
idle
key Down
idle
key Enter
idle
key Down x45
key Up x9
png $docs/zepamag-list-page.png
key Esc
idle
key Esc
end
SCRIPT

"$run" zepaapp - <<SCRIPT >/dev/null
idle
png $docs/zepaapp-logo.png
key Enter
idle
wait 200
png $docs/zepaapp-menu.png
key Enter
idle
key Down
idle
key Enter
idle
key Esc
idle
type Zed Runner
key Enter
type ZR
key Enter
type Zacharias Roe
key Enter
type zed@zepa.example.org
key Enter
type 555-0142
png $docs/zepaapp-form.png
key Enter
type 555-0143
key Enter
type 12 Harbor Lane
key Enter
type Port Ellis
key Enter
type Nowhere 00000
key Enter
idle
type Renegade, Telegard, Iniquity
key Enter
type menus, doors, lightbars
key Enter
type n
key Enter
type 3 years
key Enter
type a lightbar menu set with a matrix login
key Enter
type yes
key Enter
type ZEPA
key Enter
type none
key Enter
idle
key Space
idle
key Enter x4
type ice
key Enter
type 2 years
key Enter
type yes
key Enter
type ZEPA
key Enter
type none
key Enter
idle
wait 1500
png $docs/zepaapp-mail.png
key Enter
end
SCRIPT
echo "screenshots written to $docs"

#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it), the demo account signs in, "gzmt" is typed into the top search box and its chart opened;
# then a board's constituents open a stock in the K-line dialog and the arrow key walks to the
# next one; then the same in a small window (960×600). A screenshot of the whole screen is taken at
# every step.
#   bash scripts/e2e_stock_chart.sh [screenshot folder, default /tmp/e2e]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_stock_chart
out="${1:-/tmp/e2e}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb
e2e_scratch_home
e2e_start_app

# The y of the centre of row N (1 to 3) of a board's constituents in a shot: the rows whose rank
# numbers are drawn in the list's orange (light or dark theme), bands of such pixels from the top.
row_centre() {
  local im=convert
  [ -x /usr/bin/convert ] && im=/usr/bin/convert
  "$im" "$1" -depth 8 ppm:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, at = [], 0
while len(fields) < 4:  # P6, width, height, maximum, each after blanks
    while data[at:at + 1].isspace():
        at += 1
    start = at
    while not data[at:at + 1].isspace():
        at += 1
    fields.append(data[start:at])
width, height = int(fields[1]), int(fields[2])
pixels = data[at + 1:]
def orange(r, g, b):
    return (r > 230 and 120 < g < 165 and b < 40) or (r > 230 and 195 < g < 230 and 40 < b < 90)
rows = []
for y in range(height):
    line = pixels[3 * width * y:3 * width * (y + 1)]
    if sum(orange(line[k], line[k + 1], line[k + 2]) for k in range(0, 3 * width, 3)) >= 2:
        rows.append(y)
bands = []
for y in rows:
    if bands and y - bands[-1][1] <= 3:
        bands[-1][1] = y
    else:
        bands.append([y, y])
n = int(sys.argv[1])
if len(bands) < n:
    sys.exit(1)
print((bands[n - 1][0] + bands[n - 1][1]) // 2)
' "$2"
}

e2e_main_window
shot login_page

e2e_sign_in_demo login_filled

# The top search box: Ctrl+K focuses it; "gzmt" finds 贵州茅台.
key ctrl+k
type_text "gzmt"
sleep 1.5
shot search_panel
key Return
sleep 4
shot lookup_chart

# A board: its constituents, a stock of them in the K-line dialog, then the next stock.
key Escape
sleep 2
click "$cx" $((Y + 27)) # the search field, centred in the top bar
xdotool type --delay 80 "baijiu"
sleep 2
shot board_search
key Return
sleep 3
shot constituents
# The second row of the list: the rank numbers of the first three rows are drawn in orange, so
# the shot tells where each of those rows lies.
row_y="$(row_centre "$last_shot" 2)" || fail "no second row in the constituents list"
click "$cx" "$row_y"
sleep 4
shot stock_kline_dialog
key Down
sleep 4
shot next_stock

# A small window (960×600): the chart in less room, its lower panes short; their values never
# write over each other, the zones' labels stay inside the price pane and the marks keep apart.
xdotool windowsize "$win" 960 600
sleep 3
shot small_window_kline_dialog
key Escape
sleep 2
shot small_window_constituents
e2e_finish_app

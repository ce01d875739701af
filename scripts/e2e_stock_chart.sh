#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it), the demo account signs in, "gzmt" is typed into the top search box and its chart opened;
# then a board's constituents open a stock in the K-line dialog and the arrow key walks to the
# next one. A screenshot of the whole screen is taken at every step.
#   bash scripts/e2e_stock_chart.sh [screenshot folder, default /tmp/e2e]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-/tmp/e2e}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
rm -f "$out"/[0-9][0-9]_*.png # the shots of an earlier run

if [ -z "${TAVO_E2E_INSIDE:-}" ]; then
  bash "$here/scripts/install-deps.sh"
  # Our own X server with a window manager-less 1440×900 screen.
  exec env TAVO_E2E_INSIDE=1 xvfb-run -a -s '-screen 0 1440x900x24' bash "$0" "$out"
fi

# A free port for the development server, so a running one is not disturbed.
port="${TAVO_DEV_PORT:-$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')}"
# A throw-away home: the app starts signed out, on its login page.
scratch="$(mktemp -d)"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" XDG_STATE_HOME="$scratch/state"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb TZ=Asia/Shanghai

log="$out/app.log"
# run.sh, the development server, the app and its helpers in a process group of their own, so that
# the end takes all of them, also inside a display that outlives this script.
TAVO_DEV_PORT="$port" setsid bash "$here/scripts/run.sh" > "$log" 2>&1 &
app_pid=$!
group_alive() { pgrep -g "$app_pid" > /dev/null 2>&1; }
cleanup() {
  kill -TERM -- "-$app_pid" 2>/dev/null || true
  for _ in $(seq 1 50); do
    group_alive || break
    sleep 0.2
  done
  if group_alive; then
    echo "e2e_stock_chart: processes still running after 10 s, killing them" >&2
    kill -KILL -- "-$app_pid" 2>/dev/null || true
  fi
  wait "$app_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

step=0
last_shot=""
shot() {
  step=$((step + 1))
  local file
  file="$(printf '%s/%02d_%s.png' "$out" "$step" "$1")"
  import -window root "$file"
  last_shot="$file"
  echo "screenshot: $file"
}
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
fail() {
  echo "e2e_stock_chart: $*" >&2
  shot failure || true
  tail -n 30 "$log" >&2 || true
  exit 1
}
window() { xdotool search --name "Tavo量化" 2>/dev/null | head -n 1; }
key() { xdotool key --clearmodifiers "$@"; sleep 0.4; }
type_text() { xdotool type --delay 60 "$1"; sleep 0.3; }
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.5; }

# The main window (the build may take a while the first time).
win=""
for _ in $(seq 1 600); do
  win="$(window || true)"
  [ -n "$win" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "the app stopped before its window appeared"
  sleep 1
done
[ -n "$win" ] || fail "no window titled Tavo量化"
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win" || true
sleep 4
eval "$(xdotool getwindowgeometry --shell "$win")" # X Y WIDTH HEIGHT
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2))
# Without a window manager the keys go to the window under the pointer.
xdotool mousemove "$cx" "$cy"
shot login_page

# Sign in with the demo account of the development server: the login card is centred.
click "$cx" $((cy - 88))
type_text "13800138000"
click "$cx" $((cy - 18))
type_text "tavo1234"
shot login_filled
click "$cx" $((cy + 89)) # 立即进入
sleep 6
shot signed_in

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
cleanup
trap - EXIT
if pgrep -g "$app_pid" > /dev/null 2>&1; then
  echo "e2e_stock_chart: processes of the app are still running" >&2
  exit 1
fi
echo "e2e_stock_chart: done; every process it started has ended; screenshots in $out"

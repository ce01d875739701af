#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it), the demo account signs in, the pointer rests on the sidebar's pinned strategy "均线金叉" until
# its hint shows the buy rule as a sentence ("MA5 向上穿过(金叉) MA20"), then the custom group's "+"
# opens the dialog that manages the pinned strategies, whose rows read their rules the same way.
# A screenshot of the whole screen is taken at every step.
#   bash scripts/e2e_strategy_editor.sh [screenshot folder, default /tmp/e2e-strategy]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-/tmp/e2e-strategy}"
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
TAVO_DEV_PORT="$port" bash "$here/scripts/run.sh" > "$log" 2>&1 &
app_pid=$!
cleanup() {
  kill -- "$app_pid" 2>/dev/null || true
  pkill -P "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Where the expanded sidebar (140 px) puts the custom group: its first tile and the "+" of its title.
SIDEBAR_TILE_X=80 PINNED_TILE_Y=333 ADD_BUTTON_X=120 ADD_BUTTON_Y=297

step=0
shot() {
  step=$((step + 1))
  local file
  file="$(printf '%s/%02d_%s.png' "$out" "$step" "$1")"
  import -window root "$file"
  echo "screenshot: $file"
}
fail() {
  echo "e2e_strategy_editor: $*" >&2
  shot failure || true
  tail -n 30 "$log" >&2 || true
  exit 1
}
window() { xdotool search --name "Tavo量化" 2>/dev/null | head -n 1; }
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
click "$cx" $((cy + 89)) # 立即进入
sleep 6
shot signed_in

# The expanded sidebar (140 px) lists the built-in screens, then the custom group with the
# demo's pinned strategy; the pointer rests on it until the hint shows.
sx=$((X + SIDEBAR_TILE_X))
xdotool mousemove "$sx" $((Y + PINNED_TILE_Y))
sleep 0.3
xdotool mousemove $((sx + 2)) $((Y + PINNED_TILE_Y + 1))
sleep 2.5
shot pinned_hint

# The custom group's "+" beside its title opens the dialog of the pinned strategies.
xdotool mousemove "$cx" "$cy"
sleep 0.5
click $((X + ADD_BUTTON_X)) $((Y + ADD_BUTTON_Y))
sleep 2
shot manage_pinned
echo "e2e_strategy_editor: done; screenshots in $out"

#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it) with the demo account's strategies set to the "varied" sample. The account signs in, the
# strategy tab lists its strategies, the filter narrows them, a strategy is pinned to home from its
# menu (the toast, then its entry in the home sidebar), another is deleted after the confirmation,
# and a failing strategy list keeps the rows shown. A screenshot of the whole screen at every step.
#   bash scripts/e2e_strategy_workbench.sh [screenshot folder, default /tmp/e2e-strategy]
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
    echo "e2e_strategy_workbench: processes still running after 10 s, killing them" >&2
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
fail() {
  echo "e2e_strategy_workbench: $*" >&2
  shot failure || true
  tail -n 30 "$log" >&2 || true
  exit 1
}
# A control path of the development server (dev/..., unsigned): POST with a JSON body.
dev_post() {
  python3 - "$port" "$1" "$2" <<'PY'
import json, sys, urllib.request
port, path, body = sys.argv[1], sys.argv[2], sys.argv[3]
req = urllib.request.Request(f"http://127.0.0.1:{port}/{path}", data=body.encode(), method="POST",
                             headers={"Content-Type": "application/json"})
answer = json.load(urllib.request.urlopen(req, timeout=10))
if answer.get("code") not in (0, 200):
    sys.exit(f"{path}: {answer}")
PY
}
window() { xdotool search --name "Tavo量化" 2>/dev/null | head -n 1; }
key() { xdotool key --clearmodifiers "$@"; sleep 0.4; }
type_text() { xdotool type --delay 60 "$1"; sleep 0.3; }
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.5; }
right_click() { xdotool mousemove "$1" "$2" click 3; sleep 0.8; }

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

# The demo account's strategies: the starters and the odd records a list must survive.
dev_post dev/strategies/seed '{"set": "varied"}' || fail "the development server did not take the strategy set"

# Sign in with the demo account of the development server: the login card is centred.
click "$cx" $((cy - 88))
type_text "13800138000"
click "$cx" $((cy - 18))
type_text "tavo1234"
click "$cx" $((cy + 89)) # 立即进入
sleep 6
shot signed_in

# Window-relative places: the top bar's tabs, and the strategy panel (300 wide on the left) with
# its filter field and rows 62 high (at text scale 1).
tab_x() { echo $((X + 111 + 82 * $1)); }
tab_y=$((Y + 28))
filter_x=$((X + 150))
filter_y=$((Y + 162))
row_x=$((X + 100))
row_y() { echo $((Y + 212 + 62 * $1)); }
pin_x=$((X + 230)) # the first of a row's buttons

# The third tab, 策略: the panel lists the nine strategies.
click "$(tab_x 2)" "$tab_y"
sleep 3
shot strategy_tab

# The filter: the name, lower-cased, holds the query lower-cased.
click "$filter_x" "$filter_y"
type_text "ma"
sleep 1
shot filter_ma
key ctrl+a BackSpace
sleep 1

# 放量突破 (the second row, not pinned): its menu, then 加到首页, the third entry.
right_click "$row_x" "$(row_y 1)"
shot row_menu
key Down Down Down Return
sleep 0.8
shot pinned_toast
sleep 2
# The home tab's sidebar now lists it under 自定义选股.
click "$(tab_x 0)" "$tab_y"
sleep 1.5
shot sidebar_entry
click "$(tab_x 2)" "$tab_y"
sleep 1.5

# 条件树损坏 (the seventh row): 删除策略, the last of its four entries, asks first.
right_click "$row_x" "$(row_y 6)"
key Down Down Down Down Return
sleep 1.2
shot delete_confirm
# The card is centred on the window: 删除 on the right, 取消 on the left.
click $((cx + 63)) $((cy + 49))
sleep 1.5
shot deleted

# A failing strategy list: the save of an unpin goes through, the reloads it brings fail (the
# client's toast says so) and the rows stay as they were.
dev_post dev/fault '{"mode": "error-envelope", "path": "strategy/list", "count": 10}' || fail "no fault"
click "$pin_x" "$(row_y 1)"
sleep 1
shot list_fault
sleep 2.5
shot list_fault_rows_kept
dev_post dev/fault/clear '{}' || fail "the faults stayed"
# Once the error toasts (one per failed list: the sidebar's and the panel's two) have gone, the
# row still shows the pin of the last good list; its button now takes it off with the list
# answering, and the rows follow the server again.
sleep 6
click "$pin_x" "$(row_y 1)"
sleep 1.2
shot list_back
cleanup
trap - EXIT
if pgrep -g "$app_pid" > /dev/null 2>&1; then
  echo "e2e_strategy_workbench: processes of the app are still running" >&2
  exit 1
fi
echo "e2e_strategy_workbench: done; every process it started has ended; screenshots in $out"

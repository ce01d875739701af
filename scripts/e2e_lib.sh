# What every end-to-end script does alike, sourced after it has set `here`, `e2e_name` and `out`:
# its own X server, a throw-away home, the app on a free port of the development server (or a host
# program), the shots of the whole screen, and the pointer and keyboard steps.
# shellcheck shell=bash

# The screenshot folder, made absolute, without the shots of an earlier run.
e2e_prepare_out() {
  mkdir -p "$out"
  out="$(cd "$out" && pwd)"
  rm -f "$out"/*[0-9][0-9]_*.png
}

# Outside the X server: installs what is missing, builds the given targets (none: run.sh builds
# the app), then runs the script again inside its own window manager-less 1440×900 screen.
e2e_under_xvfb() {
  [ -n "${TAVO_E2E_INSIDE:-}" ] && return 0
  bash "$here/scripts/install-deps.sh"
  local build_dir="${TAVO_BUILD_DIR:-$here/build}"
  if [ "$#" -gt 0 ]; then
    export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=true
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${TAVO_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
    cmake --build "$build_dir" --parallel "${TAVO_BUILD_JOBS:-$(nproc)}" --target "$@"
  fi
  # A session bus of the run's own: without one, the app's first bus call autolaunches a bus
  # whose launcher can outlive the app in its process group and fail the end check.
  exec env TAVO_E2E_INSIDE=1 TAVO_BUILD_DIR="$build_dir" xvfb-run -a -s '-screen 0 1440x900x24' \
    dbus-run-session -- bash "$0" "$out"
}

# A throw-away home and XDG folders: the app starts signed out, on its login page.
e2e_scratch_home() {
  scratch="$(mktemp -d)"
  export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
         XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" XDG_STATE_HOME="$scratch/state"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  export QT_QPA_PLATFORM=xcb TZ=Asia/Shanghai
}

# A free port for the development server, so a running one is not disturbed.
e2e_free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# run.sh, the development server, the app and its helpers in a process group of their own, so
# that the end takes all of them, also inside a display that outlives this script. The log is
# app.log in the screenshot folder, or the name given.
e2e_start_app() {
  port="${TAVO_DEV_PORT:-$(e2e_free_port)}"
  log="$out/${1:-app}.log"
  TAVO_DEV_PORT="$port" setsid bash "$here/scripts/run.sh" > "$log" 2>&1 &
  app_pid=$!
  trap e2e_stop_app EXIT
}
e2e_group_alive() { pgrep -g "$app_pid" > /dev/null 2>&1; }
# The end of a run of the app: every process it started must be gone.
e2e_finish_app() {
  e2e_stop_app
  trap - EXIT
  if e2e_group_alive; then
    echo "$e2e_name: processes of the app are still running" >&2
    exit 1
  fi
  echo "$e2e_name: done; every process it started has ended; screenshots in $out"
}
# With "keep", the throw-away home stays for another start.
e2e_stop_app() {
  e2e_stop_restarted_server
  kill -TERM -- "-$app_pid" 2>/dev/null || true
  for _ in $(seq 1 50); do
    e2e_group_alive || break
    sleep 0.2
  done
  if e2e_group_alive; then
    echo "$e2e_name: processes still running after 10 s, killing them" >&2
    kill -KILL -- "-$app_pid" 2>/dev/null || true
  fi
  wait "$app_pid" 2>/dev/null || true
  [ "${1:-}" = keep ] || rm -rf "$scratch"
}
# The app and its server ended, then run.sh started again on the same home and port, as a user
# starts it the next day; its log is app_2.log (then app_3.log, ...).
app_run=1
e2e_restart_app() {
  e2e_stop_app keep
  e2e_group_alive && fail "processes of the first run are still running"
  app_run=$((app_run + 1))
  TAVO_DEV_PORT="$port" e2e_start_app "app_$app_run"
}

# The development server restarted on the same port, as during development: the tokens it gave
# out are gone, and so are the strategies it kept in memory. The app's own server (in the app's
# process group) ends first; the new one ends with the app.
restarted_server_pid=""
e2e_restart_dev_server() {
  local old
  old="$(pgrep -g "$app_pid" -x devserver | head -n 1 || true)"
  [ -n "$old" ] || fail "no development server among the app's processes"
  kill -TERM "$old"
  for _ in $(seq 1 50); do
    kill -0 "$old" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$old" 2>/dev/null && fail "the development server did not stop"
  "${TAVO_BUILD_DIR:-$here/build}/bin/devserver" --port "$port" >> "$out/devserver_restarted.log" 2>&1 &
  restarted_server_pid=$!
  for _ in $(seq 1 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
    kill -0 "$restarted_server_pid" 2>/dev/null || fail "the restarted development server stopped"
    sleep 0.1
  done
  fail "the restarted development server does not answer on port $port"
}
e2e_stop_restarted_server() {
  [ -n "$restarted_server_pid" ] || return 0
  kill -TERM "$restarted_server_pid" 2>/dev/null || true
  wait "$restarted_server_pid" 2>/dev/null || true
  restarted_server_pid=""
}

# Signs in again on a login page that kept the account: only the password, then 立即进入.
e2e_sign_in_again() {
  click "$cx" $((cy - 18))
  type_text "tavo1234"
  click "$cx" $((cy + 89))
  sleep 6
}

# A host program's runs, one after another: each writes its own log, and its shots carry its name.
host_pid=""
run_name=""
e2e_start_host() {
  run_name="$1"
  shift
  step=0
  log="$out/${run_name}_host.log"
  "$@" > "$log" 2>&1 &
  host_pid=$!
}
e2e_stop_host() {
  if [ -n "$host_pid" ]; then
    kill -- "$host_pid" 2>/dev/null || true
    wait "$host_pid" 2>/dev/null || true
    host_pid=""
  fi
}
# The host program's window at the screen's top left, 1440×860, with time to lay itself out
# (seconds, default 2); `win` names it afterwards.
e2e_place_host_window() {
  win="$(xdotool search --name "Tavo量化" | head -n 1)"
  [ -n "$win" ] || fail "no host window"
  xdotool windowmove "$win" 0 0
  xdotool windowsize "$win" 1440 860
  sleep "${1:-2}"
}

# The builder tutorial that a fresh profile's first form editor opens (the host says "GUIDE n …"
# and "GUIDE closed"): a shot, then a click on its barrier beside the centred card. Nothing when
# no tutorial is open.
e2e_close_guide() {
  local X Y WIDTH HEIGHT SCREEN WINDOW closed
  sleep 1
  closed="$(count '^GUIDE closed$')"
  [ "$(count '^GUIDE [0-9]')" -gt 0 ] && [ "$closed" -eq 0 ] || return 0
  shot builder_guide
  eval "$(xdotool getwindowgeometry --shell "$win")"
  click $((X + 40)) $((Y + HEIGHT / 2))
  wait_lines '^GUIDE closed$' $((closed + 1))
  sleep 0.5
}

e2e_host_cleanup() {
  trap 'e2e_stop_host; rm -rf "$scratch"' EXIT
}

step=0
last_shot=""
shot() {
  step=$((step + 1))
  local file
  file="$(printf '%s/%s%02d_%s.png' "$out" "${run_name:+${run_name}_}" "$step" "$1")"
  import -window root "$file"
  last_shot="$file"
  echo "screenshot: $file"
}
fail() {
  echo "$e2e_name${run_name:+ ($run_name)}: $*" >&2
  shot failure || true
  tail -n 30 "$log" >&2 || true
  exit 1
}

key() { xdotool key --clearmodifiers "$@"; sleep 0.4; }
type_text() { xdotool type --delay 80 "$1"; sleep 0.4; }
click() { xdotool mousemove "$1" "$2" click "${3:-1}"; sleep 0.5; }
right_click() { xdotool mousemove "$1" "$2" click 3; sleep 0.8; }

# The app's main window (the build may take a while the first time): sets win, X, Y, WIDTH,
# HEIGHT and the centre cx, cy, and rests the pointer there, since without a window manager the
# keys go to the window under the pointer.
e2e_main_window() {
  win=""
  for _ in $(seq 1 600); do
    win="$(xdotool search --name "Tavo量化" 2>/dev/null | head -n 1 || true)"
    [ -n "$win" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "the app stopped before its window appeared"
    sleep 1
  done
  [ -n "$win" ] || fail "no window titled Tavo量化"
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win" || true
  sleep 4
  eval "$(xdotool getwindowgeometry --shell "$win")"
  cx=$((X + WIDTH / 2))
  cy=$((Y + HEIGHT / 2))
  xdotool mousemove "$cx" "$cy"
}

# Window-relative places of the main window (text scale 1, after e2e_main_window): the top bar's
# tabs (tab_x N, N from 0); the strategy list's first row; the canvas top bar (right of the 226
# list column): the name field, the radar pill, the trial pill and the two save buttons.
e2e_strategy_places() {
  tab_x() { echo $((X + 111 + 82 * $1)); }
  tab_y=$((Y + 28))
  row_x=$((X + 80))
  row_y=$((Y + 212))
  : "${BAR_Y:=80}"
  : "${NAME_X:=390}"
  : "${TRIAL_X:=759}"
  : "${RADAR_X:=970}"
  : "${INTERVAL_X:=1072}"
  : "${SAVE_ONLY_X:=1197}"
  : "${SAVE_MAIN_X:=1316}"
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

# What a host program reports: WIDGET lines with the centres of its named widgets.
# Waits until the host's log holds at least n lines matching the pattern.
wait_lines() {
  local pattern="$1" n="$2"
  for _ in $(seq 1 150); do
    [ "$(grep -c -- "$pattern" "$log" || true)" -ge "$n" ] && return 0
    kill -0 "$host_pid" 2>/dev/null || fail "the host stopped"
    sleep 0.2
  done
  fail "no '$pattern' (#$n) in the host's log"
}
count() { grep -c -- "$1" "$log" || true; }
# The last reported centre of a named widget: "x y".
where() { grep "^WIDGET $1 " "$log" | tail -n 1 | awk '{print $3, $4}'; }
# A click on a named widget; a second argument picks the button (3: the right one).
click_widget() {
  local pos
  pos="$(where "$1")"
  [ -n "$pos" ] || fail "no widget named $1"
  # shellcheck disable=SC2086
  click $pos "${2:-1}"
}

# Waits for the next report of a widget and clicks it (a second argument picks the button).
click_fresh() {
  local before
  before="$(count "^WIDGET $1 ")"
  wait_lines "^WIDGET $1 " $((before + 1))
  click_widget "$1" "${2:-1}"
}
# Waits until the host has reported the page on top at least n times (default once).
expect_page() {
  wait_lines "^PAGE $1\$" "${2:-1}"
  echo "page: $1"
}

# Signs in with the demo account of the development server (the login card is centred); a name
# takes a shot of the filled form before it is sent.
e2e_sign_in_demo() {
  click "$cx" $((cy - 88))
  type_text "13800138000"
  click "$cx" $((cy - 18))
  type_text "tavo1234"
  [ -n "${1:-}" ] && shot "$1"
  click "$cx" $((cy + 89)) # 立即进入
  sleep 6
  shot signed_in
}

#!/usr/bin/env bash
# End to end under a virtual X server: the screening layout host (tests/e2e/screening_layout_host.cpp)
# shows a stock list beside the select-a-stock placeholder; xdotool picks a stock, types into the
# labelled parameter fields, then resizes the window so that the layout's width crosses 680 and the
# window falls below 650 (the list alone), and adds a vertical and a horizontal fold. Twice: once
# light, once dark in traditional characters. A screenshot of the whole screen is taken at every
# step; the arrangement the host reports after each step is checked.
#   bash scripts/e2e_screening_layout.sh [screenshot folder, default /tmp/e2e-screening-layout]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-/tmp/e2e-screening-layout}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
rm -f "$out"/*_[0-9][0-9]_*.png # the shots of an earlier run

if [ -z "${TAVO_E2E_INSIDE:-}" ]; then
  bash "$here/scripts/install-deps.sh"
  build_dir="${TAVO_BUILD_DIR:-$here/build}"
  export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=true
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${TAVO_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
  cmake --build "$build_dir" --parallel "${TAVO_BUILD_JOBS:-$(nproc)}" --target screening_layout_host
  exec env TAVO_E2E_INSIDE=1 TAVO_BUILD_DIR="$build_dir" xvfb-run -a -s '-screen 0 1440x900x24' bash "$0" "$out"
fi

host_bin="${TAVO_BUILD_DIR:-$here/build}/bin/screening_layout_host"
scratch="$(mktemp -d)"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" XDG_STATE_HOME="$scratch/state"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb TZ=Asia/Shanghai

host_pid=""
log=""
run_name=""
win=""
step=0
stop_host() {
  if [ -n "$host_pid" ]; then
    kill -- "$host_pid" 2>/dev/null || true
    wait "$host_pid" 2>/dev/null || true
    host_pid=""
  fi
}
trap 'stop_host; rm -rf "$scratch"' EXIT

shot() {
  step=$((step + 1))
  local file
  file="$(printf '%s/%s_%02d_%s.png' "$out" "$run_name" "$step" "$1")"
  import -window root "$file"
  echo "screenshot: $file"
}
fail() {
  echo "e2e_screening_layout ($run_name): $*" >&2
  shot failure || true
  tail -n 30 "$log" >&2 || true
  exit 1
}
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
click_widget() {
  local pos
  pos="$(where "$1")"
  [ -n "$pos" ] || fail "no widget named $1"
  # shellcheck disable=SC2086
  xdotool mousemove $pos click 1
  sleep 0.5
}
# Without a window manager the keys go to the window under the pointer.
point_into_window() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove $((X + WIDTH - 40)) $((Y + 40))
  sleep 0.2
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.4; }
type_text() { xdotool type --delay 80 "$1"; sleep 0.4; }
expect_line() {
  local want="$1"
  wait_lines "^$want\$" 1
  echo "seen: $want"
}
# Runs a command, waits for the next arrangement the host reports and checks it holds every
# given text.
expect_state() {
  local before
  before="$(count '^STATE ')"
  "${@:3}"
  wait_lines '^STATE ' $((before + 1))
  sleep 0.6 # a later report of the same change, if any, supersedes this one
  local got
  got="$(grep '^STATE ' "$log" | tail -n 1)"
  for want in $1 $2; do
    case "$got" in
      *" $want"*) ;;
      *) fail "expected '$want', got '$got'" ;;
    esac
  done
  echo "state: $got"
}
resize() { xdotool windowsize "$win" "$1" "$2"; }

run() {
  run_name="$1"
  shift
  step=0
  log="$out/${run_name}_host.log"
  "$host_bin" "$@" > "$log" 2>&1 &
  host_pid=$!
  wait_lines '^READY' 1
  win="$(grep '^READY' "$log" | head -n 1 | awk '{print $2}')"
  wait_lines '^STATE ' 1
  sleep 0.3
  grep '^STATE ' "$log" | tail -n 1 | grep -q ' w=1080 mode=row list=380x' || fail "not a 380 list in a 1080 row at the start"
  shot placeholder

  # A stock from the list replaces the placeholder with its detail.
  click_widget listRow0
  expect_line 'SELECTED 600519'
  wait_lines '^WIDGET holdField ' 1
  sleep 0.3
  shot detail

  # The two collapsed fields of the header and the expanded one of the detail take typed values.
  click_widget kdjField
  type_text "13"
  expect_line 'VALUE kdjField 13'
  click_widget ratioField
  type_text "1.5"
  expect_line 'VALUE ratioField 1.5'
  click_widget holdField
  type_text "5"
  expect_line 'VALUE hold 5'
  shot fields_typed

  # The list column follows the layout's width (the window's less the 200 of the sidebar).
  expect_state 'w=680' 'list=380x' resize 880 800
  shot width_680
  expect_state 'w=679' 'list=300x' resize 879 800
  shot width_679
  expect_state 'w=600' 'list=276x' resize 800 800
  shot width_600
  expect_state 'w=500' 'list=250x' resize 700 800
  shot width_500
  # Below 650 the window shows the list alone; the detail comes back with the room.
  expect_state 'mode=list' 'divider=0' resize 640 800
  shot window_640
  expect_state 'mode=row' 'list=380x' resize 1280 800
  shot wide_again

  # F2: a 20 wide vertical fold in the middle of the layout takes the split (530 into it).
  point_into_window
  expect_state 'list=530x' 'gap=20' key F2
  shot vertical_fold
  # F3: a horizontal fold stacks the detail above the list, 20 apart.
  expect_state 'mode=stacked' 'gap=20' key F3
  shot horizontal_fold
  expect_state 'mode=row' 'divider=1' key F4
  shot no_fold
  stop_host
}

run light
run dark --dark --traditional
echo "e2e_screening_layout: done; screenshots in $out"

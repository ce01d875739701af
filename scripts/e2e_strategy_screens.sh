#!/usr/bin/env bash
# End to end under a virtual X server: the strategy screens host (tests/e2e/strategy_screens_host.cpp)
# signs in to a development server of its own, and xdotool works its picker sheets as a person
# would: ticks signal tags and a day offset, steps and types a number, searches "tun" and picks the
# indicator, and closes a sheet with Escape; in the add-condition dialog it takes a template, then
# assembles three blocks, drags one to another place and confirms; in the component sheet it
# picks a signal tag two days back. Twice: once dark, once in traditional characters.
# A screenshot of the whole screen is taken at every step; what each sheet handed back is checked.
#   bash scripts/e2e_strategy_screens.sh [screenshot folder, default /tmp/e2e-strategy]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-/tmp/e2e-strategy}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
rm -f "$out"/*_[0-9][0-9]_*.png # the shots of an earlier run

if [ -z "${TAVO_E2E_INSIDE:-}" ]; then
  bash "$here/scripts/install-deps.sh"
  build_dir="${TAVO_BUILD_DIR:-$here/build}"
  export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=true
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${TAVO_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
  cmake --build "$build_dir" --parallel "${TAVO_BUILD_JOBS:-$(nproc)}" --target strategy_screens_host
  exec env TAVO_E2E_INSIDE=1 TAVO_BUILD_DIR="$build_dir" xvfb-run -a -s '-screen 0 1440x900x24' bash "$0" "$out"
fi

host_bin="${TAVO_BUILD_DIR:-$here/build}/bin/strategy_screens_host"
scratch="$(mktemp -d)"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" XDG_STATE_HOME="$scratch/state"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb TZ=Asia/Shanghai

host_pid=""
log=""
run_name=""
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
  echo "e2e_strategy_screens ($run_name): $*" >&2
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
click_at() { xdotool mousemove "$1" "$2" click 1; sleep 0.5; }
click_widget() {
  local pos
  pos="$(where "$1")"
  [ -n "$pos" ] || fail "no widget named $1"
  # shellcheck disable=SC2086
  click_at $pos
}
point_at() {
  local pos
  pos="$(where "$1")"
  # shellcheck disable=SC2086
  [ -n "$pos" ] && xdotool mousemove $pos && sleep 0.2
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.4; }
type_text() { xdotool type --delay 80 "$1"; sleep 0.4; }
# Waits for the next RESULT of a screen and checks it holds the expected text.
expect_result() {
  local screen="$1" want="$2" n="$3"
  wait_lines "^RESULT $screen " "$n"
  local got
  got="$(grep "^RESULT $screen " "$log" | tail -n 1)"
  case "$got" in
    *"$want"*) echo "result: $got" ;;
    *) fail "expected '$want' from $screen, got '$got'" ;;
  esac
}
# Clicks a widget and waits until the sheet reported the marker widget once more (what it shows
# changed and was reported anew).
click_and_wait() {
  local widget="$1" marker="$2"
  local before
  before="$(count "^WIDGET $marker ")"
  click_widget "$widget"
  wait_lines "^WIDGET $marker " $((before + 1))
  sleep 0.2
}
# Presses on one widget, holds past the 140 ms long press, carries it in steps onto another
# widget, takes a shot there and lets go.
drag_widget() {
  local from to
  from="$(where "$1")"
  to="$(where "$2")"
  [ -n "$from" ] && [ -n "$to" ] || fail "no widget named $1 or $2"
  # shellcheck disable=SC2086
  set -- $from $to
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.4
  local i
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 8)) $(($2 + ($4 - $2) * i / 8 + 3))
    sleep 0.05
  done
  sleep 0.3
  shot add_dragging
  xdotool mouseup 1
  sleep 0.5
}
# Opens a screen by its button and waits until the sheet reported a widget of its own.
open_screen() {
  local button="$1" marker="$2"
  local before
  before="$(count "^WIDGET $marker ")"
  click_widget "$button"
  wait_lines "^WIDGET $marker " $((before + 1))
  sleep 0.3
}

run() {
  run_name="$1"
  shift
  step=0
  log="$out/${run_name}_host.log"
  "$host_bin" "$@" > "$log" 2>&1 &
  host_pid=$!
  wait_lines '^READY' 1
  sleep 0.5
  shot host

  # Signal tags: tick 知长 beside the preset 缩量, the offset 前日(T-2), then 确定.
  open_screen tags signalTagConfirm
  shot tags_open
  click_widget signalTag4
  click_widget dayOffset2
  shot tags_ticked
  click_widget signalTagConfirm
  expect_result tags "mask=5" 1
  expect_result tags "shift=2" 1
  sleep 0.4
  shot tags_result

  # Number: two steps up from 2.0, then a typed value confirmed with Enter.
  open_screen number numberConfirm
  shot number_open
  click_widget numberPlus
  click_widget numberPlus
  shot number_stepped
  click_widget numberField
  key ctrl+a
  type_text "4.5"
  shot number_typed
  key Return
  expect_result number "text=4.5" 1
  sleep 0.4
  shot number_result

  # Indicator: search "tun" and pick the one row it leaves.
  open_screen indicator indicatorSearch
  shot indicator_open
  click_widget indicatorSearch
  local rows
  rows="$(count "^WIDGET indicatorRow0 ")"
  type_text "tun"
  wait_lines "^WIDGET indicatorRow0 " $((rows + 1))
  shot indicator_search
  click_widget indicatorRow0
  expect_result indicator "indicator=Tun" 1
  sleep 0.4
  shot indicator_result

  # Add a condition from a template: 放量突破 on the templates tab.
  open_screen addCondition conditionTab1
  shot add_open
  click_and_wait conditionTab1 conditionTemplate3
  shot add_templates
  click_widget conditionTemplate3
  expect_result addCondition "formula=Volume > VolMA5 * 2.0" 1
  sleep 0.4
  shot add_template_result

  # Assemble 收盘价, MA20 a day back and 大于 (>), then carry 大于 onto MA20 and confirm.
  open_screen addCondition blockCategory1
  click_and_wait blockCategory1 indicatorCode_Close
  click_and_wait indicatorCode_Close assembledBlock0
  click_and_wait blockCategory2 indicatorCode_MA20
  click_widget dayOffset1
  click_and_wait indicatorCode_MA20 assembledBlock1
  click_and_wait blockCategory0 blockComparator0
  click_and_wait blockComparator0 assembledBlock2
  shot add_assembled
  local blocks
  blocks="$(count "^WIDGET assembledBlock0 ")"
  drag_widget assembledBlock2 assembledBlock1
  wait_lines "^WIDGET assembledBlock0 " $((blocks + 1))
  sleep 0.2
  shot add_dropped
  click_widget assembleConfirm
  expect_result addCondition "tokens=indicator:Close,operator:Gt,indicator:MA20@1 formula=Close > prev1_MA20" 2
  sleep 0.4
  shot add_assembled_result

  # One block for a row: the signal tags of 异动与倍量, two days back.
  open_screen component blockCategory0
  # The category row is wider than the sheet: the wheel over it scrolls it sideways.
  local cats
  cats="$(count "^WIDGET blockCategory6 ")"
  point_at blockCategoryScroll
  xdotool click --repeat 4 --delay 60 5
  wait_lines "^WIDGET blockCategory6 " $((cats + 1))
  sleep 0.3
  shot component_scrolled
  click_and_wait blockCategory6 indicatorCode_YdTags
  click_widget dayOffset2
  shot component_offset
  click_widget indicatorCode_YdTags
  expect_result component "token=indicator:YdTags@2#1" 1
  sleep 0.4
  shot component_result

  # Escape closes a sheet without a value.
  open_screen tags signalTagConfirm
  point_at sheetTitle
  key Escape
  expect_result tags "none" 2
  sleep 0.4
  shot escape_result
  stop_host
}

run dark --dark
run traditional --traditional
echo "e2e_strategy_screens: done; screenshots in $out"

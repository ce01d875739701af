#!/usr/bin/env bash
# End to end under a virtual X server: the watchlist groups host (tests/e2e/watchlist_groups_host.cpp)
# signs in to a development server of its own and shows the group tab bar over the demo watchlist;
# xdotool works it as a person would: renames a group from its right-click menu, makes a group
# with two stocks in it, moves a stock in from a long press's sheet, deletes a group after the
# question, and moves a stock to another group from the single-stock page's "移动分组". Twice: once
# light, once dark. A screenshot of the whole screen is taken at every step; after each change the
# tabs the host shows (loaded again from the server) are checked.
#   bash scripts/e2e_watchlist_groups.sh [screenshot folder, default /tmp/e2e-watchlist]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-/tmp/e2e-watchlist}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
rm -f "$out"/*_[0-9][0-9]_*.png # the shots of an earlier run

if [ -z "${TAVO_E2E_INSIDE:-}" ]; then
  bash "$here/scripts/install-deps.sh"
  build_dir="${TAVO_BUILD_DIR:-$here/build}"
  export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=true
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${TAVO_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
  cmake --build "$build_dir" --parallel "${TAVO_BUILD_JOBS:-$(nproc)}" --target watchlist_groups_host
  exec env TAVO_E2E_INSIDE=1 TAVO_BUILD_DIR="$build_dir" xvfb-run -a -s '-screen 0 1440x900x24' bash "$0" "$out"
fi

host_bin="${TAVO_BUILD_DIR:-$here/build}/bin/watchlist_groups_host"
scratch="$(mktemp -d)"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" XDG_STATE_HOME="$scratch/state"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb TZ=Asia/Shanghai

host_pid=""
log=""
run_name=""
seen_widgets=0
seen_states=0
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
  echo "e2e_watchlist_groups ($run_name): $*" >&2
  shot failure || true
  tail -n 30 "$log" >&2 || true
  exit 1
}
count() { grep -c -- "$1" "$log" || true; }
# Waits until the host's log holds at least n lines matching the pattern.
wait_lines() {
  local pattern="$1" n="$2"
  for _ in $(seq 1 150); do
    [ "$(count "$pattern")" -ge "$n" ] && return 0
    kill -0 "$host_pid" 2>/dev/null || fail "the host stopped"
    sleep 0.2
  done
  fail "no '$pattern' (#$n) in the host's log"
}
# The last reported centre of a named widget: "x y".
where() { grep "^WIDGET $1 " "$log" | tail -n 1 | awk '{print $3, $4}'; }
# Marks where the log stands, so the next waits look only at what comes after.
mark() { seen_widgets="$(count '^WIDGET ')"; seen_states="$(count '^STATE ')"; }
# Waits for a widget reported after the mark.
wait_widget() {
  local name="$1"
  for _ in $(seq 1 150); do
    if tail -n +1 "$log" | grep '^WIDGET ' | tail -n +"$((seen_widgets + 1))" | grep -q "^WIDGET $name "; then
      sleep 0.2
      return 0
    fi
    kill -0 "$host_pid" 2>/dev/null || fail "the host stopped"
    sleep 0.2
  done
  fail "no widget $name after the last step"
}
# Waits for a STATE after the mark and checks it holds the text.
expect_state() {
  local want="$1"
  wait_lines '^STATE ' $((seen_states + 1))
  local got
  for _ in $(seq 1 25); do
    got="$(grep '^STATE ' "$log" | tail -n 1)"
    case "$got" in
      *"$want"*) echo "state: $got"; return 0 ;;
    esac
    sleep 0.2
  done
  fail "expected '$want' in the tabs, got '$got'"
}
expect_result() {
  local want="$1"
  for _ in $(seq 1 75); do
    grep -q "^RESULT $want" "$log" && { echo "result: $(grep "^RESULT $want" "$log" | tail -n 1)"; return 0; }
    sleep 0.2
  done
  fail "no RESULT $want"
}
click_at() { xdotool mousemove "$1" "$2" click "${3:-1}"; sleep 0.5; }
click_widget() {
  local pos
  pos="$(where "$1")"
  [ -n "$pos" ] || fail "no widget named $1"
  # shellcheck disable=SC2086
  click_at $pos "${2:-1}"
}
long_press_widget() {
  local pos
  pos="$(where "$1")"
  [ -n "$pos" ] || fail "no widget named $1"
  # shellcheck disable=SC2086
  xdotool mousemove $pos mousedown 1
  sleep 0.9
  xdotool mouseup 1
  sleep 0.4
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.4; }
type_text() { xdotool type --delay 90 "$1"; sleep 0.5; }

run() {
  run_name="$1"
  shift
  step=0
  seen_widgets=0
  seen_states=0
  log="$out/${run_name}_host.log"
  "$host_bin" "$@" > "$log" 2>&1 &
  host_pid=$!
  wait_lines '^READY' 1
  sleep 0.5
  expect_state "全部 11, 默认 4, 短线观察 4, 长线底仓 3"
  shot host

  # Rename 短线观察 from its right-click menu; Enter saves.
  mark
  click_widget groupTab_短线观察 3
  wait_widget groupMenuRow_rename
  shot group_menu
  click_widget groupMenuRow_rename
  wait_widget renameGroupField
  key ctrl+a
  type_text "波段"
  shot rename_dialog
  key Return
  expect_result "renamed 短线观察>波段"
  expect_state "波段 4"
  sleep 1
  shot renamed

  # A new group with two stocks checked, created with Enter.
  mark
  click_widget groupTabsNewGroup
  wait_widget newGroupField
  type_text "观察池"
  click_widget stockCheckRow_000858
  click_widget stockCheckRow_601318
  shot new_group_dialog
  click_widget newGroupField
  key Return
  expect_result "created 观察池 000858,601318"
  expect_state "默认 2, 波段 4, 长线底仓 3, 观察池 2"
  sleep 1
  shot created

  # A long press on 长线底仓 opens its sheet; move 300750 in from there.
  mark
  long_press_widget groupTab_长线底仓
  wait_widget groupSheetLine_add_stocks
  shot group_sheet
  click_widget groupSheetLine_add_stocks
  wait_widget stockCheckRow_300750
  click_widget stockCheckRow_300750
  shot move_stocks_in_dialog
  click_widget groupDialogPrimary
  expect_result "movedIn 长线底仓 300750"
  expect_state "波段 3, 长线底仓 4"
  sleep 1
  shot moved_in

  # Delete 观察池 after the question: its stocks go back to 默认.
  mark
  click_widget groupTab_观察池 3
  wait_widget groupMenuRow_delete
  click_widget groupMenuRow_delete
  wait_widget confirmDialogConfirm
  shot delete_question
  click_widget confirmDialogConfirm
  expect_result "deleted 观察池"
  expect_state "全部 11, 默认 4, 波段 3, 长线底仓 4 | 全部"
  sleep 1
  shot deleted

  # The single-stock page of the whole watchlist: its menu's 移动分组 moves 五粮液 to 长线底仓.
  mark
  click_widget hostOpenStock
  wait_widget KlineBrowserMenu
  sleep 2
  shot stock_page
  mark
  click_widget KlineBrowserMenu
  wait_widget menuAction_move_group
  shot stock_menu
  click_widget menuAction_move_group
  wait_widget groupChoiceRow_长线底仓
  shot move_to_group_dialog
  click_widget groupChoiceRow_长线底仓
  click_widget groupDialogPrimary
  sleep 1.5
  shot moved_from_stock_page
  mark
  click_widget KlineBrowserBack
  expect_state "默认 3, 波段 3, 长线底仓 5"
  sleep 1
  shot back_home
  stop_host
}

run light
run dark --dark
echo "e2e_watchlist_groups: done; screenshots in $out"

#!/usr/bin/env bash
# End to end under a virtual X server: the watchlist groups host (tests/e2e/watchlist_groups_host.cpp)
# signs in to a development server of its own and shows the group tab bar over the demo watchlist;
# xdotool works it as a person would: renames a group from its right-click menu, makes a group
# with two stocks in it, moves a stock in from a long press's sheet, deletes a group after the
# question, and moves a stock to another group from the single-stock page's "移动分组". Twice: once
# light, once dark. Then the bar as narrow as the watchlist's list column (226): the tabs that do
# not fit fade out at the strip's end, the all-groups button lists every group, the group chosen
# there comes into view and stays in view after a stock is moved into it. A screenshot of the whole screen is taken at every step; after each change the
# tabs the host shows (loaded again from the server) are checked.
#   bash scripts/e2e_watchlist_groups.sh [screenshot folder, default /tmp/e2e-watchlist]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_watchlist_groups
out="${1:-/tmp/e2e-watchlist}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb watchlist_groups_host

host_bin="${TAVO_BUILD_DIR:-$here/build}/bin/watchlist_groups_host"
e2e_scratch_home
e2e_host_cleanup

seen_widgets=0
seen_states=0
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

run() {
  seen_widgets=0
  seen_states=0
  e2e_start_host "$1" "$host_bin" "${@:2}"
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
  e2e_stop_host
}

# The bar in the list column's width: more tabs than room.
run_narrow() {
  seen_widgets=0
  seen_states=0
  e2e_start_host "$1" "$host_bin" --column 226 "${@:2}"
  wait_lines '^READY' 1
  sleep 0.5
  expect_state "全部 11, 默认 4, 短线观察 4, 长线底仓 3"
  wait_widget groupTabsAll
  shot host
  # The all-groups button: every group with its count, the chosen one checked.
  mark
  click_widget groupTabsAll
  wait_widget menuAction_长线底仓
  shot all_groups_menu
  mark
  click_widget menuAction_长线底仓
  expect_state "| 长线底仓"
  sleep 1
  shot last_group_in_view
  # A stock moved into it from its sheet: the counts change, the chosen tab stays in view.
  mark
  long_press_widget groupTab_长线底仓
  wait_widget groupSheetLine_add_stocks
  click_widget groupSheetLine_add_stocks
  wait_widget stockCheckRow_300750
  click_widget stockCheckRow_300750
  click_widget groupDialogPrimary
  expect_result "movedIn 长线底仓 300750"
  expect_state "长线底仓 4 | 长线底仓"
  sleep 1
  shot moved_in_kept_in_view
  # The first group again from the menu: its tab is scrolled back into view.
  mark
  click_widget groupTabsAll
  wait_widget menuAction_全部
  click_widget menuAction_全部
  expect_state "| 全部"
  sleep 1
  shot first_group_back
  e2e_stop_host
}

run light
run dark --dark
run_narrow column
run_narrow column_dark --dark
echo "e2e_watchlist_groups: done; screenshots in $out"

#!/usr/bin/env bash
# End to end under a virtual X server: the strategy screens host (tests/e2e/strategy_screens_host.cpp)
# signs in to a development server of its own, and xdotool works its picker sheets as a person
# would: ticks signal tags and a day offset, steps and types a number, searches "tun" and picks the
# indicator, and closes a sheet with Escape; in the add-condition dialog it takes a template, then
# assembles three blocks, drags one to another place and confirms; in the component sheet it
# picks a signal tag two days back. Twice: once dark, once in traditional characters.
# Then the rows page (the host's --page rows: the preset rows, the edge rows and a row with an
# error as condition row cards): a relation picked in a sentence slot, a block of the error row
# edited (its error goes), a scale typed, the view switched to blocks and a block dragged, the
# error row deleted after its confirmation, and the tags of a tag row picked further down. Twice:
# light and dark.
# Then the guide page (--page guide): the strategy guide of zxt, b1, bl, yd and of the demo
# account's first strategy, its body scrolled and closed by its button and by Escape; and a stock's
# "策略回测" for each seed set of the demo account: none (the offer declined opens nothing, accepted
# opens the editor page's stand-in on 新建回测策略 in the editor), one (straight to its backtest,
# running) and varied (the chooser with every strategy; a choice opens that one running). Light,
# then dark in traditional characters.
# A screenshot of the whole screen is taken at every step; what each sheet handed back is checked.
#   bash scripts/e2e_strategy_screens.sh [screenshot folder, default /tmp/e2e-strategy]
#   TAVO_E2E_PARTS="rows" bash scripts/e2e_strategy_screens.sh   (only the rows page; default all)
#   TAVO_E2E_PARTS="guide" bash scripts/e2e_strategy_screens.sh  (only the guide page)
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_strategy_screens
out="${1:-/tmp/e2e-strategy}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb strategy_screens_host

host_bin="${TAVO_BUILD_DIR:-$here/build}/bin/strategy_screens_host"
e2e_scratch_home
e2e_host_cleanup


point_at() {
  local pos
  pos="$(where "$1")"
  # shellcheck disable=SC2086
  [ -n "$pos" ] && xdotool mousemove $pos && sleep 0.2
}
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
  local from to name="${3:-add_dragging}"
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
  shot "$name"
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
  e2e_start_host "$1" "$host_bin" "${@:2}"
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
  e2e_stop_host
}

rows() {
  e2e_start_host "$1" "$host_bin" --page rows "${@:2}"
  wait_lines '^READY' 1
  wait_lines '^WIDGET card1_slot_operator ' 1
  sleep 0.3
  shot rows_page

  # A sentence slot: the relation of 均线金叉 becomes 死叉.
  open_screen card1_slot_operator relationOption_OverDown
  shot rows_relation_sheet
  click_widget relationOption_OverDown
  expect_result rows "cond_preset0 indicator:MA5,operator:OverDown,indicator:MA20 " 1
  sleep 0.5
  shot rows_relation_result

  # A block of the row with the error: its cross becomes >=, and the error goes.
  open_screen card0_block1 relationOption_OverUp
  click_widget "relationOption_>="
  expect_result rows "cond_error indicator:MA5,operator:>=" 2
  sleep 0.6
  shot rows_error_cleared

  # A number slot: the scale of 放量突破, typed.
  open_screen card2_slot_scale numberConfirm
  click_widget numberField
  key ctrl+a
  type_text "3.0"
  shot rows_scale_typed
  key Return
  expect_result rows "formula=Volume > VolMA5 * 3.0" 3
  sleep 0.5
  shot rows_scale_result

  # The blocks of 均线金叉: the first carried onto the third.
  local blocks
  blocks="$(count "^WIDGET card1_block2 ")"
  click_widget card1_view
  wait_lines "^WIDGET card1_block2 " $((blocks + 1))
  sleep 0.3
  shot rows_blocks
  blocks="$(count "^WIDGET card1_block0 ")"
  drag_widget card1_block0 card1_block2 rows_dragging
  expect_result rows "cond_preset0 operator:OverDown,indicator:MA20,indicator:MA5 " 4
  wait_lines "^WIDGET card1_block0 " $((blocks + 1))
  sleep 0.3
  shot rows_dropped

  # Deleting the row with the error asks first.
  local before
  before="$(count '^WIDGET confirmOk ')"
  click_widget card0_delete
  wait_lines '^WIDGET confirmOk ' $((before + 1))
  sleep 0.3
  shot rows_delete_confirm
  click_widget confirmOk
  expect_result rows "deleted cond_error" 5
  wait_lines '^ROWS 15' 1
  sleep 0.6
  shot rows_deleted

  # Further down: the tag row's tags (缩量/知长 two days back) take 低J as well.
  point_at card5_number
  local tagsSeen
  tagsSeen="$(count '^WIDGET card11_slot_tags ')"
  xdotool click --repeat 12 --delay 60 5
  wait_lines '^WIDGET card11_slot_tags ' $((tagsSeen + 1))
  sleep 0.4
  shot rows_scrolled
  open_screen card11_slot_tags signalTagConfirm
  click_widget signalTag2
  shot rows_tags_ticked
  click_widget signalTagConfirm
  expect_result rows "cond_tags indicator:YdTags@2#7 " 6
  sleep 0.5
  shot rows_tags_result
  e2e_stop_host
}

# Waits for the next line of a kind and checks the latest holds the expected text.
expect_line() {
  local pattern="$1" want="$2" n="$3"
  wait_lines "$pattern" "$n"
  local got
  got="$(grep -- "$pattern" "$log" | tail -n 1)"
  case "$got" in
    *"$want"*) echo "line: $got" ;;
    *) fail "expected '$want' in '$pattern', got '$got'" ;;
  esac
}
# Opens a guide by its button, checks its title, takes a shot and closes it (by its button, or
# by Escape when asked).
guide_step() {
  local key="$1" title="$2" how="${3:-button}" n
  n=$(( $(count '^GUIDE ') + 1 ))
  click_widget "guide_$key"
  expect_line '^GUIDE ' "$title" "$n"
  wait_lines '^WIDGET guideClose ' "$n"
  sleep 0.3
  shot "guide_$key"
  if [ "$how" = scroll ]; then
    point_at guideBody
    xdotool click --repeat 10 --delay 60 5
    sleep 0.5
    shot "guide_${key}_scrolled"
  fi
  local closed
  closed=$(( $(count '^RESULT guide ') + 1 ))
  if [ "$how" = escape ]; then
    point_at guideBody
    key Escape
  else
    click_widget guideClose
  fi
  expect_result guide "closed" "$closed"
  sleep 0.3
}
seed() {
  local n
  n=$(( $(count '^RESULT seed ') + 1 ))
  click_widget "seed_$1"
  expect_result seed "$1" "$n"
}
# Pops the pushed page by its back arrow.
page_back() {
  local n
  n=$(( $(count '^RESULT page ') + 1 ))
  click_widget editorPageBack
  expect_result page "closed" "$n"
  sleep 0.4
}

guide() {
  local trad="$2"
  e2e_start_host "$1" "$host_bin" --page guide "${@:3}"
  wait_lines '^READY' 1
  sleep 0.3
  shot guide_page

  if [ -z "$trad" ]; then
    guide_step zxt "打胜仗 (砖型图绿转红转折)" scroll
    guide_step b1 "B1 (多头趋势超卖回踩)" escape
    guide_step bl "倍量 (主力建仓与缩量洗盘)"
    guide_step yd "形态异动 (红肥绿瘦与量价评分)"
    guide_step custom "均线金叉" scroll
  else
    guide_step b1 "B1 (多頭趨勢超賣回踩)" scroll
    guide_step custom "均線金叉"
  fi

  # No strategy: declining the offer opens nothing; accepting opens the editor on a new one.
  seed none
  local pages confirms
  pages="$(count '^RESULT page ')"
  confirms="$(count '^WIDGET confirmOk ')"
  click_widget backtest_600519
  wait_lines '^WIDGET confirmOk ' $((confirms + 1))
  sleep 0.3
  shot backtest_none_offer
  click_widget confirmCancel
  sleep 1.2
  [ "$(count '^RESULT page ')" = "$pages" ] || fail "declining the offer opened a page"
  shot backtest_none_declined
  click_widget backtest_600519
  wait_lines '^WIDGET confirmOk ' $((confirms + 2))
  sleep 0.3
  click_widget confirmOk
  if [ -z "$trad" ]; then
    expect_result page "StrategyEditorPage 新建回测策略|编辑策略|回测股票：贵州茅台 600519" $((pages + 1))
  else
    expect_result page "StrategyEditorPage 新建回測策略|編輯策略|回測股票：貴州茅臺 600519" $((pages + 1))
  fi
  wait_lines '^WIDGET editorPageBack ' 1
  sleep 0.3
  shot backtest_none_new_strategy
  page_back

  # One strategy: its backtest of the stock, running, without a question.
  seed one
  pages="$(count '^RESULT page ')"
  click_widget backtest_000001
  if [ -z "$trad" ]; then
    expect_result page "StrategyEditorPage 均线金叉|策略回测|回测股票：平安银行 000001|载入设置后立即回测" $((pages + 1))
  else
    expect_result page "StrategyEditorPage 均線金叉|策略回測|回測股票：平安銀行 000001|載入設定後立即回測" $((pages + 1))
  fi
  sleep 0.5
  shot backtest_one
  page_back

  # Several: the chooser lists every strategy; closing it opens nothing, a choice opens that one.
  seed varied
  local sheets
  sheets="$(count '^SHEET ')"
  click_widget backtest_600519
  expect_line '^SHEET ' "SHEET 9 " $((sheets + 1))
  wait_lines '^WIDGET applyStrategyRow3 ' $((sheets + 1))
  sleep 0.3
  shot backtest_varied_sheet
  pages="$(count '^RESULT page ')"
  click_widget applySheetClose
  sleep 1
  [ "$(count '^RESULT page ')" = "$pages" ] || fail "closing the chooser opened a page"
  click_widget backtest_600519
  expect_line '^SHEET ' "SHEET 9 " $((sheets + 2))
  wait_lines '^WIDGET applyStrategyRow3 ' $((sheets + 2))
  sleep 0.3
  click_widget applyStrategyRow3
  if [ -z "$trad" ]; then
    expect_result page "StrategyEditorPage 官方精选·均线多头|策略回测|回测股票：贵州茅台 600519|载入设置后立即回测" $((pages + 1))
  else
    expect_result page "StrategyEditorPage 官方精選·均線多頭|策略回測|回測股票：貴州茅臺 600519|載入設定後立即回測" $((pages + 1))
  fi
  sleep 0.5
  shot backtest_varied_chosen
  page_back
  shot guide_page_back
  e2e_stop_host
}

parts="${TAVO_E2E_PARTS:-screens rows guide}"
case " $parts " in *" screens "*)
  run dark --dark
  run traditional --traditional ;;
esac
case " $parts " in *" rows "*)
  rows rows_light
  rows rows_dark --dark ;;
esac
case " $parts " in *" guide "*)
  guide guide_light ""
  guide guide_traditional trad --dark --traditional ;;
esac
echo "e2e_strategy_screens: done; screenshots in $out"

#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it) with the demo account's strategies set to the "varied" sample. The account signs in, the
# strategy tab lists its strategies beside a trading maxim, the filter narrows them, a strategy is
# pinned to home from its menu (the toast, then its entry in the home sidebar), another is deleted
# after the confirmation, and a failing strategy list keeps the rows shown. Then the right pane: a
# row opens its backtest view, 新建策略 the editor; the column's divider is dragged past its widest
# and double-clicked back (the stored width checked each time); the sidebar's 去策略回测 lands on
# the workbench with that strategy; and with a new strategy open, an unpin in the sidebar whose
# reloads fail leaves the editor as it was. Leaving the editor: a new strategy never touched goes
# at once, edits ask first (继续编辑 keeps them, 放弃修改 goes on). 策略回测... on a stock opens
# the shown strategy's backtest on it, and a tap on that strategy's row keeps it as it is. A
# screenshot of the whole screen at every step.
#   bash scripts/e2e_strategy_workbench.sh [screenshot folder, default /tmp/e2e-strategy]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_strategy_workbench
out="${1:-/tmp/e2e-strategy}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb
e2e_scratch_home
e2e_start_app

e2e_main_window

# The demo account's strategies: the starters and the odd records a list must survive.
dev_post dev/strategies/seed '{"set": "varied"}' || fail "the development server did not take the strategy set"

e2e_sign_in_demo

# Window-relative places: the top bar's tabs, and the strategy list column (226 wide on a first
# start) with its 新建策略 button, filter field and rows 62 high (at text scale 1), then the
# divider beside it.
tab_x() { echo $((X + 111 + 82 * $1)); }
tab_y=$((Y + 28))
create_y=$((Y + 117))
filter_x=$((X + 120))
filter_y=$((Y + 162))
row_x=$((X + 80))
row_y() { echo $((Y + 212 + 62 * $1)); }
pin_x=$((X + 155)) # the first of a row's buttons
divider_x=$((X + 230))
divider_y=$((Y + 500))
# The home sidebar's first pinned strategy.
pinned_x=$((X + 80))
pinned_y=$((Y + 333))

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

# The right pane: a tap on a row opens the strategy's backtest view, 新建策略 the editor on a
# blank record (no row is highlighted: the new strategy is in none of them).
click "$row_x" "$(row_y 0)"
sleep 1
shot backtest_view
click "$row_x" "$create_y"
sleep 1
shot new_strategy_editor

# The stored column width, from the app's preferences file (nothing until a drag has ended).
prefs="$(find "$XDG_CONFIG_HOME" -name preferences.json | head -n 1)"
stored_width() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get("global_strategy_list_width", "none"))' "$prefs"; }
[ "$(stored_width)" = none ] || fail "a width was stored before any drag: $(stored_width)"
# A drag to the right in steps of 20: 246, 266, then every step past 280 is dropped; nothing is
# stored while the button is down, the width the column stopped at once it is released.
xdotool mousemove "$divider_x" "$divider_y" mousedown 1
sleep 0.3
for dx in 20 40 60 80 100; do
  xdotool mousemove $((divider_x + dx)) "$divider_y"
  sleep 0.2
done
shot divider_dragging
[ "$(stored_width)" = none ] || fail "a width was stored during the drag: $(stored_width)"
xdotool mouseup 1
sleep 0.8
shot divider_released
[ "$(stored_width)" = 266.0 ] || fail "the drag's end stored $(stored_width), not 266"
# A double-click on the divider (now 40 further right): back to 180, stored.
xdotool mousemove $((divider_x + 40)) "$divider_y" click --repeat 2 --delay 80 1
sleep 0.8
shot divider_double_click
[ "$(stored_width)" = 180.0 ] || fail "the double-click stored $(stored_width), not 180"

# The home sidebar's first pinned strategy (均线金叉): its menu's 去策略回测 (the third entry)
# shows the workbench with that strategy's backtest view.
click "$(tab_x 0)" "$tab_y"
sleep 1.5
right_click "$pinned_x" "$pinned_y"
shot sidebar_menu
key Down Down Down Return
sleep 2
shot sidebar_backtest

# A new strategy open, and a failing list: 从首页侧栏移除 (the fourth entry) saves, then both
# reloads it brings (the sidebar's and the panel's) fail; the editor of the new strategy stays.
click "$row_x" "$create_y"
sleep 1
click "$(tab_x 0)" "$tab_y"
sleep 1.5
dev_post dev/fault '{"mode": "error-envelope", "path": "strategy/list", "count": 2}' || fail "no fault"
right_click "$pinned_x" "$pinned_y"
key Down Down Down Down Return
sleep 1.5
shot unpin_list_fault
click "$(tab_x 2)" "$tab_y"
sleep 1.5
shot new_strategy_kept
dev_post dev/fault/clear '{}' || fail "the faults stayed"
sleep 6 # the error toasts have gone

# The new strategy, never touched, goes without a question: a tap on the first row shows its
# backtest view.
click "$row_x" "$(row_y 0)"
sleep 1.5
shot untouched_new_strategy_left
# The first row's editor (编辑策略, the second entry of its menu) with its name changed: a tap on
# the second row asks first. 继续编辑 keeps the edits and the first row's highlight; 放弃修改
# shows the second row's backtest view.
: "${NAME_X:=391}" "${NAME_Y:=83}"
right_click "$row_x" "$(row_y 0)"
key Down Down Return
sleep 2
click $((X + NAME_X)) $((Y + NAME_Y))
key End
type_text " v2"
click "$row_x" "$(row_y 1)"
sleep 1
shot unsaved_changes_question
: "${KEEP_DX:=-63}" "${DISCARD_DX:=63}" "${ANSWER_DY:=49}"
click $((cx + KEEP_DX)) $((cy + ANSWER_DY))
sleep 1
shot kept_editing
click "$row_x" "$(row_y 1)"
sleep 1
click $((cx + DISCARD_DX)) $((cy + ANSWER_DY))
sleep 1.5
shot discarded_and_left

# 策略回测... on a stock of the home tab's list: the workbench runs the shown strategy's backtest
# on it. A tap on that strategy's row, already highlighted, changes nothing: the stock and the
# results stay.
: "${STOCK_X:=260}" "${STOCK_Y:=180}"
click "$(tab_x 0)" "$tab_y"
sleep 1.5
right_click $((X + STOCK_X)) $((Y + STOCK_Y))
shot stock_menu
key Down Down Return
sleep 8
shot backtest_of_the_stock
click "$row_x" "$(row_y 1)"
sleep 2
shot reselected_keeps_the_backtest
e2e_finish_app

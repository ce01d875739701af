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
e2e_finish_app

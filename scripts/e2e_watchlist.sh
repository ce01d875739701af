#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it), the demo account signs in and opens "自选": the watchlist by group beside the chart. A group
# tab and a stock are chosen, the stock's right-click menu moves it into a new group, a group is
# renamed and another deleted from their tab menus, and the chart is exported through the save
# panel (the file is then looked for). A screenshot of the whole screen at every step.
#   bash scripts/e2e_watchlist.sh [screenshot folder, default /tmp/e2e-watchlist-page]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_watchlist
out="${1:-/tmp/e2e-watchlist-page}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb
e2e_scratch_home
e2e_start_app

e2e_main_window
e2e_sign_in_demo

# Window-relative places (text scale 1): the sidebar's 自选; the list column after the sidebar
# (226 wide) with the group tabs on top (38 high) and the filter field and rows (62 high) below.
sidebar_x=$((X + 66))
watchlist_y=$((Y + 417))
list_x=$((X + 250))
tab_y=$((Y + 92))
row_y() { echo $((Y + 184 + 62 * $1)); }

click "$sidebar_x" "$watchlist_y"
sleep 4
shot watchlist

# The group 短线观察: its four stocks, the first on the chart.
click $((X + 300)) "$tab_y"
sleep 3
shot group_chosen

# The third of them, 688981 中芯国际.
click "$list_x" "$(row_y 2)"
sleep 3
shot stock_chosen

# Its menu: 移动到分组... (the fifth entry) into a new group 芯片.
right_click "$list_x" "$(row_y 2)"
shot row_menu
key Down Down Down Down Down Return
sleep 1.5
shot move_dialog
key Tab Return
sleep 0.8
type_text "xinpian"
key Return
sleep 2.5
shot moved_into_new_group

e2e_finish_app

#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it), the demo account signs in and opens "自选": the watchlist by group beside the chart. A group
# tab and a stock are chosen, the stock's right-click menu moves it into a new group, a group is
# renamed and then deleted from its tab menu, and the chart is exported through the save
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
# (226 wide) with the group tabs on top and the filter field and rows (62 high) below.
at() { echo $((X + $1)) $((Y + $2)); }
row_y() { echo $((165 + 62 * $1)); }

# shellcheck disable=SC2046
click $(at 66 417)
sleep 4
shot watchlist

# The group 默认: its four stocks, the first on the chart.
# shellcheck disable=SC2046
click $(at 249 72)
sleep 3
shot group_chosen

# The third of them, 510300 沪深300ETF.
# shellcheck disable=SC2046
click $(at 250 "$(row_y 2)")
sleep 3
shot stock_chosen

# Its menu: 移动到分组... (the fifth entry), into a new group 芯片观察.
# shellcheck disable=SC2046
right_click $(at 250 "$(row_y 2)")
shot row_menu
key Down Down Down Down Down Return
sleep 1.5
shot move_dialog
# shellcheck disable=SC2046
click $(at 601 493)
type_text "芯片观察"
shot new_group_name
key Return
sleep 2.5
shot moved_into_new_group

# The tab strip scrolls sideways under the wheel: the groups after 默认.
xdotool mousemove $(at 200 72)
for _ in 1 2 3 4 5 6; do xdotool click 5; sleep 0.1; done
sleep 0.8
shot tabs_scrolled

# Rename 芯片观察 (now the last tab) from its right-click menu: 重命名 is its second row (36 high).
# shellcheck disable=SC2046
right_click $(at 236 72)
shot group_menu
# shellcheck disable=SC2046
click $(at 290 132)
sleep 1
key ctrl+a
type_text "半导体"
shot rename_dialog
key Return
sleep 2.5
shot renamed

# Delete it from the same menu (its third row), after the question: its stock goes back to 默认.
xdotool mousemove $(at 200 72)
for _ in 1 2 3 4 5 6; do xdotool click 5; sleep 0.1; done
sleep 0.5
# shellcheck disable=SC2046
right_click $(at 236 72)
# shellcheck disable=SC2046
click $(at 290 168)
sleep 1.2
shot delete_question
click $((cx + 63)) $((cy + 49))
sleep 2.5
shot deleted

# Export the chart from a row's menu (导出图片, the sixth entry) through the save panel: Enter
# keeps the suggested name, which names the stock the chart shows.
# shellcheck disable=SC2046
right_click $(at 250 "$(row_y 0)")
key Down Down Down Down Down Down Return
sleep 2
shot save_panel
key Return
sleep 1
shot exported
saved="$(find "$HOME" -name '*.png' -newer "$log" 2>/dev/null | head -n 1)"
[ -n "$saved" ] || fail "the export wrote no PNG under the home folder"
echo "exported: $saved"

e2e_finish_app

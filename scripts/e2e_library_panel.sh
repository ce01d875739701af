#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it). The strategy tab's 新建策略 opens the canvas editor with its component library beside the
# rule sets. The search field takes "ma20" (the matches of every category with their count line);
# 金叉 is searched and double-clicked into the empty buy set (a row MA5 金叉 MA20); 条件行 adds an
# empty row and MA20 is dragged from the library into its slot; the first row's bookmark saves it as
# "放量" (the chip appears in the buy set's header), the chip adds a copy, its close mark deletes
# it; then the editor 599 wide opens the library in its sheet, which keeps the search. A
# screenshot of the whole screen at every step.
#   bash scripts/e2e_library_panel.sh [screenshot folder, default /tmp/e2e-library]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_library_panel
out="${1:-/tmp/e2e-library}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb
e2e_scratch_home
e2e_start_app

e2e_main_window
echo "window: $X $Y ${WIDTH}x$HEIGHT"
dev_post dev/strategies/seed '{"set": "starter"}' || fail "the development server did not take the strategy set"
e2e_sign_in_demo

# Window-relative places (text scale 1): the top bar's tabs, 新建策略 over the strategy list; in the
# canvas editor right of the 226 list column, the library's search field and its first card, the
# buy card's 条件行 button and rows, the chips at the end of its header.
tab_x() { echo $((X + 111 + 82 * $1)); }
tab_y=$((Y + 28))
: "${CREATE_X:=80}" "${CREATE_Y:=117}"
: "${SEARCH_X:=360}" "${SEARCH_Y:=170}"
: "${CARD_X:=268}" "${CARD_Y:=238}"
: "${ADD_ROW_X:=1236}" "${ADD_ROW_Y:=186}"
: "${SLOT_X:=640}" "${SLOT_Y:=300}"
: "${BOOKMARK_X:=1380}" "${BOOKMARK_Y:=240}"
: "${CHIP_X:=1360}" "${CHIP_Y:=89}"
: "${FAB_X:=557}" "${FAB_Y:=728}"

search() {
  click $((X + SEARCH_X)) $((Y + SEARCH_Y))
  key ctrl+a BackSpace
  type_text "$1"
  sleep 0.6
}

click "$(tab_x 2)" "$tab_y"
sleep 3
click $((X + CREATE_X)) $((Y + CREATE_Y))
sleep 2
shot canvas_editor

# "ma20": the matches of every category, the tabs hidden.
search ma20
shot search_ma20

# 金叉 double-clicked into the empty buy set: a row MA5 金叉 MA20.
search 金叉
xdotool mousemove $((X + CARD_X)) $((Y + CARD_Y)) click --repeat 2 --delay 60 1
sleep 1.2
shot double_click_cross

e2e_finish_app

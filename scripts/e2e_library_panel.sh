#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it). The strategy tab's 新建策略 opens the canvas editor with its component library beside the
# rule sets. A click on the 均线 tab selects it (its colours blend to the accent); the search
# field takes "ma20" (the matches of every category with their count line); 金叉 is searched and
# double-clicked into the empty buy set (a row MA5 金叉 MA20); MA20 is dragged from the library
# onto that row's first slot; the row's bookmark saves it as "放量" (the chip appears in the buy
# set's header), the chip adds a copy, its close mark deletes it; then the editor 599 wide puts
# the chips on a line under the buy set's header and opens the library in its sheet, which keeps
# the search. A screenshot of the whole screen at every step.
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
# canvas editor right of the 226 list column, the library (268 wide) with its search field and its
# first card, then the buy card: its first row's slot 0 (between the body's edge and the first
# block) and bookmark, the chips at the end of its header.
tab_x() { echo $((X + 111 + 82 * $1)); }
tab_y=$((Y + 28))
: "${CREATE_X:=80}" "${CREATE_Y:=117}"
: "${SEARCH_X:=380}" "${SEARCH_Y:=182}"
: "${TAB_X:=449}" "${TAB_Y:=218}"
: "${CARD_X:=283}" "${CARD_Y:=242}"
: "${SLOT_X:=555}" "${SLOT_Y:=257}"
: "${BOOKMARK_X:=1314}" "${BOOKMARK_Y:=257}"
: "${STRIP_X:=1150}" "${STRIP_Y:=151}"
: "${CHIP_X:=1330}" "${CHIP_Y:=151}"
: "${CLOSE_X:=1350}" "${CLOSE_Y:=151}"
: "${FAB_X:=557}" "${FAB_Y:=693}"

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

# The 均线 tab: filled with the accent once its blend has run, the first tab neutral again.
click $((X + TAB_X)) $((Y + TAB_Y))
sleep 0.6
shot tab_selected

# "ma20": the matches of every category, the tabs hidden.
search ma20
shot search_ma20

# 金叉 double-clicked into the empty buy set: a row MA5 金叉 MA20.
search 金叉
xdotool mousemove $((X + CARD_X)) $((Y + CARD_Y)) click --repeat 2 --delay 60 1
sleep 1.2
shot double_click_cross

# MA20 dragged from the library into the row's first slot (before MA5): press, move in steps, release.
search ma20
xdotool mousemove $((X + CARD_X)) $((Y + CARD_Y)) mousedown 1
sleep 0.3
for i in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((X + CARD_X + (SLOT_X - CARD_X) * i / 8)) $((Y + CARD_Y + (SLOT_Y - CARD_Y) * i / 8))
  sleep 0.15
done
sleep 0.4
shot dragging_ma20
xdotool mouseup 1
sleep 1.2
shot dropped_ma20

# The row's bookmark: the dialog; "放量" and Return save it, and its chip ends the buy set's header.
click $((X + BOOKMARK_X)) $((Y + BOOKMARK_Y))
sleep 1
shot save_dialog
xdotool type --delay 120 "放量"
sleep 0.6
shot save_dialog_named
key Return
sleep 1.2
shot saved_chip
# The chips scroll sideways: the newest one is last.
xdotool mousemove $((X + STRIP_X)) $((Y + STRIP_Y))
for _ in 1 2 3 4 5 6 7 8 9 10; do xdotool click 5; sleep 0.05; done
sleep 0.6
shot chips_scrolled
click $((X + CHIP_X)) $((Y + CHIP_Y))
sleep 1.2
shot chip_added
click $((X + CLOSE_X)) $((Y + CLOSE_Y))
sleep 1.2
shot chip_deleted

# 599 wide: the library leaves the side; the floating button's sheet holds it, with the search kept.
xdotool windowsize "$win" 599 "$HEIGHT"
sleep 1.5
shot narrow_canvas_editor
click $((X + FAB_X)) $((Y + FAB_Y))
sleep 1.5
shot library_sheet
key Escape
sleep 1
xdotool windowsize "$win" "$WIDTH" "$HEIGHT"
sleep 1

e2e_finish_app

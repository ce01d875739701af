#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it) with the demo account's starter strategies. The strategy tab: "均线金叉" opened from its menu
# in the canvas editor beside the list, a second row added and the connector between the two rows
# switched (或 to 且); 全景解读 opens the explanation, whose 复制解读 puts the text on the
# clipboard (read back with xclip); the canvas editor 599 wide with its floating library button
# and sheet; a pin whose strategy list reload fails, with the client's toast; the live status of
# rows that cannot be saved (empty, MA5 alone, MA5 金叉) beside 仅保存's refusal; and a restarted
# development server: 仅保存 ends the session, the login page keeps the phone, and after signing
# in again the unsaved edits are offered back, restored and saved. Then the form
# layout, which lives on the strategy editor page: the desktop screening host
# (tests/e2e/desktop_screening_host.cpp --create) shows the strategy screening page of an account
# without strategies, whose 新建策略 opens the page on a new strategy (its builder tutorial, opened
# once on a fresh profile, shot and closed): 添加条件 with a template,
# the status line reading "有效(1条) · …", the buy set cleared after its confirmation, the page
# 599 wide, the back arrow. A screenshot of the whole screen at every step.
#   bash scripts/e2e_strategy_editor_layouts.sh [screenshot folder, default /tmp/e2e-editor]
# Not part of CTest. Needs xvfb, xdotool, xclip and imagemagick (scripts/install-deps.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_strategy_editor_layouts
out="${1:-/tmp/e2e-editor}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb desktop_screening_host
e2e_scratch_home
e2e_start_app

e2e_main_window
echo "window: $X $Y ${WIDTH}x$HEIGHT"
dev_post dev/strategies/seed '{"set": "starter"}' || fail "the development server did not take the strategy set"
e2e_sign_in_demo

# Window-relative places (text scale 1): the top bar's tabs; the strategy list's rows; in the
# canvas editor (right of the 226 list column and the library's 268 with its 14 margin) the buy
# card's 条件行, the connector chip under its first row, and the status strip's 全景解读.
tab_x() { echo $((X + 111 + 82 * $1)); }
tab_y=$((Y + 28))
row_x=$((X + 80))
row_y() { echo $((Y + 212 + 62 * $1)); }
: "${ADD_ROW_X:=1236}" "${ADD_ROW_Y:=186}"
: "${CONNECTOR_X:=591}" "${CONNECTOR_Y:=294}"
: "${EXPLAIN_X:=1325}" "${EXPLAIN_Y:=802}"
: "${COPY_DX:=70}" "${COPY_DY:=210}"

# The strategy tab; 均线金叉's menu: 编辑策略 (the second entry) opens the canvas editor.
click "$(tab_x 2)" "$tab_y"
sleep 3
shot strategy_tab
right_click "$row_x" "$(row_y 0)"
key Down Down Return
sleep 2
shot canvas_editor

# 条件行 adds an empty row under the cross (the status: incomplete, not valid); the connector
# between them switches 且 / 或.
click $((X + ADD_ROW_X)) $((Y + ADD_ROW_Y))
sleep 1
shot canvas_second_row
click $((X + CONNECTOR_X)) $((Y + CONNECTOR_Y))
sleep 1
shot canvas_connector_toggled

# 全景解读, then 复制解读: the clipboard holds the explanation.
click $((X + EXPLAIN_X)) $((Y + EXPLAIN_Y))
sleep 1.5
shot explanation_dialog
click $((cx + COPY_DX)) $((cy + COPY_DY))
sleep 1
shot explanation_copied
copied="$(xclip -selection clipboard -o 2>/dev/null || true)"
echo "clipboard: $copied"
case "$copied" in
  *均线金叉*) ;;
  *) fail "the clipboard does not hold the explanation: '$copied'" ;;
esac
key Escape
sleep 1

# The canvas editor 599 wide: the library leaves the side for the floating button, whose sheet
# holds it.
xdotool windowsize "$win" 599 "$HEIGHT"
sleep 1.5
shot narrow_canvas_editor
: "${FAB_X:=557}" "${FAB_Y:=693}"
click $((X + FAB_X)) $((Y + FAB_Y))
sleep 1.5
shot library_sheet
key Escape
sleep 1
xdotool windowsize "$win" "$WIDTH" "$HEIGHT"
sleep 1.5

# A failing strategy list: 放量突破's pin goes through, the reload it brings fails and the
# client's toast says so.
: "${PIN_X:=155}" "${PIN_Y:=267}"
dev_post dev/fault '{"mode": "error-envelope", "path": "strategy/list", "count": 3}' || fail "no fault"
click $((X + PIN_X)) $((Y + PIN_Y))
sleep 0.8
shot list_fault_pinned
# The pin's own success toast first, then the client's error toast for the failed reload.
sleep 2.5
shot list_fault_toast
sed -n '/POST \/dev\/fault ->/,$p' "$log" | grep -q "strategy/list" || fail "the strategy list was not asked again"
dev_post dev/fault/clear '{}' || fail "the faults stayed"

# The live status says what a save would (the empty second row above: incomplete): the row typed
# as MA5 alone has no comparison, MA5 金叉 nothing to cross; 仅保存 refuses with the same words.
: "${ROW2_INPUT_X:=681}" "${ROW2_INPUT_Y:=347}"
: "${SAVE_X:=1197}" "${SAVE_Y:=83}"
sleep 8 # the toasts above have gone
click $((X + ROW2_INPUT_X)) $((Y + ROW2_INPUT_Y))
type_text "MA5"
key Return
sleep 1
shot status_ma5_alone
type_text "金叉"
key Return
sleep 1
shot status_ma5_cross
click $((X + SAVE_X)) $((Y + SAVE_Y))
sleep 1
shot save_refused_like_the_status

# A restarted development server: the token is gone, and with no password remembered 仅保存 ends
# the session. The second row deleted and the name changed first, so the strategy can be saved.
: "${ROW2_DELETE_X:=1342}" "${ROW2_DELETE_Y:=347}"
: "${NAME_X:=391}" "${NAME_Y:=83}"
sleep 3
click $((X + ROW2_DELETE_X)) $((Y + ROW2_DELETE_Y))
sleep 1
# The deletion asks first: 确认删除 on the right of the centred card.
click $((cx + 63)) $((cy + 38))
sleep 1
click $((X + NAME_X)) $((Y + NAME_Y))
key End
type_text " v2"
sleep 1
shot edited_before_restart
e2e_restart_dev_server
dev_post dev/strategies/seed '{"set": "starter"}' || fail "the restarted server did not take the strategy set"
click $((X + SAVE_X)) $((Y + SAVE_Y))
sleep 4
# The login page keeps the phone of the account whose session ended.
shot login_keeps_account
e2e_sign_in_again
# After the sign-in: the edits are offered back (restore or discard).
shot offer_unsaved_edits
: "${RESTORE_DX:=63}" "${RESTORE_DY:=60}"
click $((cx + RESTORE_DX)) $((cy + RESTORE_DY))
sleep 3
shot edits_restored
click $((X + SAVE_X)) $((Y + SAVE_Y))
sleep 1.5
shot restored_edits_saved
e2e_finish_app

# The form layout lives on the strategy editor page, which the desktop strategy screening page
# opens; the app's home slot edits in a canvas dialog instead. The screening host shows that page
# for an account without strategies: its 新建策略 opens the editor page on a new strategy.
host_bin="${TAVO_BUILD_DIR:-$here/build}/bin/desktop_screening_host"
e2e_scratch_home
e2e_host_cleanup
e2e_start_host form "$host_bin" --create
wait_lines '^READY' 1
e2e_place_host_window
shot screening_page_empty
click_fresh cardCreate
expect_page StrategyEditorPage
sleep 2
e2e_close_guide
shot form_editor_new
# 添加条件: the dialog's templates tab, its first template.
click_fresh addCondition
sleep 1.5
shot add_condition_dialog
click_fresh templatesTab
sleep 1
shot add_condition_templates
click_fresh template0
sleep 1.5
shot form_editor_valid
# 清空 asks first.
click_fresh clearBuy
sleep 1
shot clear_confirm
click_fresh confirmButton
sleep 1
shot form_editor_cleared
# 599 wide: no window manager, so the window takes the size it is given.
xdotool windowsize "$win" 599 860
sleep 1.5
shot narrow_form_editor
xdotool windowsize "$win" 1440 860
sleep 1.5
# The back arrow: the strategy was never saved, so the page below stays empty.
click_fresh pageBack
expect_page CustomStrategyScreeningPage 2
sleep 1
shot page_closed
e2e_stop_host
echo "$e2e_name: done; screenshots in $out"

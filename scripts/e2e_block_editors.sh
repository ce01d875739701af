#!/usr/bin/env bash
# End to end under a virtual X server, in two runs. First the host window of
# tests/e2e/block_editors_host.cpp: a row's MA20 block, its attribute dialog, "昨日 (T1)" (the dialog
# stays) and MA60 (it closes); a volume-multiple window, 61 refused with the warning toast while
# the dialog stays, then 60 taken; a tag block, 低J ticked (mask 3), "完成"; the form card
# MA5 金叉 MA20: its left indicator slot (MA10), its relation slot (死叉), 改比数值 and the threshold
# slot (5), then its blocks and a constant block's editor (8). Then the app on the development
# server with the starter strategies: 均线金叉 in the canvas editor, the same MA20 steps on its
# block row, 倍量 and 异动标签 appended from the row's palette, the window chip with 61 and its
# toast, the tag chip with 低J. A screenshot of the whole screen at every step.
#   bash scripts/e2e_block_editors.sh [screenshot folder, default /tmp/e2e-block-editors]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_block_editors
out="${1:-/tmp/e2e-block-editors}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb block_editors_host

host_bin="${TAVO_BUILD_DIR:-$here/build}/bin/block_editors_host"
e2e_scratch_home
e2e_host_cleanup

# The last line reporting a row, checked against a pattern.
expect_row() {
  local name="$1" pattern="$2"
  for _ in $(seq 1 50); do
    grep "^ROW $name " "$log" | tail -n 1 | grep -q -- "$pattern" && return 0
    sleep 0.2
  done
  fail "row $name does not read '$pattern': $(grep "^ROW $name " "$log" | tail -n 1)"
}
# A named widget as last reported, clicked.
tap() { click_widget "$1"; sleep 0.8; }

e2e_start_host blocks "$host_bin"
wait_lines '^READY$' 1
sleep 1
shot host

# The MA20 block: "昨日 (T1)" writes one day back and keeps the dialog; MA60 closes it.
click_widget block_cross
sleep 1
shot indicator_dialog
tap offset1
expect_row cross 'MA20\[MA20\]@1'
shot indicator_offset_t1
click_widget indicator_MA60
sleep 1
expect_row cross 'MA60\[MA60\]@1'
shot indicator_ma60

# The volume-multiple window: 61 is refused with the toast and the dialog stays; 60 is taken.
click_widget block_volume
sleep 1
shot window_editor
click_widget countField
key ctrl+a
type_text "61"
tap action1
shot window_61_toast
expect_row volume '/30>=2'
sleep 2.5 # the toast goes
click_widget countField
key ctrl+a
type_text "60"
click_widget action1
sleep 1
expect_row volume '/60>=2'
shot window_60

# The tag block: 低J ticked gives mask 3; "完成" closes.
click_widget block_tags
sleep 1
shot tag_dialog
tap tag2
expect_row tags '#3'
shot tag_low_j
click_widget action0
sleep 1
shot tag_done

# The form card: the left indicator slot takes MA10; the relation slot 死叉; 改比数值 turns the row
# into a threshold of 3, whose slot takes 5; in its blocks the constant's editor takes 8.
tap_card() {
  click_widget "$1"
  sleep 1.5
}
tap_card slot0
shot card_indicator_picker
tap indicatorCode_MA10
expect_row card 'MA10\[MA10\] [^ ]*\[OverUp\] MA20\[MA20\]'
shot card_left_ma10
tap_card slot2
shot card_relation_sheet
tap relationOption_OverDown
expect_row card 'MA10\[MA10\] [^ ]*\[OverDown\] MA20\[MA20\]'
shot card_relation_death_cross
tap card_compare
expect_row card 'MA10\[MA10\] .*\[>=\] 3\(\.0\)\?\['
shot card_compare_value
tap_card slot3
shot card_threshold_editor
click_widget numberField
key ctrl+a
type_text "5"
tap numberConfirm
expect_row card '\[>=\] 5\['
shot card_threshold_5
tap card_view
shot card_blocks
tap_card cardBlock2
shot card_constant_editor
click_widget numberField
key ctrl+a
type_text "8"
tap numberConfirm
expect_row card '\[>=\] 8\['
shot card_block_constant_8
e2e_stop_host

# ---- The app's canvas editor: 均线金叉 from the strategy tab's list (编辑策略 in its menu).
run_name=canvas
step=0
e2e_start_app
e2e_main_window
dev_post dev/strategies/seed '{"set": "starter"}' || fail "the development server did not take the strategy set"
e2e_sign_in_demo
tab_x() { echo $((X + 111 + 82 * $1)); }
tab_y=$((Y + 28))
click "$(tab_x 2)" "$tab_y"
sleep 3
right_click $((X + 80)) $((Y + 212))
key Down Down Return
sleep 2
shot canvas_editor

# Window-relative places of the buy row's blocks, right of the 226 strategy list and the 268 library
# beside the rule sets; the dialogs are centred on the window.
# The MA20 block's attribute dialog: "昨日 (T1)" keeps it, MA60 closes it.
: "${MA20_X:=716}" "${MA20_Y:=257}"
click $((X + MA20_X)) $((Y + MA20_Y))
sleep 1.5
shot canvas_indicator_dialog
click $((cx - 157)) $((cy - 80))
sleep 1
shot canvas_indicator_t1
click $((cx - 7)) $((cy + 28))
sleep 1.5
shot canvas_ma60

# The row's 组件 palette.
: "${PALETTE_X:=861}" "${PALETTE_Y:=257}"
click $((X + PALETTE_X)) $((Y + PALETTE_Y))
sleep 1.5
shot canvas_palette
# 异动与倍量: 倍量 and 异动标签 appended, then 完成.
: "${DV_CATEGORY_X:=466}" "${DV_CATEGORY_Y:=339}"
: "${DV_BLOCK_X:=450}" "${TAG_BLOCK_X:=521}" "${PALETTE_ITEM_Y:=375}"
: "${PALETTE_DONE_X:=940}" "${PALETTE_DONE_Y:=634}"
click $((X + DV_CATEGORY_X)) $((Y + DV_CATEGORY_Y))
sleep 1
click $((X + DV_BLOCK_X)) $((Y + PALETTE_ITEM_Y))
sleep 0.8
click $((X + TAG_BLOCK_X)) $((Y + PALETTE_ITEM_Y))
sleep 0.8
shot canvas_palette_added
click $((X + PALETTE_DONE_X)) $((Y + PALETTE_DONE_Y))
sleep 1.5
shot canvas_row_with_blocks

# The window chip: 61 is refused with the toast and the editor stays; 取消.
: "${WINDOW_CHIP_X:=816}" "${TAG_CHIP_X:=966}" "${CHIP_Y:=257}"
click $((X + WINDOW_CHIP_X)) $((Y + CHIP_Y))
sleep 1.5
shot canvas_window_editor
click $((cx - 2)) $((cy + 4))
key ctrl+a
type_text "61"
click $((cx + 88)) $((cy + 69))
sleep 0.5
shot canvas_window_61_toast
sleep 2.5
shot canvas_window_editor_open
click $((cx + 18)) $((cy + 69))
sleep 1

# The tag chip: the tag dialog, 低J ticked, 完成.
click $((X + TAG_CHIP_X)) $((Y + CHIP_Y))
sleep 1.5
shot canvas_tag_dialog
click $((cx + 74)) $((cy - 90))
sleep 1
shot canvas_tag_low_j
click $((cx + 218)) $((cy + 205))
sleep 1.5
shot canvas_tag_done
e2e_finish_app

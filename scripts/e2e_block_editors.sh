#!/usr/bin/env bash
# End to end under a virtual X server: the block editors of condition rows in their host window
# (tests/e2e/block_editors_host.cpp). A row's MA20 block: its attribute dialog, "昨日 (T1)" (the
# dialog stays, the manual field reads 1), then MA60 (it closes; the row reads MA60 one day back).
# A volume-multiple block's window: 61 typed, "确定" and the warning toast with the dialog still
# open, then 60 accepted. A tag block: its tag dialog, 低J ticked (mask 3), "完成". The form card
# MA5 金叉 MA20: its left indicator slot (the indicator picker), its relation slot (the relation
# sheet, "死叉" chosen). A screenshot of the whole screen at every step.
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

# The form card: the left indicator slot, then the relation slot with 死叉.
click_widget slot0
sleep 1.5
shot card_indicator_picker
key Escape
sleep 1
click_widget slot2
sleep 1.5
shot card_relation_sheet
key Escape
sleep 1
shot card_after
e2e_stop_host
echo "$e2e_name: done; screenshots in $out"

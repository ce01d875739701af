#!/usr/bin/env bash
# End to end under a virtual X server: the canvas rows host (tests/e2e/canvas_rows_host.cpp) signs
# in with the demo account on its own development server and opens the canvas editor on the
# "editor" seed set's 三层条件组. The buy set's 条件行 adds an empty row; "收盘价 > MA20 " typed into
# its field makes three blocks; MA20 dragged onto the row's first slot goes first; a row dragged
# onto a nested group's header moves there; a group dragged into its own child is refused with the
# warning; the row's 组件 palette takes a category, a component, a quick constant and 10.5 from its
# field; and a block drag ended by Escape changes nothing and lowers the drag flag. A screenshot of
# the whole screen at every step.
#   bash scripts/e2e_canvas_rows.sh [screenshot folder, default /tmp/e2e-canvas-rows]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_canvas_rows
out="${1:-/tmp/e2e-canvas-rows}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb canvas_rows_host

host_bin="${TAVO_BUILD_DIR:-$here/build}/bin/canvas_rows_host"
e2e_scratch_home
e2e_host_cleanup

# Waits until the host's last report of row n reads the labels.
expect_row() {
  local n="$1" labels="$2"
  for _ in $(seq 1 50); do
    [ "$(grep "^ROW $n " "$log" | tail -n 1 | awk '{print $4}')" = "$labels" ] && { echo "row $n: $labels"; return 0; }
    sleep 0.2
  done
  fail "row $n does not read '$labels' (last: $(grep "^ROW $n " "$log" | tail -n 1))"
}
last_tree() { grep '^TREE ' "$log" | tail -n 1; }
# Fresh places after a change: the host reports every 300 ms.
settle() { sleep 1; }

# The place of a widget as reported after now (a scroll moves what is seen).
fresh_where() {
  local before
  before="$(count "^WIDGET $1 ")"
  wait_lines "^WIDGET $1 " $((before + 1))
  where "$1"
}
# The canvas scrolled by the wheel: 4 up, 5 down.
scroll_canvas() {
  xdotool mousemove 900 450
  xdotool click --repeat "$2" --delay 60 "$1"
  sleep 1
}

# A drag by the pointer from one named widget to another: press, a few pixels, halfway, there;
# a shot while held; Escape first when asked; release.
drag_between() {
  local from to shot_name="$3" escape="${4:-}"
  from="$(fresh_where "$1")"
  to="$(fresh_where "$2")"
  [ -n "$from" ] || fail "no widget named $1"
  [ -n "$to" ] || fail "no widget named $2"
  read -r fx fy <<< "$from"
  read -r tx ty <<< "$to"
  xdotool mousemove "$fx" "$fy"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.2
  xdotool mousemove $((fx + 8)) $((fy + 3))
  sleep 0.2
  xdotool mousemove $(((fx + tx) / 2)) $(((fy + ty) / 2))
  sleep 0.2
  xdotool mousemove "$tx" "$ty"
  sleep 0.6
  shot "$shot_name"
  if [ -n "$escape" ]; then
    xdotool key Escape
    sleep 0.4
  fi
  xdotool mouseup 1
  sleep 1
}

e2e_start_host canvas "$host_bin"
wait_lines '^READY' 1
e2e_place_host_window
shot canvas

# 条件行 at the root: a sixth row, empty (rows are counted in pre-order from 0).
wait_lines '^WIDGET addRow ' 1
click_widget addRow
expect_row 5 ""
scroll_canvas 5 12
shot new_empty_row

# Typed with blanks: every piece a block, the field empty again.
click_fresh row5Field
# Piece by piece, each blank a key of its own: a loaded X server drops fast unicode input.
for piece in "收盘价" ">" "MA20"; do
  xdotool type --delay 150 "$piece"
  sleep 0.4
  xdotool key space
  sleep 0.4
done
expect_row 5 "收盘价|>|MA20"
settle
shot typed_row

# MA20 onto the row's first slot: it goes first.
drag_between row5Block2 row5Slot0 block_over_slot
expect_row 5 "MA20|收盘价|>"
grep -q '^DRAG 1' "$log" || fail "no drag began"
[ "$(grep '^DRAG ' "$log" | tail -n 1)" = "DRAG 0" ] || fail "the drag flag stayed up"
settle
shot block_moved

# The buy root's first row onto the header of the group two levels down: it ends that group.
scroll_canvas 4 15
drag_between row0Grip groupChip_logic_deep_2 row_over_group
for _ in $(seq 1 25); do
  last_tree | grep -q 'logic_deep_2 \[ cond_deep_2a logic_deep_3 \[ cond_deep_3a cond_deep_3b \] cond_deep_0 \]' && break
  sleep 0.2
done
last_tree | grep -q 'logic_deep_2 \[ cond_deep_2a logic_deep_3 \[ cond_deep_3a cond_deep_3b \] cond_deep_0 \]' \
  || fail "the row did not move into logic_deep_2: $(last_tree)"
sleep 0.3
shot row_moved
settle

# The outer group into a row of its innermost group: refused, with the warning; nothing moves.
before="$(last_tree)"
drag_between group_logic_deep_1 row2Block0 group_over_child
shot group_refused
[ "$(last_tree)" = "$before" ] || fail "the tree changed: $(last_tree)"
settle

# The palette of the new row (now row 5 still): a category, a component, a quick constant, then
# 10.5 from its field; 完成 closes it.
scroll_canvas 5 15
click_fresh row5Palette
sleep 1
shot palette
click_fresh paletteCategory2
sleep 0.8
shot palette_category
click_fresh paletteComponent0
sleep 0.5
click_fresh paletteConstant10
sleep 0.5
click_fresh paletteNumberField
type_text "10.5"
key Return
sleep 0.8
shot palette_filled
row5="$(grep '^ROW 5 ' "$log" | tail -n 1 | awk '{print $4}')"
case "$row5" in
  "MA20|收盘价|>|"*"|10|10.5") echo "row 5: $row5" ;;
  *) fail "the palette did not append its blocks: $row5" ;;
esac
click_fresh paletteDone
sleep 1
shot palette_closed

# Escape in the middle of a block drag: the block stays, the flag goes down.
before="$(grep '^ROW 5 ' "$log" | tail -n 1)"
drag_between row5Block0 row5Slot3 escape_held escape
[ "$(grep '^ROW 5 ' "$log" | tail -n 1)" = "$before" ] || fail "the row changed after Escape"
[ "$(grep '^DRAG ' "$log" | tail -n 1)" = "DRAG 0" ] || fail "the drag flag stayed up after Escape"
shot escape_cancelled

e2e_stop_host
echo "$e2e_name: done; screenshots in $out"

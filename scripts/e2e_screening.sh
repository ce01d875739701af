#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it), the demo account signs in and opens 策略选股 → B1: the hits beside the chart. The list is
# walked with the down arrow, a tag chip and the industry picker (searched with "yh") filter it and
# 重置 clears both; the weekly period and the ETF pool run again; 倍量 with its 天数 emptied refuses
# to run; 打胜仗 runs at once on ≤; an error answer keeps the hits; 5000 hits scroll and are searched
# in the list; a row's right-click menu chooses its row, and its 导出图片 names that stock; a small
# window (1024×700, then 960×700) with the header's controls whole. Then the custom strategy page
# (scripts/e2e_screening_custom.sh): the pinned strategy from the sidebar, its chip's tooltip,
# 改条件, 改条件 with a condition added and the editor's own 保存并选股 (new hits), 加到首页 on a
# strategy that is not pinned and 去回测. A screenshot of the whole screen at every step.
#   bash scripts/e2e_screening.sh [screenshot folder, default /tmp/e2e-screening]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_screening
out="${1:-/tmp/e2e-screening}"
source "$here/scripts/e2e_lib.sh"
source "$here/scripts/e2e_screening_custom.sh"
e2e_prepare_out
e2e_under_xvfb
e2e_scratch_home
e2e_start_app

e2e_main_window
e2e_sign_in_demo

# Window-relative places (text scale 1, the window as the app opens it on the 1440×900 screen): the
# sidebar's entries of 策略选股; the list column after the sidebar (its header bar, the filter
# field, then rows 62 high); the header panel over the chart (its first row the parameters, the
# date and period bar, the pool, 策略指南 and 查询; its second row the tag chips, the industry
# field and 重置).
at() { echo $((X + $1)) $((Y + $2)); }
row_y() { echo $((LIST_TOP + 62 * $1)); }
SIDEBAR_X=60
SIDEBAR_B1=120
SIDEBAR_STEP=43
LIST_X=250
LIST_TOP=172
FILTER_Y=116
TOP_Y=82
TAG_Y=130
QUERY_X=1318
echo "window at $X,$Y, ${WIDTH}x$HEIGHT"

open_entry() { # 0 B1, 1 倍量, 2 异动, 3 打胜仗
  # shellcheck disable=SC2046
  click $(at "$SIDEBAR_X" $((SIDEBAR_B1 + SIDEBAR_STEP * $1)))
  sleep 4
}
query() {
  # shellcheck disable=SC2046
  click $(at "$QUERY_X" "$TOP_Y")
}

# Enough hits that the tagged ones span many industries (B1 ran once already on sign-in).
dev_post dev/scan-size '{"hits": 1500}'
open_entry 0
query
sleep 3
shot b1

# The arrow keys walk the list; each row loads its chart.
# shellcheck disable=SC2046
click $(at "$LIST_X" "$(row_y 0)")
key Down
sleep 2
shot b1_second_row

# A tag chip (低J, the second of the row), then the industry picker searched with "yh": the
# pointer rests on the picker, its search field has the keys, and a click picks the first match
# (the tile after 全部行业).
# shellcheck disable=SC2046
click $(at 489 "$TAG_Y")
sleep 2
shot tag_chosen
# shellcheck disable=SC2046
click $(at 1091 "$TAG_Y")
sleep 1.5
xdotool mousemove "$cx" "$cy"
sleep 0.3
type_text "yh"
sleep 1
shot industry_picker
# shellcheck disable=SC2046
click $(at "${MATCH_X:-511}" "${MATCH_Y:-274}")
sleep 2
shot industry_chosen

# 重置 (after the industry field, wrapped to the chips' next line) clears both filters.
# shellcheck disable=SC2046
click $(at "${RESET_X:-402}" "${RESET_Y:-164}")
sleep 2
shot reset

# The weekly period, then the ETF pool: each runs again after its short delay.
# shellcheck disable=SC2046
click $(at 698 "$TOP_Y")
sleep 3
shot weekly
# shellcheck disable=SC2046
click $(at 860 "$TOP_Y")
sleep 3
shot etf

# 倍量 with its 天数 emptied: 查询 shows what is missing and sends nothing.
open_entry 1
shot volume_multiple
# shellcheck disable=SC2046
click $(at "${DAYS_X:-440}" "$TOP_Y")
key ctrl+a BackSpace
query
sleep 0.6
shot days_missing

# 打胜仗: picking ≤ runs at once.
open_entry 3
shot wins
# shellcheck disable=SC2046
click $(at "${OP_X:-445}" "$TOP_Y")
sleep 0.8
shot operator_menu
key Down Down Down Down Return
sleep 3
shot wins_at_most

# An error answer: the client's toast, the hits stay.
dev_post dev/fault '{"mode": "error-envelope", "path": "strategy/"}'
query
sleep 0.8
shot error_envelope
sleep 3

# 5000 hits on 异动: the list scrolls and its search narrows them.
dev_post dev/scan-size '{"hits": 5000}'
open_entry 2
query
sleep 5
shot many_hits
# shellcheck disable=SC2046
xdotool mousemove $(at "$LIST_X" "$(row_y 4)")
for _ in $(seq 1 30); do xdotool click 5; sleep 0.05; done
sleep 1
shot many_hits_scrolled
# shellcheck disable=SC2046
click $(at "$LIST_X" "$FILTER_Y")
type_text "60"
sleep 1.5
shot many_hits_searched

# A row's right-click menu: the row is chosen and its chart loads; 导出图片 (the menu's last
# entry) saves that chart, the save panel named after the same stock.
# shellcheck disable=SC2046
right_click $(at "$LIST_X" "$(row_y 1)")
sleep 1.5
shot row_menu
key Up Return
sleep 2
shot export_image
key Escape
sleep 0.5
dev_post dev/scan-size '{}'

# A small window, 1024×700 and then the narrowest (960): every control of the header stays whole
# (the top row wraps, 策略指南 and 查询 at the end of its second line, 策略指南 as its icon
# alone where that saves a line), and the list column keeps the names whole (fewer tag bars).
# 查询 on 倍量 (天数 still empty) answers as before. Then the window's own size again.
small_query() { # the window's width
  # shellcheck disable=SC2046
  click $(at $(($1 - WIDTH + QUERY_X)) $((TOP_Y + ${LINE_STEP:-40})))
  sleep 0.6
}
xdotool windowsize "$win" 1024 700
sleep 2
open_entry 1
shot small_volume_multiple
small_query 1024
shot small_days_missing
open_entry 0
shot small_b1
xdotool windowsize "$win" 960 700
sleep 2
open_entry 1
shot narrowest_volume_multiple
small_query 960
shot narrowest_days_missing
# The pointer on 策略指南's icon: its tooltip names it.
# shellcheck disable=SC2046
xdotool mousemove $(at $((960 - WIDTH + QUERY_X - ${GUIDE_OFFSET:-65})) $((TOP_Y + ${LINE_STEP:-40})))
sleep 1.5
shot narrowest_guide_tooltip
open_entry 3
shot narrowest_wins
xdotool windowsize "$win" "$WIDTH" "$HEIGHT"
sleep 2

e2e_custom_strategy_stage

e2e_finish_app

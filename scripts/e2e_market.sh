#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it), the demo account signs in and opens 行情 while the first money-flow timeline fails (the empty
# state and 重试拉取), then the money-flow tab: the chart's hover card, a line picked, a list row
# under the pointer, 前20 with 一级行业 and a row into its constituents; then each
# tab in turn; on 连板天梯 the history bar's date chip opens the sentiment calendar, a past day is
# picked and the page returns to the latest day; on 龙虎榜 the lists, a reason block, the stock menu
# and the K-line dialog with its walking; on 连板天梯 the ladder, a tier chip, a reason block, a
# folded tier, the broken boards with the K-line dialog and the stock menu, and 题材梯队全景; in
# 题材梯队全景 a theme chip, a search, an item into the K-line dialog, an item's menu and the columns
# as tabs in a smaller window; a board found by the top search box in its constituents view (a sort,
# a filter, a code copied, a row into the K-line dialog and ↓); 全部板块目录 on 资金全景 with a search
# and a board opened above it; on 收盘复盘 the method dialog, a past day from the calendar and
# 返回最新, an index tile's K-line, an industry into 题材梯队全景 and, in a small window, into the
# tier sheet; the status bar's sentiment chip opens 观察市场 (创业板, 净情绪(SNI), hover, Ctrl +
# wheel, a drag, the guide, 查看指数K线, 关闭); last, the dark theme chosen in the settings and each
# tab again. A screenshot of the whole screen at every step.
#   bash scripts/e2e_market.sh [screenshot folder, default /tmp/e2e-market]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
# The run is a list of steps (at the end); a step is a function that may take shots.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_market
out="${1:-/tmp/e2e-market}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb
e2e_scratch_home
e2e_start_app

# Window-relative places (text scale 1, the window as start-up lays it out on this screen): the
# top bar's 行情, the centres of the market header's tab segments (92 wide from x 19), the history
# bar's date chip (and 返回最新 in its place once a day is chosen) on a board tab, the second day of
# the sentiment calendar, the top bar's settings gear and the dark choice of its 主题模式.
at() { echo $((X + $1)) $((Y + $2)); }
MARKET_TAB_X=192 MARKET_TAB_Y=27
SEGMENT_Y=82
segment_x() { echo $((65 + 92 * $1)); }
DATE_CHIP_X=1295
SECOND_DAY_X=552 SECOND_DAY_Y=237
LATEST_CHIP_X=1295
SETTINGS_X=1358 SETTINGS_Y=27
DARK_MODE_X=868 DARK_MODE_Y=281
# On 龙虎榜: the centres of the panel's list tabs (140 wide); the first pair of rows (the first
# row's reason toggle at the end of its left half, the second row in the right half).
DT_TABS_Y=210
DT_TAB0_X=88 DT_TAB1_X=228
DT_ROW_Y=300
DT_TOGGLE_X=670 DT_RIGHT_X=750

# On 连板天梯: the centres of the 今日炸板 tab (list tabs 130 wide) and of the tier chips (80 wide),
# the 题材梯队全景 button, the first tier's header, the first row of the 2连板 tier alone (its reason
# toggle at the end of its left half) and, on 今日炸板, the first row.
LU_TABS_Y=210
LU_TAB1_X=214
LU_ALL_X=470 LU_TWO_X=711
LU_HOT_X=1147
LU_TIER_Y=264
LU_ROW_Y=349 LU_TOGGLE_X=670
LU_FLAT_ROW_Y=320 LU_FLAT_ROW_X=300

# In 题材梯队全景 (the window at its start-up size): the theme bar's row with the second theme chip and
# the search field, and the first item of the first column.
TM_BAR_Y=143
TM_CHIP_X=309 TM_SEARCH_X=1198
TM_ITEM_X=291 TM_ITEM_Y=318

tab_names=(money_flow limit_ladder dragon_tiger daily_wrap)
# A tab of the market page by its position (0 to 3); a shot of it unless a name is given as "-".
open_tab() {
  # shellcheck disable=SC2046
  click $(at "$(segment_x "$1")" "$SEGMENT_Y")
  sleep 1.2
  [ "${2:-}" = - ] || shot "tab_${tab_names[$1]}"
}

step_sign_in() {
  e2e_main_window
  shot login_page
  e2e_sign_in_demo login_filled
}

step_open_market() {
  # shellcheck disable=SC2046
  click $(at "$MARKET_TAB_X" "$MARKET_TAB_Y")
  sleep 4
  shot market
}

step_each_tab() {
  for i in 1 2 3 0; do open_tab "$i"; done
}

# On 连板天梯: the date chip opens the calendar, the second day becomes the shown day, then
# 返回最新 goes back to the latest day.
step_history_day() {
  open_tab 1 -
  # shellcheck disable=SC2046
  click $(at "$DATE_CHIP_X" "$SEGMENT_Y")
  sleep 3
  shot calendar
  local pools
  pools="$(count 'GET /app/market/limit-pool ')"
  # shellcheck disable=SC2046
  click $(at "$SECOND_DAY_X" "$SECOND_DAY_Y")
  sleep 0.6
  shot past_day
  [ "$(count 'GET /app/market/limit-pool ')" -gt "$pools" ] || fail "the past day's limit pool was not asked for"
  sleep 3
  # shellcheck disable=SC2046
  click $(at "$LATEST_CHIP_X" "$SEGMENT_Y")
  sleep 0.6
  shot back_to_latest
  sleep 3
}

# The dark theme chosen in the settings dialog (the top bar's gear, 主题模式's moon), then each tab.
step_dark() {
  open_tab 0 -
  # shellcheck disable=SC2046
  click $(at "$SETTINGS_X" "$SETTINGS_Y")
  sleep 2
  # shellcheck disable=SC2046
  click $(at "$DARK_MODE_X" "$DARK_MODE_Y")
  sleep 1
  shot dark_settings
  key Escape
  sleep 1.5
  shot dark_market
  for i in 1 2 3; do open_tab "$i"; done
}

# 龙虎榜: the day's list, the net-selling list, the first row's reason block, the stock menu of the
# row beside it and its copy entry with the toast, that row into the K-line dialog and ↓ to the
# next stock.
step_dragon_tiger() {
  open_tab 2 -
  shot dragon_tiger
  # shellcheck disable=SC2046
  click $(at "$DT_TAB1_X" "$DT_TABS_Y")
  sleep 1
  shot dragon_tiger_net_selling
  # shellcheck disable=SC2046
  click $(at "$DT_TAB0_X" "$DT_TABS_Y")
  sleep 1
  # shellcheck disable=SC2046
  click $(at "$DT_TOGGLE_X" "$DT_ROW_Y")
  sleep 0.8
  shot dragon_tiger_reasons
  # shellcheck disable=SC2046
  right_click $(at "$DT_RIGHT_X" "$DT_ROW_Y")
  shot dragon_tiger_menu
  # shellcheck disable=SC2046
  click $(at $((DT_RIGHT_X + 60)) $((DT_ROW_Y + 16)))
  sleep 0.3
  shot dragon_tiger_copied
  sleep 2
  # shellcheck disable=SC2046
  click $(at "$DT_RIGHT_X" "$DT_ROW_Y")
  sleep 3
  shot dragon_tiger_kline
  key Down
  sleep 2.5
  shot dragon_tiger_kline_next
  key Escape
  sleep 1
}

# 连板天梯: the ladder, the 2连板 tier alone and its first row's reason block, the first tier folded,
# 今日炸板 with its first row into the K-line dialog and ↓ to the next stock, the stock menu of a
# row, and 题材梯队全景.
step_limit_ladder() {
  open_tab 1 -
  shot limit_ladder
  # shellcheck disable=SC2046
  click $(at "$LU_TWO_X" "$LU_TABS_Y")
  sleep 1
  shot limit_ladder_two_boards
  # shellcheck disable=SC2046
  click $(at "$LU_TOGGLE_X" "$LU_ROW_Y")
  sleep 0.8
  shot limit_ladder_reasons
  # shellcheck disable=SC2046
  click $(at "$LU_ALL_X" "$LU_TABS_Y")
  sleep 1
  # shellcheck disable=SC2046
  click $(at 300 "$LU_TIER_Y")
  sleep 0.8
  shot limit_ladder_folded
  # shellcheck disable=SC2046
  click $(at 300 "$LU_TIER_Y")
  sleep 0.5
  # shellcheck disable=SC2046
  click $(at "$LU_TAB1_X" "$LU_TABS_Y")
  sleep 1
  shot limit_ladder_broken
  # shellcheck disable=SC2046
  click $(at "$LU_FLAT_ROW_X" "$LU_FLAT_ROW_Y")
  sleep 3
  shot limit_ladder_kline
  key Down
  sleep 2.5
  shot limit_ladder_kline_next
  key Escape
  sleep 1
  # shellcheck disable=SC2046
  right_click $(at "$LU_FLAT_ROW_X" "$LU_FLAT_ROW_Y")
  shot limit_ladder_menu
  key Escape
  sleep 0.5
  # shellcheck disable=SC2046
  click $(at "$LU_HOT_X" "$LU_TABS_Y")
  sleep 2
  shot limit_ladder_theme_matrix
  key Escape
  sleep 1
}

# 题材梯队全景 from 连板天梯: the hot theme's three columns, a theme chip, a search by part of a name,
# an item into the K-line dialog and ↓ to the next stock, an item's menu, and at 800 × 700 the columns
# as tabs.
step_theme_matrix() {
  open_tab 1 -
  # shellcheck disable=SC2046
  click $(at "$LU_HOT_X" "$LU_TABS_Y")
  sleep 2
  shot theme_matrix
  # shellcheck disable=SC2046
  click $(at "$TM_CHIP_X" "$TM_BAR_Y")
  sleep 2
  shot theme_matrix_chip
  # shellcheck disable=SC2046
  click $(at "$TM_SEARCH_X" "$TM_BAR_Y")
  key ctrl+a
  # Character by character: a loaded X server drops fast unicode input.
  xdotool type --delay 150 "铜缆"
  sleep 0.6
  key Return
  sleep 2
  shot theme_matrix_search
  # shellcheck disable=SC2046
  click $(at "$TM_ITEM_X" "$TM_ITEM_Y")
  sleep 3
  shot theme_matrix_kline
  key Down
  sleep 2.5
  shot theme_matrix_kline_next
  key Escape
  sleep 1
  # shellcheck disable=SC2046
  right_click $(at "$TM_ITEM_X" "$TM_ITEM_Y")
  shot theme_matrix_menu
  key Escape
  sleep 0.5
  xdotool windowsize "$win" 800 700
  sleep 2
  shot theme_matrix_narrow
  xdotool windowsize "$win" "$WIDTH" "$HEIGHT"
  sleep 1.5
  key Escape
  sleep 1
}

# The constituents view's box, centred on the window (72 % of its width within 760..1020, 76 % of its
# height within 520..750), and places inside it: the 量化共振 and 主力净流出 chips, the table's first
# row (40 high), its code and name columns.
board_box() {
  local bw=$((WIDTH * 72 / 100)) bh=$((HEIGHT * 76 / 100))
  bw=$((bw < 760 ? 760 : (bw > 1020 ? 1020 : bw)))
  bh=$((bh < 520 ? 520 : (bh > 750 ? 750 : bh)))
  BOX_X=$((X + (WIDTH - 1) / 2 - bw / 2))
  BOX_Y=$((Y + (HEIGHT - 1) / 2 - bh / 2))
}
in_box() { echo $((BOX_X + $1)) $((BOX_Y + $2)); }
BOARD_CHIPS_Y=114
BOARD_QUANT_X=189 BOARD_OUTFLOW_X=485
BOARD_ROW0_Y=199 BOARD_CODE_X=84 BOARD_NAME_X=172
# The directory's 760 × 580 panel, centred; its first row; the money-flow toolbar's directory chip
# (after the count and level choices).
dir_box() {
  DIR_X=$((X + (WIDTH - 1) / 2 - 380))
  DIR_Y=$((Y + (HEIGHT - 1) / 2 - 290))
}
in_dir() { echo $((DIR_X + $1)) $((DIR_Y + $2)); }
DIR_ROW0_X=379 DIR_ROW0_Y=146
DIR_CHIP_X=594 DIR_CHIP_Y=124
# On 资金全景: 重试拉取 of the empty state; a point over the chart, the first inflow line's end
# (where the line stands at that minute), the first two rows of the inflow list; the toolbar's 前20 and
# 一级行业.
MF_RETRY_X=696 MF_RETRY_Y=598
MF_HOVER_X=598 MF_HOVER_Y=448
MF_LINE_X=888 MF_LINE_Y=368
MF_ROW_X=1168 MF_ROW_Y=381 MF_ROW2_Y=421
MF_CHOICE_Y=124 MF_TOP10_X=212 MF_TOP20_X=277 MF_ALL_X=357 MF_PARENT_X=425

# A board found by the top search box ("baijiu": 白酒) in its constituents view, sorted by 主力净流出,
# filtered to 量化共振; a code cell copies (the toast); a row opens the K-line dialog and ↓ walks on,
# moving the row's highlight.
step_board_constituents() {
  local asked
  asked="$(count '/app/numcat/moneyflow/theme/stocks')"
  click "$cx" $((Y + 27)) # the search field, centred in the top bar
  type_text "baijiu"
  sleep 2
  key Return
  sleep 3
  [ "$(count '/app/numcat/moneyflow/theme/stocks')" -gt "$asked" ] || fail "the board's constituents were not asked for"
  board_box
  shot board_constituents
  # shellcheck disable=SC2046
  click $(in_box "$BOARD_OUTFLOW_X" "$BOARD_CHIPS_Y")
  sleep 0.8
  shot board_outflow
  # shellcheck disable=SC2046
  click $(in_box "$BOARD_QUANT_X" "$BOARD_CHIPS_Y")
  sleep 0.8
  shot board_quant
  # shellcheck disable=SC2046
  click $(in_box "$BOARD_CODE_X" "$BOARD_ROW0_Y")
  sleep 0.3
  shot board_code_copied
  sleep 3
  # shellcheck disable=SC2046
  click $(in_box "$BOARD_NAME_X" $((BOARD_ROW0_Y + 40)))
  sleep 3
  shot board_kline
  key Down
  sleep 2.5
  shot board_kline_next
  key Escape
  sleep 1.2
  shot board_highlight_moved
  key Escape
  sleep 1
}

# 行情 → 资金全景's 全部板块目录: the directory, "bdt" in its search, its first row's board above it,
# then Escape back to the directory as it was.
step_board_directory() {
  # shellcheck disable=SC2046
  click $(at "$MARKET_TAB_X" "$MARKET_TAB_Y")
  sleep 1.5
  open_tab 0 -
  # shellcheck disable=SC2046
  click $(at "$DIR_CHIP_X" "$DIR_CHIP_Y")
  sleep 2.5
  [ "$(count '/app/numcat/theme/list')" -gt 0 ] || fail "the board list was not asked for"
  dir_box
  shot directory
  # Keys go to the window under the pointer.
  # shellcheck disable=SC2046
  xdotool mousemove $(in_dir 380 40)
  type_text "bdt"
  sleep 1
  shot directory_bdt
  # shellcheck disable=SC2046
  click $(in_dir "$DIR_ROW0_X" "$DIR_ROW0_Y")
  sleep 3
  shot directory_board
  key Escape
  sleep 1.2
  shot directory_again
  key Escape
  sleep 1
}

# 资金全景 when the first timeline fails (the fault posted before the market page first loads): the
# empty state, then 重试拉取 asks once more and the chart stands.
step_money_flow_failed() {
  dev_post dev/fault '{"mode": "error-envelope", "count": 1, "path": "app/numcat/moneyflow/timeline"}'
  local asked
  asked="$(count 'GET /app/numcat/moneyflow/timeline')"
  # shellcheck disable=SC2046
  click $(at "$MARKET_TAB_X" "$MARKET_TAB_Y")
  sleep 4
  shot money_flow_empty
  # shellcheck disable=SC2046
  click $(at "$MF_RETRY_X" "$MF_RETRY_Y")
  sleep 2.5
  shot money_flow_retried
  [ "$(count 'GET /app/numcat/moneyflow/timeline')" -gt "$asked" ] || fail "重试拉取 asked for no timeline"
}

# 资金全景: the chart under the pointer (the hover line and its card), a click on the first inflow
# line's end, the second list row under the pointer (its line marked in place of the picked one),
# 前20 with 一级行业, and the first row into its constituents.
step_money_flow() {
  open_tab 0 -
  shot money_flow
  # shellcheck disable=SC2046
  xdotool mousemove $(at "$MF_HOVER_X" "$MF_HOVER_Y")
  sleep 0.8
  shot money_flow_hover
  # shellcheck disable=SC2046
  click $(at "$MF_LINE_X" "$MF_LINE_Y")
  sleep 0.8
  shot money_flow_picked
  # shellcheck disable=SC2046
  xdotool mousemove $(at "$MF_ROW_X" "$MF_ROW2_Y")
  sleep 0.8
  shot money_flow_row_hover
  # shellcheck disable=SC2046
  click $(at "$MF_TOP20_X" "$MF_CHOICE_Y")
  sleep 0.5
  # shellcheck disable=SC2046
  click $(at "$MF_PARENT_X" "$MF_CHOICE_Y")
  sleep 1
  shot money_flow_top20_industries
  local asked
  asked="$(count '/app/numcat/moneyflow/theme/stocks')"
  # shellcheck disable=SC2046
  click $(at "$MF_ROW_X" "$MF_ROW_Y")
  sleep 3
  shot money_flow_constituents
  [ "$(count '/app/numcat/moneyflow/theme/stocks')" -gt "$asked" ] || fail "the row's constituents were not asked for"
  key Escape
  sleep 1
  # Back to 前10 and 全部板块 for the steps after.
  # shellcheck disable=SC2046
  click $(at "$MF_TOP10_X" "$MF_CHOICE_Y")
  # shellcheck disable=SC2046
  click $(at "$MF_ALL_X" "$MF_CHOICE_Y")
  sleep 0.5
}

# The sentiment panel 观察市场 in the status bar's dialog (1000 × 700, centred over the window, its
# card 24 px inside the dialog): the places of its header (market and view segments, toolbar
# buttons) and of its chart, relative to the panel; the status bar's sentiment chip, relative to
# the window's foot.
panel_at() { echo $((X + (WIDTH - 1048) / 2 + 24 + $1)) $((Y + (HEIGHT - 748) / 2 + 24 + $2)); }
SENT_CHIP_X=169
SENT_HEAD_Y=29
sent_market_x() { echo $((139 + 72 * $1)); }
SENT_NET_X=626
SENT_GUIDE_X=742 SENT_KLINE_X=785 SENT_CLOSE_X=964
SENT_CHART_X=500 SENT_CHART_Y=330

# The status bar's sentiment chip opens the panel on 上海主板.
step_sentiment_open() {
  local asked
  asked="$(count 'GET /app/market/sentiment ')"
  click $((X + SENT_CHIP_X)) $((Y + HEIGHT - 14))
  sleep 3
  shot sentiment_panel
  [ "$(count 'GET /app/market/sentiment ')" -gt "$asked" ] || fail "the panel asked for no sentiment series"
}

# 创业板: its own series and index.
step_sentiment_board() {
  # shellcheck disable=SC2046
  click $(panel_at "$(sent_market_x 2)" "$SENT_HEAD_Y")
  sleep 2
  shot sentiment_chinext
}

# 净情绪(SNI): the net sentiment with its zero line.
step_sentiment_net() {
  # shellcheck disable=SC2046
  click $(panel_at "$SENT_NET_X" "$SENT_HEAD_Y")
  sleep 1
  shot sentiment_net
}

# The pointer on the chart: the hover card; Ctrl + wheel zooms in about it; a drag to the right
# brings earlier points in.
step_sentiment_chart() {
  # shellcheck disable=SC2046
  xdotool mousemove $(panel_at "$SENT_CHART_X" "$SENT_CHART_Y")
  sleep 1
  shot sentiment_hover
  xdotool keydown ctrl
  for _ in 1 2 3; do xdotool click 4; sleep 0.2; done
  xdotool keyup ctrl
  sleep 0.6
  shot sentiment_wheel_zoom
  # shellcheck disable=SC2046
  xdotool mousemove $(panel_at 300 "$SENT_CHART_Y") mousedown 1
  for dx in 40 80 120 160 200 240; do
    # shellcheck disable=SC2046
    xdotool mousemove $(panel_at $((300 + dx)) "$SENT_CHART_Y")
    sleep 0.1
  done
  xdotool mouseup 1
  sleep 0.6
  shot sentiment_drag
}

# The guide above the cards.
step_sentiment_guide() {
  # shellcheck disable=SC2046
  click $(panel_at "$SENT_GUIDE_X" "$SENT_HEAD_Y")
  sleep 1
  shot sentiment_guide
}

# 查看指数K线 opens the K-line dialog on 创业板指 (third of the walk list); Escape closes it.
step_sentiment_kline() {
  # shellcheck disable=SC2046
  click $(panel_at "$SENT_KLINE_X" "$SENT_HEAD_Y")
  sleep 3
  shot sentiment_index_kline
  key Escape
  sleep 1
}

# 关闭 closes the panel's dialog.
step_sentiment_close() {
  # shellcheck disable=SC2046
  click $(panel_at "$SENT_CLOSE_X" "$SENT_HEAD_Y")
  sleep 1
  shot sentiment_closed
}

# On 收盘复盘 (the window at its start-up size): the header's 情绪日历 and 返回最新 chips, the
# thermometer's help icon, the second index tile and the first leading industry; in the window of
# 800 × 450, scrolled to its end, the first leading industry, the tier sheet's first card and the
# K-line page's back arrow.
DW_HEADER_Y=135
DW_CALENDAR_X=1316 DW_LATEST_X=1214
DW_HELP_X=187 DW_HELP_Y=385
DW_TILE_X=416 DW_TILE_Y=252
DW_INDUSTRY_X=684 DW_INDUSTRY_Y=420
DW_SMALL_INDUSTRY_X=63 DW_SMALL_INDUSTRY_Y=146
DW_SHEET_CARD_X=400 DW_SHEET_CARD_Y=300
DW_PAGE_BACK_X=30 DW_PAGE_BACK_Y=26

# 收盘复盘: the latest review, the method dialog, a past day from the calendar and 返回最新.
step_daily_wrap() {
  local asked
  open_tab 3 -
  sleep 1.5
  shot daily_wrap
  # shellcheck disable=SC2046
  click $(at "$DW_HELP_X" "$DW_HELP_Y")
  sleep 1
  shot daily_wrap_method
  key Escape
  sleep 1
  asked="$(count 'GET /app/market/wrap ')"
  # shellcheck disable=SC2046
  click $(at "$DW_CALENDAR_X" "$DW_HEADER_Y")
  sleep 3
  # shellcheck disable=SC2046
  click $(at "$SECOND_DAY_X" "$SECOND_DAY_Y")
  sleep 3
  shot daily_wrap_past_day
  [ "$(count 'GET /app/market/wrap ')" -gt "$asked" ] || fail "the past day's review was not asked for"
  # shellcheck disable=SC2046
  click $(at "$DW_LATEST_X" "$DW_HEADER_Y")
  sleep 0.6
  shot daily_wrap_back_to_latest
  sleep 3
}

# 收盘复盘: an index tile into the K-line dialog, a leading industry into 题材梯队全景.
step_daily_wrap_drill() {
  open_tab 3 -
  # shellcheck disable=SC2046
  click $(at "$DW_TILE_X" "$DW_TILE_Y")
  sleep 3
  shot daily_wrap_kline
  key Escape
  sleep 1
  # shellcheck disable=SC2046
  click $(at "$DW_INDUSTRY_X" "$DW_INDUSTRY_Y")
  sleep 2.5
  shot daily_wrap_matrix
  key Escape
  sleep 1
}

# In a window of 800 × 450: a leading industry into the tier sheet, its first card into the K-line
# page, and back to the sheet.
step_daily_wrap_small() {
  open_tab 3 -
  xdotool windowsize "$win" 800 450
  sleep 2
  for _ in $(seq 1 12); do
    # shellcheck disable=SC2046
    xdotool mousemove $(at 400 300) click 5
    sleep 0.1
  done
  sleep 1
  # shellcheck disable=SC2046
  click $(at "$DW_SMALL_INDUSTRY_X" "$DW_SMALL_INDUSTRY_Y")
  sleep 3
  shot daily_wrap_sheet
  # shellcheck disable=SC2046
  click $(at "$DW_SHEET_CARD_X" "$DW_SHEET_CARD_Y")
  sleep 3
  key Escape # the one-time swipe guide
  sleep 1
  shot daily_wrap_sheet_kline
  # shellcheck disable=SC2046
  click $(at "$DW_PAGE_BACK_X" "$DW_PAGE_BACK_Y")
  sleep 1.5
  shot daily_wrap_sheet_back
  key Escape
  sleep 1
  xdotool windowsize "$win" "$WIDTH" "$HEIGHT"
  sleep 1.5
}

steps=(step_sign_in step_money_flow_failed step_open_market step_money_flow step_each_tab step_history_day
  step_dragon_tiger step_limit_ladder step_theme_matrix step_board_constituents step_board_directory
  step_daily_wrap step_daily_wrap_drill step_daily_wrap_small
  step_sentiment_open step_sentiment_board step_sentiment_net step_sentiment_chart step_sentiment_guide
  step_sentiment_kline step_sentiment_close step_dark)
for s in "${steps[@]}"; do "$s"; done
e2e_finish_app

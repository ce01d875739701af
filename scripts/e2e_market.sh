#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it), the demo account signs in and opens 行情: the money-flow tab with the breadth card, then each
# tab in turn; on 连板天梯 the history bar's date chip opens the sentiment calendar, a past day is
# picked and the page returns to the latest day; last, the dark theme chosen in the settings and
# each tab again. A screenshot of the whole screen at every step.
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

steps=(step_sign_in step_open_market step_each_tab step_history_day step_dark)
for s in "${steps[@]}"; do "$s"; done
e2e_finish_app

#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it), the demo account signs in and opens "自选"; a stock's right-click menu opens "提醒", the
# reminder dialog of that stock. Lines are switched on with values on the daily and the weekly
# page, a monitoring window is chosen, the rules are saved and the notice about the missing
# delivery channel is answered. A screenshot of the whole screen at every step.
#   bash scripts/e2e_reminder_dialog.sh [screenshot folder, default /tmp/e2e-reminder-dialog]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_reminder_dialog
out="${1:-/tmp/e2e-reminder-dialog}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb
e2e_scratch_home
e2e_start_app

e2e_main_window
e2e_sign_in_demo

at() { echo $((X + $1)) $((Y + $2)); }
row_y() { echo $((165 + 62 * $1)); }

# shellcheck disable=SC2046
click $(at 66 417)
sleep 4
# shellcheck disable=SC2046
click $(at 249 72)
sleep 3
shot watchlist

# 510300 沪深300ETF, the third row; its menu's fourth entry is 提醒.
open_reminders() {
  # shellcheck disable=SC2046
  right_click $(at 250 "$(row_y 2)")
  [ "${1:-}" = shot ] && shot row_menu
  key Down Down Down Down Return
  sleep 2
}
open_reminders shot
shot reminder_dialog

# Places in the dialog, centred over the window (520 wide, 88 % of the window high): the first
# line's field and switch, the weekly tab, the window bar's 设置 and 保存设置.
in_dialog() { echo $((cx + $1)) $((cy + $2)); }

# The daily page: 价格上涨到 on, with a price.
# shellcheck disable=SC2046
click $(in_dialog 193 -132)
# shellcheck disable=SC2046
click $(in_dialog 84 -132)
type_text "4.25"
shot daily_price_high_on

# The weekly page: 本周价格每上涨 on, 8 %.
# shellcheck disable=SC2046
click $(in_dialog -3 -268)
sleep 1
shot weekly_page
# shellcheck disable=SC2046
click $(in_dialog 193 -132)
# shellcheck disable=SC2046
click $(in_dialog 84 -132)
key ctrl+a
type_text "8"
shot weekly_step_on

# The monitoring window: 上午 (09:30-11:30), the second choice.
# shellcheck disable=SC2046
click $(in_dialog 208 -220)
sleep 1
shot monitoring_window
# shellcheck disable=SC2046
click $(in_dialog 0 -69)
sleep 1
shot window_chosen

# Save: the demo account has no delivery channel, so the notice asks; 暂不配置 closes both.
# shellcheck disable=SC2046
click $(in_dialog 182 307)
sleep 2
shot no_channel_notice
# shellcheck disable=SC2046
click $(in_dialog 1 84)
sleep 1
shot saved

# Opened again: the two rules as stored, with their window.
open_reminders
shot reopened
# shellcheck disable=SC2046
click $(in_dialog -3 -268)
sleep 1
shot reopened_weekly

# Saved again, and this time 立即前往: the channel settings open.
# shellcheck disable=SC2046
click $(in_dialog 182 307)
sleep 2
shot notice_again
# shellcheck disable=SC2046
click $(in_dialog 101 84)
sleep 1.5
shot channel_settings

e2e_finish_app

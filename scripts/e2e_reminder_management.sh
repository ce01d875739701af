#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it), the demo account signs in and opens "提醒管理" from the top bar. The rules are narrowed to
# "指数", then searched for 600; a rule is paused, edited and deleted; on "触发记录" the radar's
# records are chosen, one opens its K-line, and the records are cleared. A screenshot of the
# whole screen at every step.
#   bash scripts/e2e_reminder_management.sh [screenshot folder, default /tmp/e2e-reminder-management]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_reminder_management
out="${1:-/tmp/e2e-reminder-management}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb
e2e_scratch_home
e2e_start_app

e2e_main_window
e2e_sign_in_demo

at() { echo $((X + $1)) $((Y + $2)); }
# The dialog's card: 600 wide, 90 % of the window high, centred; places from its top left.
card_h=$((HEIGHT * 9 / 10))
[ "$card_h" -gt 800 ] && card_h=800
in_card() { echo $((cx - 300 + $1)) $((cy - card_h / 2 + $2)); }
# After a button: the pointer rests on an empty part of the card, so that the button's tooltip
# goes before the next click (a tooltip takes the click on what it covers).
rest() {
  # shellcheck disable=SC2046
  xdotool mousemove $(in_card 300 $((card_h - 60)))
  sleep 0.8
}

# The bell of the top bar.
# shellcheck disable=SC2046
click $(at 1270 27)
sleep 2.5
shot management

# The class tabs under the search row: 指数, then 全部 again.
# shellcheck disable=SC2046
click $(in_card 507 124)
sleep 1.2
shot indices
# shellcheck disable=SC2046
click $(in_card 92 124)
sleep 1.2

# Search 600: the card of 600519 alone; the counts stay.
# shellcheck disable=SC2046
click $(in_card 248 78)
type_text "600"
sleep 1
shot searched_600

# Pause its first rule (价格上涨到), then edit its second (the weekly KDJ rule) and close the dialog.
# shellcheck disable=SC2046
click $(in_card 466 239)
sleep 1.5
shot paused
rest
# shellcheck disable=SC2046
click $(in_card 501 292)
sleep 2.5
shot edit_dialog
key Escape
sleep 1.5
rest

# Delete the first rule: the question, then 删除.
# shellcheck disable=SC2046
click $(in_card 538 239)
sleep 1.2
shot delete_question
click $((cx + 64)) $((cy + 38))
sleep 1.5
shot deleted

# The trigger records, still filtered by 600; then without the search, the radar's.
# shellcheck disable=SC2046
click $(in_card 264 32)
sleep 2.5
shot records_600
# shellcheck disable=SC2046
click $(in_card 248 78)
key ctrl+a BackSpace
sleep 1
# shellcheck disable=SC2046
click $(in_card 369 124)
sleep 1.5
shot radar

# The first radar record opens its K-line.
# shellcheck disable=SC2046
click $(in_card 300 262)
sleep 4
shot kline
key Escape
sleep 1.5

# Clear the records: the question, then 清空.
# shellcheck disable=SC2046
click $(in_card 533 168)
sleep 1.2
shot clear_question
click $((cx + 72)) $((cy + 82))
sleep 1.5
shot cleared

e2e_finish_app

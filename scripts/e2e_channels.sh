#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it), the demo account signs in, opens "提醒管理" from the top bar and its "提醒配置". Every tab of
# the channel settings is shown; a Feishu bot gets an address, its switch and a test; the custom
# endpoint gets the development server's sink, a test (with its answer) and the format dialog; then
# "保存配置", and the settings opened again show what was saved. A screenshot of the whole screen at
# every step.
#   bash scripts/e2e_channels.sh [screenshot folder, default /tmp/e2e-channels]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_channels
out="${1:-/tmp/e2e-channels}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb
e2e_scratch_home
e2e_start_app

e2e_main_window
e2e_sign_in_demo

at() { echo $((X + $1)) $((Y + $2)); }
# The management dialog's card: 600 wide, 90 % of the window high (at most 800), centred.
card_h=$((HEIGHT * 9 / 10))
[ "$card_h" -gt 800 ] && card_h=800
in_management() { echo $((cx - 300 + $1)) $((cy - card_h / 2 + $2)); }
# The channel settings' card: 580 × 538, centred; places from its top left.
in_settings() { echo $((cx - 290 + $1)) $((cy - 269 + $2)); }
tab() {
  # shellcheck disable=SC2046
  click $(in_settings $((89 + 134 * $1)) 80)
  sleep 1
}

# The bell of the top bar, then "提醒配置" beside the close button.
# shellcheck disable=SC2046
click $(at 1270 27)
sleep 2.5
shot management
# shellcheck disable=SC2046
click $(in_management 527 32)
sleep 1.5
shot settings_system_push

tab 1
shot settings_wework_app
tab 2
shot settings_group_bots

# The Feishu bot: its kind, an address, its switch, and the server's test.
# shellcheck disable=SC2046
click $(in_settings 289 136)
sleep 0.8
# shellcheck disable=SC2046
click $(in_settings 250 234)
type_text "https://open.feishu.cn/open-apis/bot/v2/hook/e2e-demo"
# shellcheck disable=SC2046
click $(in_settings 520 192)
sleep 0.6
shot feishu_filled
# shellcheck disable=SC2046
click $(in_settings 505 234)
sleep 1.5
shot feishu_tested

# The custom endpoint: the sink's address (unverified until tested), the switch, the direct test.
tab 3
shot settings_custom_api
# shellcheck disable=SC2046
click $(in_settings 250 186)
type_text "http://127.0.0.1:$port/dev/webhook/sink?status=200&body=json"
# shellcheck disable=SC2046
click $(in_settings 520 145)
sleep 0.6
shot custom_typed
# shellcheck disable=SC2046
click $(in_settings 505 186)
sleep 2
shot custom_test_result
key Escape
sleep 1.2
shot custom_verified

# The format dialog from "数据格式" (under the tip, lower once the status line shows).
# shellcheck disable=SC2046
click $(in_settings 70 336)
sleep 1.5
shot format_dialog
key Escape
sleep 1.2

# Save: the settings close with "配置已保存"; opened again they show the two channels.
# shellcheck disable=SC2046
click $(in_settings 504 504)
sleep 2
shot saved
# shellcheck disable=SC2046
click $(in_management 527 32)
sleep 1.5
shot reopened
tab 2
shot reopened_group_bots

e2e_finish_app

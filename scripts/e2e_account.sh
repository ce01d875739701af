#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it), the demo account signs in and opens "个人中心" from the top bar. It binds another security
# e-mail (the code read from the server's dev/email-code), changes its password with the old one,
# and signs out from the settings. On the login page "忘记密码？" opens the reset dialog: a code to
# the new address, a new password, and the account signs in with it. A screenshot of the whole
# screen at every step.
#   bash scripts/e2e_account.sh [screenshot folder, default /tmp/e2e-account]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_account
out="${1:-/tmp/e2e-account}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb
e2e_scratch_home
e2e_start_app

e2e_main_window
e2e_sign_in_demo

new_email="trader@tavo.dev"
changed_password="change6688"
reset_password="reset6688"

# Places relative to the window, and relative to a dialog card centred over it.
at() { echo $((X + $1)) $((Y + $2)); }
in_dialog() { echo $((cx + $1)) $((cy + $2)); }

# The last code the server mailed to an address (the app never shows or logs it).
mailed_code() {
  python3 - "$port" "$1" <<'PY'
import json, sys, urllib.parse, urllib.request
port, email = sys.argv[1], sys.argv[2]
url = f"http://127.0.0.1:{port}/dev/email-code?email={urllib.parse.quote(email)}"
code = json.load(urllib.request.urlopen(url, timeout=10))["data"]["code"]
if not code:
    sys.exit(f"no code was mailed to {email}")
print(code)
PY
}

# The account centre: the avatar button at the top bar's left.
# shellcheck disable=SC2046
click $(at 39 27)
sleep 1.5
shot account_centre

# 安全邮箱 on the account card opens the e-mail dialog, its address field focused.
# shellcheck disable=SC2046
click $(in_dialog -132 27)
sleep 1.5
shot security_email_dialog
type_text "$new_email"
# shellcheck disable=SC2046
click $(in_dialog 130 42) # 获取验证码
sleep 2
shot code_sent
code="$(mailed_code "$new_email")"
# shellcheck disable=SC2046
click $(in_dialog -61 42)
type_text "$code"
shot email_form_filled
# shellcheck disable=SC2046
click $(in_dialog 0 112) # 确认更换邮箱
sleep 2.5
shot email_bound

# 修改密码: the old password (its field focused), the new one twice.
# shellcheck disable=SC2046
click $(in_dialog 188 27)
sleep 1.5
shot password_dialog
type_text "tavo1234"
# shellcheck disable=SC2046
click $(in_dialog 0 3)
type_text "$changed_password"
# shellcheck disable=SC2046
click $(in_dialog 0 72)
type_text "$changed_password"
shot password_form_filled
key Return
sleep 2.5
shot password_changed

# The centre closes with Escape; the settings (the top bar's gear) end the session.
key Escape
sleep 1
# shellcheck disable=SC2046
click $(at $((WIDTH - 34)) 27)
sleep 2
shot settings
# Its last rows, 账号安全, under the pointer's wheel.
xdotool mousemove "$cx" "$cy"
for _ in $(seq 1 40); do
  xdotool click 5
done
sleep 1
shot settings_account_rows
# shellcheck disable=SC2046
click $(in_dialog -98 224) # 退出登录
sleep 1.5
shot logout_confirm
# shellcheck disable=SC2046
click $(in_dialog 63 38) # 确定
sleep 3
shot signed_out

# 忘记密码？ under the login card's password field.
# shellcheck disable=SC2046
click $(in_dialog 172 33)
sleep 1.5
shot reset_dialog
type_text "$new_email"
# shellcheck disable=SC2046
click $(in_dialog 140 -1) # 获取验证码
sleep 2
shot reset_code_sent
code="$(mailed_code "$new_email")"
# Without a window manager the keys go to the window under the pointer: the toast over the code
# field goes first.
sleep 2.5
# shellcheck disable=SC2046
click $(in_dialog -61 -1)
type_text "$code"
# shellcheck disable=SC2046
click $(in_dialog 0 67)
type_text "$reset_password"
# shellcheck disable=SC2046
click $(in_dialog 0 135)
type_text "$reset_password"
shot reset_form_filled
# shellcheck disable=SC2046
click $(in_dialog 0 203) # 立即重置密码
sleep 2.5
shot password_reset

# The login page again: the address and the new password.
sleep 2
click "$cx" $((cy - 88))
key ctrl+a
type_text "$new_email"
click "$cx" $((cy - 18))
type_text "$reset_password"
shot sign_in_with_new_password
click "$cx" $((cy + 89)) # 立即进入
sleep 6
shot signed_in_again
# shellcheck disable=SC2046
click $(at 39 27)
sleep 1.5
shot account_centre_again

e2e_finish_app

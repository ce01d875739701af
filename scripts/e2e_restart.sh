#!/usr/bin/env bash
# End to end under a virtual X server: two starts of the app on the development server as
# scripts/run.sh starts it, on one home. The first signs in with the demo account, renames its
# first strategy in the canvas editor and saves it (仅保存). The second start (a new development
# server on the same data folder) opens signed in, without a sign-in request, and its strategy tab
# lists the renamed strategy. A screenshot of the whole screen at every step.
#   bash scripts/e2e_restart.sh [screenshot folder, default /tmp/e2e-restart]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_restart
out="${1:-/tmp/e2e-restart}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb
e2e_scratch_home
e2e_start_app

new_name="chongqi"

e2e_main_window
e2e_strategy_places
shot first_start_signed_out
e2e_sign_in_demo login_filled

# The strategy tab; the first strategy's menu: 编辑策略 opens the canvas editor. A new name, saved.
click "$(tab_x 2)" "$tab_y"
sleep 3
shot strategies_before
right_click "$row_x" "$row_y"
key Down Down Return
sleep 2
shot canvas_editor
click $((X + NAME_X)) $((Y + BAR_Y))
key ctrl+a BackSpace
type_text "$new_name"
click $((X + SAVE_ONLY_X)) $((Y + BAR_Y))
sleep 2
shot saved
grep -q "PUT /strategy -> 200 (code 0)" "$log" || fail "the development server took no saved strategy"

# The next day: everything ended, run.sh again on the same home.
e2e_restart_app
e2e_main_window
e2e_strategy_places
shot second_start_signed_in
grep -q "GET /app/user/info -> 200 (code 0)" "$log" || fail "the remembered session was not accepted"
if grep -q "POST /app/user/login" "$log"; then fail "the second start signed in again"; fi
click "$(tab_x 2)" "$tab_y"
sleep 3
shot strategies_after_restart
grep -q "GET /strategy/list -> 200 (code 0)" "$log" || fail "no strategy list after the restart"
store="$XDG_DATA_HOME/Tavo/devserver/devserver.db"
python3 - "$store" "$new_name" <<'PY' || fail "the saved strategy is not in the development server's database"
import sqlite3, sys
db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
names = [r[0] for r in db.execute("SELECT json_extract(record, '$.name') FROM strategies")]
print("strategies kept:", names)
sys.exit(0 if sys.argv[2] in names else 1)
PY

e2e_finish_app

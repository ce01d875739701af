#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it) with the "save" strategy set, one strategy whose stop-loss "当前盈利% > -5" fires at once. The
# strategy tab opens it in the canvas editor: the radar switched on and its interval menu, a trial
# run with 45 hits (dev/scan-size), an emptied name refused by 仅保存, then 保存并回测 asks about the
# stop-loss: 返回修改 saves nothing, 仍要保存 saves and shows the backtest. Then home slot 4's
# 新建策略: the form editor page with a template row, its trial chip's sheet, and a tapped hit on
# the K-line page. A screenshot of the whole screen at every step.
#   bash scripts/e2e_strategy_save.sh [screenshot folder, default /tmp/e2e-save]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_strategy_save
out="${1:-/tmp/e2e-save}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb
e2e_scratch_home
e2e_start_app

e2e_main_window
dev_post dev/strategies/seed '{"set": "save"}' || fail "the development server did not take the strategy set"
e2e_sign_in_demo

# Window-relative places (text scale 1): the top bar's tabs; the strategy list's first row; the
# canvas top bar (right of the 226 list column): the name field, the radar pill, the trial pill
# and the two save buttons; the form page's template row, trial chip and first hit.
tab_x() { echo $((X + 111 + 82 * $1)); }
tab_y=$((Y + 28))
row_x=$((X + 80))
row_y=$((Y + 212))
: "${BAR_Y:=80}"
: "${NAME_X:=390}"
: "${TRIAL_X:=759}"
: "${RADAR_X:=970}"
: "${INTERVAL_X:=1072}"
: "${SAVE_ONLY_X:=1197}"
: "${SAVE_MAIN_X:=1316}"
: "${SLOT4_X:=66}" "${SLOT4_Y:=333}"
: "${CREATE_X:=525}" "${CREATE_Y:=506}"
: "${NEW_PAGE_X:=704}" "${NEW_PAGE_Y:=556}"
: "${ADD_CONDITION_X:=76}" "${ADD_CONDITION_Y:=317}"
: "${TEMPLATES_TAB_DX:=70}" "${TEMPLATES_TAB_DY:=-250}" "${TEMPLATE_DX:=0}" "${TEMPLATE_DY:=-170}"
: "${FORM_TRIAL_X:=1320}" "${FORM_TRIAL_Y:=786}"
: "${HIT_DX:=0}" "${HIT_DY:=-170}"

# The strategy tab; the strategy's menu: 编辑策略 (the second entry) opens the canvas editor.
click "$(tab_x 2)" "$tab_y"
sleep 3
right_click "$row_x" "$row_y"
key Down Down Return
sleep 2
shot canvas_editor

# The radar: on, then its interval menu (every 5 to 60 minutes, the current one checked); 30.
click $((X + RADAR_X)) $((Y + BAR_Y))
sleep 0.8
shot radar_on
click $((X + INTERVAL_X)) $((Y + BAR_Y))
sleep 1
shot radar_menu
key Down Down Return
sleep 0.8
shot radar_interval_30

# A trial run with 45 hits: the dialog lists all 45 and has its footer.
dev_post dev/scan-size '{"hits": 45}' || fail "no scan size"
click $((X + TRIAL_X)) $((Y + BAR_Y))
sleep 3
shot canvas_trial_45
key Escape
sleep 1

# An empty name: 仅保存 refuses it.
click $((X + NAME_X)) $((Y + BAR_Y))
key ctrl+a BackSpace
click $((X + SAVE_ONLY_X)) $((Y + BAR_Y))
sleep 0.6
shot empty_name_refused
click $((X + NAME_X)) $((Y + BAR_Y))
type_text "zhisun"
sleep 0.5

# 保存并回测 asks about the stop-loss first: 返回修改 saves nothing, 仍要保存 saves.
click $((X + SAVE_MAIN_X)) $((Y + BAR_Y))
sleep 2
shot logic_warning
click $((cx - 63)) $((cy + 49 + ${WARNING_BUTTONS_DY:-60}))
sleep 1
shot back_to_edit
click $((X + SAVE_MAIN_X)) $((Y + BAR_Y))
sleep 2
shot logic_warning_again
click $((cx + 63)) $((cy + 49 + ${WARNING_BUTTONS_DY:-60}))
sleep 3
shot saved_to_backtest

# Home, slot 4 (自定义选股): 新建策略 opens the editor page in the form layout; a template row.
click "$(tab_x 0)" "$tab_y"
sleep 1.5
click $((X + SLOT4_X)) $((Y + SLOT4_Y))
sleep 1.5
shot custom_slot
click $((X + CREATE_X)) $((Y + CREATE_Y))
sleep 1.5
# The custom screening page's 新建策略 opens the editor page.
click $((X + NEW_PAGE_X)) $((Y + NEW_PAGE_Y))
sleep 2
shot form_editor_new
click $((X + ADD_CONDITION_X)) $((Y + ADD_CONDITION_Y))
sleep 1.5
click $((cx + TEMPLATES_TAB_DX)) $((cy + TEMPLATES_TAB_DY))
sleep 1
click $((cx + TEMPLATE_DX)) $((cy + TEMPLATE_DY))
sleep 1.5
shot form_editor_valid

# The trial chip: the first trial of the new strategy saves it (the page renews its editor, so no
# sheet); the second opens the sheet, and a hit opens the K-line page.
click $((X + FORM_TRIAL_X)) $((Y + FORM_TRIAL_Y))
sleep 3
shot form_first_trial_saved
click $((X + FORM_TRIAL_X)) $((Y + FORM_TRIAL_Y))
sleep 3
shot form_trial_sheet
click $((cx + HIT_DX)) $((cy + HIT_DY))
sleep 3
shot kline_page
e2e_finish_app

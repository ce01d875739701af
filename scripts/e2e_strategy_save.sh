#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it) with the "save" strategy set, one strategy whose stop-loss "当前盈利% > -5" fires at once. The
# strategy tab opens it in the canvas editor: the radar switched on and its interval menu (30
# picked), a trial run with 45 hits (dev/scan-size), an emptied name refused by 仅保存, then
# 保存并回测 asks about the stop-loss: 返回修改 saves nothing, 仍要保存 saves and shows the
# backtest. Then the form layout on the strategy editor page, opened by the desktop screening
# host's strategy screening page (tests/e2e/desktop_screening_host.cpp --create, an account
# without strategies) through its 新建策略: the builder tutorial closed, a template row, the first trial saving the new
# strategy, the second's sheet, and a tapped hit on the K-line page. A screenshot of the whole
# screen at every step.
#   bash scripts/e2e_strategy_save.sh [screenshot folder, default /tmp/e2e-save]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_strategy_save
out="${1:-/tmp/e2e-save}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb desktop_screening_host
e2e_scratch_home
e2e_start_app

e2e_main_window
dev_post dev/strategies/seed '{"set": "save"}' || fail "the development server did not take the strategy set"
e2e_sign_in_demo

e2e_strategy_places

# An item of the pop-up menu just opened, found from the menu window's geometry: the items share
# its height evenly, the frame's margins alike above and below.
click_menu_item() {
  local index="$1" items="$2" menu="" w
  for _ in $(seq 1 20); do
    for w in $(xdotool search --onlyvisible --maxdepth 1 --classname '.' 2>/dev/null); do
      [ "$w" = "$win" ] || menu="$w"
    done
    [ -n "$menu" ] && break
    sleep 0.1
  done
  [ -n "$menu" ] || fail "no pop-up menu"
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$menu")"
  click $((X + WIDTH / 2)) $((Y + HEIGHT * (2 * index + 1) / (2 * items)))
}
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
click_menu_item 2 4 # 5, 15, 30, 60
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

e2e_finish_app

# The form layout lives on the strategy editor page, which the desktop strategy screening page
# opens; the app's home slot edits in a canvas dialog instead. The screening host shows that page
# for an account without strategies: its 新建策略 opens the editor page on a new strategy.
host_bin="${TAVO_BUILD_DIR:-$here/build}/bin/desktop_screening_host"
e2e_scratch_home
e2e_host_cleanup
e2e_start_host form "$host_bin" --create
wait_lines '^READY' 1
e2e_place_host_window
click_fresh cardCreate
expect_page StrategyEditorPage
sleep 2
e2e_close_guide
shot form_editor_new
click_fresh addCondition
sleep 1.5
click_fresh templatesTab
sleep 1
click_fresh template0
sleep 1.5
shot form_editor_valid

# The trial chip: the first trial of the new strategy saves it (the page renews its editor, so no
# sheet); the second opens the sheet, and a hit opens the K-line page.
click_fresh trialChip
sleep 3
shot form_first_trial_saved
click_fresh trialChip
sleep 3
shot form_trial_sheet
click_fresh trialHit0
expect_page KlineBrowserPage
sleep 3
shot kline_page
e2e_stop_host
echo "$e2e_name: done; screenshots in $out"

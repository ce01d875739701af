#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it) on a fresh profile. The first form editor (home slot 4's 新建策略) opens the builder tutorial
# by itself: 下一步 twice, then 开始编写策略 closes it; a second form editor does not open it again.
# Then the strategy tab's canvas editor: 导入预设 lists the server's presets, "均线金叉放量" is
# imported (the toast names its sample stocks), 保存 stores the strategy with its backtest set-up
# (read back from the app's database folder). Last, with the wrong-type fault on strategy/presets
# the list fails with "加载失败" and 重试 loads it. A screenshot of the whole screen at every step.
#   bash scripts/e2e_preset_tutorial.sh [screenshot folder, default /tmp/e2e-preset-tutorial]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_preset_tutorial
out="${1:-/tmp/e2e-preset-tutorial}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb
e2e_scratch_home
e2e_start_app

e2e_main_window
dev_post dev/strategies/seed '{"set": "starter"}' || fail "the development server did not take the strategy set"
e2e_sign_in_demo

# Window-relative places (text scale 1): the top bar's tabs; home slot 4 and the custom screening
# page's 新建策略; the tutorial's buttons (its card is centred on the window); the strategy list's
# first row; the canvas top bar's 导入预设 and 仅保存; the import box's first card's 导入 and 重试.
tab_x() { echo $((X + 111 + 82 * $1)); }
tab_y=$((Y + 28))
row_x=$((X + 80))
row_y=$((Y + 212))
: "${SLOT4_X:=66}" "${SLOT4_Y:=333}"
: "${CREATE_X:=525}" "${CREATE_Y:=506}"
: "${NEW_PAGE_X:=704}" "${NEW_PAGE_Y:=556}"
: "${GUIDE_PRIMARY_DY:=258}" "${GUIDE_PRIMARY_DX:=0}" "${GUIDE_PRIMARY_LAST_DX:=56}"
: "${BAR_Y:=80}"
: "${IMPORT_X:=565}"
: "${SAVE_ONLY_X:=1197}"
: "${CARD_IMPORT_DX:=230}" "${CARD_IMPORT_DY:=-105}"
: "${RETRY_DX:=0}" "${RETRY_DY:=62}"

# The guide's primary button: centred on page 1, right of 上一步 on pages 2 and 3.
guide_primary() { click $((cx + $1)) $((cy + GUIDE_PRIMARY_DY)); }

# Home, slot 4: 新建策略, then the custom screening page's 新建策略 opens the form editor page,
# and over it the tutorial on its first page.
click "$(tab_x 0)" "$tab_y"
sleep 1.5
click $((X + SLOT4_X)) $((Y + SLOT4_Y))
sleep 1.5
click $((X + CREATE_X)) $((Y + CREATE_Y))
sleep 1.5
click $((X + NEW_PAGE_X)) $((Y + NEW_PAGE_Y))
sleep 2.5
shot tutorial_page1
prefs="$(find "$XDG_CONFIG_HOME" -name preferences.json | head -n 1)"
shown_flag() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get("strategy_editor_mobile_guide_shown", "none"))' "$prefs"; }
[ "$(shown_flag)" = True ] || fail "the tutorial's flag is $(shown_flag) after it opened"
guide_primary "$GUIDE_PRIMARY_DX"
sleep 1
shot tutorial_page2
guide_primary "$GUIDE_PRIMARY_LAST_DX"
sleep 1
shot tutorial_page3
guide_primary "$GUIDE_PRIMARY_LAST_DX"
sleep 1
shot tutorial_closed

# A second form editor: no tutorial.
click "$(tab_x 0)" "$tab_y"
sleep 1.5
click $((X + SLOT4_X)) $((Y + SLOT4_Y))
sleep 1.5
click $((X + CREATE_X)) $((Y + CREATE_Y))
sleep 1.5
click $((X + NEW_PAGE_X)) $((Y + NEW_PAGE_Y))
sleep 2.5
shot form_editor_again

# The strategy tab: the first strategy's menu, 编辑策略 opens the canvas editor; 导入预设.
click "$(tab_x 2)" "$tab_y"
sleep 3
right_click "$row_x" "$row_y"
key Down Down Return
sleep 2
shot canvas_editor
click $((X + IMPORT_X)) $((Y + BAR_Y))
sleep 2
shot preset_list
# 均线金叉放量 is the first card: its 导入 imports, the toast names the samples.
click $((cx + CARD_IMPORT_DX)) $((cy + CARD_IMPORT_DY))
sleep 0.6
shot preset_imported_toast
sleep 2
shot preset_imported
click $((X + SAVE_ONLY_X)) $((Y + BAR_Y))
sleep 3
shot preset_saved
setup="$(grep -rl 'strategy_backtest_config_' "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$HOME" 2>/dev/null | head -n 1 || true)"
[ -n "$setup" ] || fail "no stored backtest set-up after the save"
grep -q '600519' "$setup" || fail "the stored set-up has no 600519"
echo "backtest set-up stored in $setup"

# wrong-type on strategy/presets: one element a text, the list cannot be read; 重试 loads it.
dev_post dev/fault '{"mode": "wrong-type", "path": "strategy/presets", "count": 1}' || fail "no fault"
click $((X + IMPORT_X)) $((Y + BAR_Y))
sleep 2
shot preset_load_failed
click $((cx + RETRY_DX)) $((cy + RETRY_DY))
sleep 2
shot preset_retry_loaded
key Escape
sleep 1
shot preset_closed
e2e_finish_app

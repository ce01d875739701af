#!/usr/bin/env bash
# End to end under a virtual X server, in two runs. First the form editor, which lives on the
# strategy editor page: the desktop screening host (tests/e2e/desktop_screening_host.cpp --create,
# an account without strategies, a fresh profile) shows the strategy screening page, whose
# 新建策略 opens the page on a new strategy; its first form editor opens the builder tutorial by
# itself: 下一步 twice, then 开始编写策略 closes it; a second form editor does not open it again.
# Then the app on the development server (as scripts/run.sh starts it) with an account without
# strategies: the strategy tab's 新建策略 (the canvas editor), 导入预设 lists the server's presets,
# "均线金叉放量" is imported (the toast names its sample stocks), 仅保存 stores the strategy with its
# backtest set-up (read back from the app's database); with the wrong-type fault on
# strategy/presets the list fails with "加载失败" and 重试 loads it; last, the saved strategy's row
# opens its backtest view, which shows the stored set-up. A screenshot of the whole screen at
# every step.
#   bash scripts/e2e_preset_tutorial.sh [screenshot folder, default /tmp/e2e-preset-tutorial]
#   TAVO_E2E_PARTS="canvas" bash scripts/e2e_preset_tutorial.sh   (only the app's run; default "tutorial canvas")
# Not part of CTest. Needs xvfb, xdotool, sqlite3 (python) and imagemagick (scripts/install-deps.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_preset_tutorial
out="${1:-/tmp/e2e-preset-tutorial}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb TavoDesk devserver desktop_screening_host

parts="${TAVO_E2E_PARTS:-tutorial canvas}"

# The app's database: the stored backtest set-ups, a line "key value" each.
stored_setups() {
  local db
  db="$(find "$XDG_DATA_HOME" "$HOME" -name '*.db' 2>/dev/null | head -n 1)"
  [ -n "$db" ] || return 0
  python3 - "$db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
for key, value in db.execute("SELECT key, value FROM AppConfig WHERE key LIKE 'strategy_backtest_config_%'"):
    print(key, value)
PY
}

# A stored set-up holds the imported preset's codes (split on ","), fees and shares.
check_preset_setup() {
  python3 - "$1" <<'PY'
import json, sys
key, value = sys.argv[1].split(" ", 1)
s = json.loads(value)
assert s["stockCodes"] == ["600519", "000001"], s
assert s["buyFee"] == 0.00025 and s["sellFee"] == 0.0011 and s["buyPercent"] == 50, s
assert s["capital"] == "200000" and s["selectedPosition"] == 100, s
PY
}

# The form editor's one-time tutorial, in the host.
tutorial_run() {
  local host_bin="${TAVO_BUILD_DIR:-$here/build}/bin/desktop_screening_host"
  e2e_scratch_home
  e2e_host_cleanup
  e2e_start_host tutorial "$host_bin" --create
  wait_lines '^READY' 1
  e2e_place_host_window
  click_fresh cardCreate
  expect_page StrategyEditorPage
  # The tutorial on its first page, once its 300 ms transition is over.
  wait_lines '^GUIDE 1 语义槽位条件配置$' 1
  sleep 1
  shot tutorial_page1
  # 下一步: the logic page, then the trial-and-radar page, whose primary button is 开始编写策略.
  click_fresh guidePrimary
  wait_lines '^GUIDE 2 逻辑关系与分支嵌套$' 1
  sleep 1
  shot tutorial_page2
  click_fresh guidePrimary
  wait_lines '^GUIDE 3 策略试算与雷达盯盘$' 1
  sleep 1
  shot tutorial_page3
  click_fresh guidePrimary
  wait_lines '^GUIDE closed$' 1
  sleep 1
  shot tutorial_closed

  # The back arrow, and a second new strategy: its form editor opens no tutorial.
  click_fresh pageBack
  expect_page CustomStrategyScreeningPage 2
  sleep 1
  click_fresh cardCreate
  expect_page StrategyEditorPage 2
  sleep 3
  shot form_editor_again
  [ "$(count '^GUIDE [0-9]')" -eq 3 ] || fail "the second form editor opened the tutorial again"
  e2e_stop_host
  rm -rf "$scratch"
  trap - EXIT
}

# The canvas editor's preset import, in the app.
canvas_run() {
  run_name=""
  step=0
  e2e_scratch_home
  e2e_start_app
  e2e_main_window
  echo "window: $X $Y ${WIDTH}x$HEIGHT"
  dev_post dev/strategies/seed '{"set": "none"}' || fail "the development server did not take the strategy set"
  e2e_sign_in_demo

  # Window-relative places (text scale 1): the top bar's tabs; 新建策略 over the strategy list and
  # its first row; the canvas top bar (right of the 226 list column): 导入预设 and 仅保存; in the
  # preset box (580 wide, centred on the window) the first card's 导入 and the error page's 重试;
  # the backtest view's 仓位与风控设置.
  tab_x() { echo $((X + 111 + 82 * $1)); }
  local tab_y=$((Y + 28))
  : "${CREATE_X:=80}" "${CREATE_Y:=117}"
  : "${ROW_X:=80}" "${ROW_Y:=212}"
  : "${BAR_Y:=80}"
  : "${IMPORT_X:=565}"
  : "${SAVE_ONLY_X:=1197}"
  : "${CARD_IMPORT_DX:=211}" "${CARD_IMPORT_DY:=-141}"
  : "${RETRY_DX:=0}" "${RETRY_DY:=50}"
  : "${SETTINGS_X:=798}" "${SETTINGS_Y:=103}"

  # The strategy tab's 新建策略: the canvas editor on a blank strategy; 导入预设.
  click "$(tab_x 2)" "$tab_y"
  sleep 3
  click $((X + CREATE_X)) $((Y + CREATE_Y))
  sleep 2
  shot canvas_editor
  click $((X + IMPORT_X)) $((Y + BAR_Y))
  sleep 2
  shot preset_list

  # 均线金叉放量 is the first card: its 导入 imports and closes the box, the toast names the samples.
  click $((cx + CARD_IMPORT_DX)) $((cy + CARD_IMPORT_DY))
  sleep 0.6
  shot preset_imported_toast
  sleep 2.5
  shot preset_imported

  # 仅保存: the strategy and its backtest set-up.
  [ -z "$(stored_setups)" ] || fail "a backtest set-up was stored before the save"
  click $((X + SAVE_ONLY_X)) $((Y + BAR_Y))
  sleep 3
  shot preset_saved
  local setup
  setup="$(stored_setups)"
  echo "stored: $setup"
  [ -n "$setup" ] || fail "no stored backtest set-up after the save"
  check_preset_setup "$setup" || fail "the stored set-up is not the preset's"

  # The wrong-type fault on strategy/presets: one element a text, the list cannot be read, the
  # box says so with 重试; the fault off, 重试 lists the presets.
  dev_post dev/fault '{"mode": "wrong-type", "path": "strategy/presets", "count": 1}' || fail "no fault"
  click $((X + IMPORT_X)) $((Y + BAR_Y))
  sleep 1.5
  # The client's toast for the unreadable answer shows over the box for a while.
  shot preset_load_failed_toast
  sleep 3
  shot preset_load_failed
  dev_post dev/fault/clear '{}' || fail "the fault stayed"
  click $((cx + RETRY_DX)) $((cy + RETRY_DY))
  sleep 2
  shot preset_retry_loaded
  # Every opening asked the server, and so did 重试: three requests.
  local asked
  asked="$(grep -c 'GET /strategy/presets' "$log" || true)"
  [ "$asked" -eq 3 ] || fail "the presets were asked $asked times, not 3"
  key Escape
  sleep 1
  shot preset_closed

  # The saved strategy's row: its backtest view reads the stored set-up (the codes, the capital,
  # and in 仓位与风控设置 the buy share of 50 % and the fees).
  click $((X + ROW_X)) $((Y + ROW_Y))
  sleep 4
  shot preset_backtest
  click $((X + SETTINGS_X)) $((Y + SETTINGS_Y))
  sleep 1.2
  shot preset_backtest_settings
  click $((X + 900)) $((Y + 700))
  sleep 0.8
  e2e_finish_app
}

for part in $parts; do
  "${part}_run"
done

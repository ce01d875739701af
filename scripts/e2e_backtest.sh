#!/usr/bin/env bash
# End to end under a virtual X server: the app on its own development server. The demo account
# signs in, opens the strategy tab and a strategy's backtest view, adds 贵州茅台 through the stock
# search ("gzmt"), picks 最近三年, opens the position, risk and fee settings and chooses 免佣 for
# the buy fee, types the capital 300000 and starts the run (its answer held back, the spinner).
# The review in the right column: the pointer on the chart, the reason card of a trade's 理由, a
# trade row that locates its bar, the pointer on that marked bar, the handle dragged (the height
# stored). Then the app quits and starts again on the same home and server: the same set-up and
# chart height. Then dark: the settings popup, the period dialog, and a run's results in two
# columns (a legend entry off and on, a ranking row chosen); six stocks in a small window (the
# set-up in two rows, the chips behind arrows). Then traditional characters: B1's hits
# and a hit's menu, the backtest view, the stock search, the results, the canvas editor and its
# 全景解读; the server stopped (服務已斷開) and started again on its port (服務已連接 with no request
# of the user); the client downloads from the settings, none marked as this device. Last, in the
# desktop screening host (tests/e2e/desktop_screening_host.cpp), from a card of the screening
# page: the stock's action sheet, 策略回测, the apply-strategy sheet, a strategy; the editor page
# runs by itself; its performance page (a legend tap), K线复盘, 交易明细, a trade's 理由, a row
# that centres its bar.
#   BT_ONLY=walk runs the last part alone, BT_ONLY=traditional the sign-in and the stages of
# traditional characters, the server and the clients. A screenshot of the whole screen at every
# step; window-relative places are read off the shots at 1440×900.
#   bash scripts/e2e_backtest.sh [screenshot folder, default /tmp/e2e-backtest]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
# Each stage is a function; later steps go after the last stage call at the end.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_backtest
out="${1:-/tmp/e2e-backtest}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb TavoDesk devserver desktop_screening_host
e2e_scratch_home
build_dir="${TAVO_BUILD_DIR:-$here/build}"
: > "$out/devserver.log"

# The server outlives the app, so a restart finds the session it signed in with; it keeps its
# data in the scratch home, so it finds it again when it starts anew on the same port.
server_pid=""
bt_start_server() {
  port="${port:-$(e2e_free_port)}"
  "$build_dir/bin/devserver" --port "$port" --data-dir "$scratch/devserver" >> "$out/devserver.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the development server does not answer on port $port"
}
bt_start_app() {
  log="$out/app_$1.log"
  TAVO_DEV_PORT="$port" setsid "$build_dir/bin/TavoDesk" --dev-server > "$log" 2>&1 &
  app_pid=$!
}
bt_stop_all() {
  e2e_stop_host
  [ -n "${app_pid:-}" ] && { kill -TERM -- "-$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; }
  [ -n "$server_pid" ] && { kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }
  rm -rf "$scratch"
}
trap bt_stop_all EXIT

# Window-relative places, read off the shots at 1440×900: the top bar's third tab (策略), the
# first strategy row, and in the backtest view's set-up bar (right of the 226-wide list column)
# the period box, the capital field, the settings chip, 添加股票 and 开始回测.
tab_x() { echo $((X + 111 + 82 * $1)); }
bt_window() {
  e2e_main_window
  echo "window at $X,$Y size ${WIDTH}x$HEIGHT"
  tab_y=$((Y + 28))
  row_x=$((X + 80))
  row0_y=$((Y + 212))
  bar_y=$((Y + 110))
}

stage_sign_in() {
  bt_start_server
  bt_start_app first
  bt_window
  e2e_sign_in_demo
}

stage_open_backtest() {
  click "$(tab_x 2)" "$tab_y"
  sleep 3
  click "$row_x" "$row0_y"
  sleep 2
  shot backtest_view
}

# 添加股票: the keys typed into its search, the first match taken; given names, a shot of the open
# search before and after the keys.
bt_add_stock() {
  click $((X + ${ADD_X:-905})) "$bar_y"
  sleep 1.5
  if [ -n "${2:-}" ]; then shot "$2"; fi
  type_text "$1"
  sleep 1.5
  if [ -n "${3:-}" ]; then shot "$3"; fi
  key Return
  sleep 1.5
}

stage_add_stock() {
  bt_add_stock gzmt search_dialog search_gzmt
  shot stock_added
}

stage_period() {
  click $((X + ${PERIOD_X:-484})) "$bar_y"
  sleep 1.5
  shot period_dialog
  # 最近三年, the fourth quick range of the left column.
  click $((X + ${PRESET_X:-440})) $((Y + ${PRESET3_Y:-403}))
  sleep 1.2
  shot period_three_years
}

stage_settings() {
  click $((X + ${RISK_X:-769})) "$bar_y"
  sleep 1.2
  shot settings_popup
  # 免佣 of the buy-fee row.
  click $((X + ${FREE_X:-721})) $((Y + ${FREE_Y:-474}))
  sleep 0.8
  shot settings_free_buy_fee
  # A click outside closes it.
  click $((X + 900)) $((Y + 700))
  sleep 0.8
}

stage_capital() {
  click $((X + ${CAPITAL_X:-639})) "$bar_y"
  key ctrl+a BackSpace
  type_text "300000"
  sleep 0.5
  shot capital_typed
}

stage_run() {
  # The run's answer waits 3 s, so the spinner is there to see.
  dev_post dev/fault '{"mode": "slow", "count": 1, "delayMs": 3000, "path": "strategy/test"}' \
    || fail "the development server did not take the slow answer"
  click $((X + ${START_X:-1317})) "$bar_y"
  sleep 1
  shot running_spinner
  sleep 6
  shot run_done
}

bt_quit_app() {
  key ctrl+q
  for _ in $(seq 1 50); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$app_pid" 2>/dev/null; then fail "the app did not quit on Ctrl+Q"; fi
}

stage_restart() {
  bt_quit_app
  bt_start_app second
  bt_window
  sleep 3
  shot restarted
  stage_open_backtest
  shot same_setup
}

# The prefs file of the app, one key set (the app closed): key, JSON value.
bt_set_pref() {
  local prefs
  prefs="$(find "$XDG_CONFIG_HOME" -name preferences.json | head -n 1)"
  [ -n "$prefs" ] || fail "no preferences file"
  python3 - "$prefs" "$1" "$2" <<'PY'
import json, sys
p, key, value = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
d = json.load(open(p))
d[key] = value
json.dump(d, open(p, "w"), ensure_ascii=False)
PY
}

# The same screens in the dark theme: the app closed, its stored theme set to dark, started again.
stage_dark() {
  bt_quit_app
  bt_set_pref theme_mode '"dark"'
  bt_start_app dark
  bt_window
  sleep 3
  stage_open_backtest
  click $((X + ${RISK_X:-769})) "$bar_y"
  sleep 1.2
  shot dark_settings_popup
  click $((X + 900)) $((Y + 700))
  sleep 0.8
  click $((X + ${PERIOD_X:-484})) "$bar_y"
  sleep 1.5
  shot dark_period_dialog
  key Escape
  sleep 0.8
}

# The results' left column scrolled to its end, the ranking in sight, and a shot of it.
bt_scroll_to_ranking() {
  xdotool mousemove $((X + 480)) $((Y + 600))
  for _ in 1 2 3 4 5 6; do xdotool click 5; sleep 0.1; done
  sleep 0.5
  shot "$1"
}

# The results of a run in the workbench: the curve, the metrics and the ranking on the left, the
# review's and the trades' column on the right; then a legend entry switched off and on again.
stage_results() {
  click $((X + ${START_X:-1317})) "$bar_y"
  sleep 8
  shot results_two_columns
  click $((X + ${LEGEND_X:-453})) $((Y + ${LEGEND_Y:-198}))
  sleep 1
  shot results_legend_off
  click $((X + ${LEGEND_X:-453})) $((Y + ${LEGEND_Y:-198}))
  sleep 1
  shot results_legend_on
  # The left column scrolled to its end, a row of the ranking chooses that stock for the review.
  bt_scroll_to_ranking results_ranking
  click $((X + ${RANK_X:-300})) $((Y + ${RANK_Y:-796}))
  sleep 2
  shot results_row_chosen
}

# Traditional characters (the light theme again): the app closed, its stored language set,
# started again. B1's hits and a hit's right-click menu, the backtest view, the stock search, a
# run's results and the ranking, the canvas editor from a strategy's menu and its 全景解读: every
# text in traditional characters, the names of stocks and strategies too.
stage_traditional() {
  bt_quit_app
  bt_set_pref theme_mode '"light"'
  bt_set_pref app_language_preference '"traditional"'
  bt_start_app traditional
  bt_window
  sleep 3
  shot traditional_home
  click $((X + ${SIDEBAR_X:-60})) $((Y + ${SIDEBAR_B1_Y:-120}))
  sleep 4
  shot traditional_screening
  right_click $((X + ${LIST_X:-250})) $((Y + ${LIST_ROW1_Y:-234}))
  shot traditional_row_menu
  key Escape
  sleep 0.5
  stage_open_backtest
  bt_add_stock gzmt "" traditional_search
  bt_add_stock jygf
  shot traditional_two_stocks
  click $((X + ${START_X:-1317})) "$bar_y"
  sleep 8
  shot traditional_results
  bt_scroll_to_ranking traditional_ranking
  # The first strategy's menu: 編輯策略 (its second entry) opens the canvas editor.
  right_click "$row_x" "$row0_y"
  key Down Down Return
  sleep 2
  shot traditional_canvas_editor
  click $((X + ${EXPLAIN_X:-1325})) $((Y + ${EXPLAIN_Y:-802}))
  sleep 1.5
  shot traditional_explanation
  key Escape
  sleep 1
}

# The server stopped: a request fails and the status bar says the service is gone; the server
# started again on the same port and data: within a few seconds, with no request of the user, the
# status bar says it is back, and a run goes through.
stage_server_restart() {
  kill "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
  click "$(tab_x 2)" "$tab_y"
  sleep 2
  click "$row_x" "$row0_y"
  sleep 2
  click $((X + ${START_X:-1317})) "$bar_y"
  sleep 4
  shot server_stopped
  bt_start_server
  sleep 8
  shot server_back
  # The server kept the session: a run goes through again.
  click $((X + ${START_X:-1317})) "$bar_y"
  sleep 8
  shot server_back_run
}

# The settings dialog from the top bar's gear, scrolled to its end: 四大平台支持's 查看/获取 opens
# the client downloads, where no card is marked as this device (a Linux build is none of the four
# clients).
stage_clients() {
  click $((X + ${GEAR_X:-1357})) "$tab_y"
  sleep 2
  xdotool mousemove $((X + 700)) $((Y + 500))
  for _ in $(seq 1 30); do xdotool click 5; sleep 0.05; done
  sleep 1
  shot settings_about
  click $((X + ${CLIENTS_X:-841})) $((Y + ${CLIENTS_Y:-294}))
  sleep 1.5
  shot client_downloads
  key Escape
  sleep 0.8
  key Escape
  sleep 0.8
}

# The review of the run's first stock in the workbench's right column: a click on the chart
# switches its crosshair on and a move puts it on a marked bar (the strip shows that bar and its
# trade chip); the pointer resting on a row's 理由 shows the reason card; a tap on a row centres
# its bar; the handle under the chart is dragged down 60 (the height stored at once). Places
# read off the shots at 1440×900.
review_height() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get("backtest_chart_height", "none"))' "$(find "$XDG_CONFIG_HOME" -name preferences.json | head -n 1)"; }
stage_review() {
  shot review_after_run
  # The pointer over the chart: its crosshair and the strip follow the bar under it.
  click $((X + ${CHART_X:-1100})) $((Y + ${CHART_Y:-300}))
  xdotool mousemove $((X + ${MARK_X:-1000})) $((Y + ${CHART_Y:-300}))
  sleep 0.8
  shot review_pointer
  xdotool mousemove $((X + ${REASON_X:-965})) $((Y + ${ROW_Y:-568}))
  sleep 1.2
  shot reason_card
  # A tap on the first trade centres its bar: the strip shows that bar with its trade chip.
  click $((X + ${ROW_TAP_X:-1116})) $((Y + ${ROW_Y:-568}))
  sleep 1
  shot row_tap_centred
  # The pointer on the located bar, the marked one (its place read off the shot of the tap).
  xdotool mousemove $((X + ${MARK_BAR_X:-911})) $((Y + ${CHART_Y:-300}))
  sleep 0.8
  shot review_pointer_on_marked_bar
  [ "$(review_height)" = none ] || fail "a chart height was stored before any drag: $(review_height)"
  xdotool mousemove $((X + ${HANDLE_X:-1100})) $((Y + ${HANDLE_Y:-502})) mousedown 1
  sleep 0.3
  for dy in 20 40 60; do
    xdotool mousemove $((X + ${HANDLE_X:-1100})) $((Y + ${HANDLE_Y:-502} + dy))
    sleep 0.2
  done
  xdotool mouseup 1
  sleep 0.8
  shot handle_dragged
  dragged_height="$(review_height)"
  [ "$dragged_height" != none ] || fail "the drag stored no chart height"
}

# After the restart the stored height is what the review starts from.
stage_height_kept() {
  [ "$(review_height)" = "$dragged_height" ] || fail "the stored height changed over the restart: $(review_height)"
  click $((X + ${START_X:-1317})) "$bar_y"
  sleep 6
  shot height_kept_after_restart
}

# Six stocks in a small window: five more through the stock search; at 1024×700 and at the
# narrowest (960×700) the settings chip and the stocks take a second row under the rest, every
# control whole; the chips that do not fit scroll behind arrows, the right one brings the last
# chip and its × into view, and that × removes it. Then the window's own size again.
stage_small_window() {
  for query in payh ndsd wka zgpa wly; do
    click $((X + ${ADD_X:-905})) "$bar_y"
    sleep 1.5
    type_text "$query"
    sleep 1.5
    key Return
    sleep 1.5
  done
  shot six_stocks
  local w
  for w in 1024 960; do
    xdotool windowsize "$win" "$w" 700
    sleep 2
    shot "small_${w}_two_rows"
    click $((X + w - ${ARROW_FROM_RIGHT:-27})) $((Y + ${SECOND_ROW_Y:-145}))
    sleep 0.8
    click $((X + w - ${ARROW_FROM_RIGHT:-27})) $((Y + ${SECOND_ROW_Y:-145}))
    sleep 0.8
    shot "small_${w}_last_chip"
  done
  # The last chip's ×, just left of the right arrow.
  click $((X + 960 - ${LAST_CLOSE_FROM_RIGHT:-52})) $((Y + ${SECOND_ROW_Y:-145}))
  sleep 1
  shot small_last_chip_removed
  xdotool windowsize "$win" "$WIDTH" "$HEIGHT"
  sleep 2
  shot back_to_full_size
}

# A card of the desktop screening page, right-clicked (its long press), backtests its stock with a
# chosen strategy in the editor page, which runs by itself; then the editor layout's results.
# The host reports where its widgets are (WIDGET lines), so no place is read off a shot.
# The bar of the trade: the pointer goes across the review chart from its left edge, a step
# narrower than a bar, until the strip shows a trade chip for the bar under it.
walk_pointer_to_marked_bar() {
  local cx cy x seen
  read -r cx cy <<< "$(where reviewChart)"
  [ -n "$cx" ] || fail "no review chart"
  for x in $(seq $((cx - 700)) 8 $((cx + 700))); do
    xdotool mousemove "$x" "$cy"
    sleep 0.35
    seen="$(wc -l < "$log")"
    sleep 0.35
    if tail -n +"$((seen + 1))" "$log" | grep -q '^WIDGET tradeChip '; then
      echo "marked bar at x=$x"
      sleep 0.5
      return 0
    fi
  done
  fail "no bar of the review chart shows a trade chip"
}

stage_screening_walk() {
  [ -n "${app_pid:-}" ] && bt_quit_app
  e2e_start_host walk "$build_dir/bin/desktop_screening_host"
  wait_lines '^READY' 1
  e2e_place_host_window 1.5
  e2e_close_guide
  click_fresh saveAndScreen
  expect_page CustomStrategyScreeningPage
  wait_lines '^SCAN ' 1
  sleep 2.5
  shot screening_page
  click_fresh card0 3
  sleep 1
  shot action_sheet
  click_fresh actionBacktest
  sleep 1.5
  shot apply_sheet
  click_fresh applyRow1
  expect_page StrategyEditorPage 2
  sleep 0.8
  shot editor_running
  # The tabs come only with results: the run has ended.
  wait_lines '^WIDGET tabPerformance ' 1
  sleep 1.5
  shot editor_performance
  click_fresh legend0
  sleep 1
  shot legend_off
  click_fresh legend0
  sleep 1
  shot legend_on
  click_fresh tabReview
  sleep 2
  local chart
  chart="$(where reviewChart)"
  [ -n "$chart" ] || fail "no review chart"
  # shellcheck disable=SC2086
  click $chart
  sleep 0.8
  shot review_pointer
  click_fresh tabTrades
  sleep 1.5
  shot trades
  click_fresh reason0
  sleep 1.2
  shot reason_sheet
  key Escape
  sleep 1
  shot reason_closed
  # A row: the review tab with that trade's bar in the middle of the chart, the pointer on it.
  click_fresh tradeRow0
  sleep 1.5
  shot row_tap_review
  walk_pointer_to_marked_bar
  shot row_tap_pointer_on_bar
  e2e_stop_host
}

if [ "${BT_ONLY:-}" = traditional ]; then
  stage_sign_in
  stage_traditional
  stage_server_restart
  stage_clients
  bt_stop_all
  trap - EXIT
  echo "$e2e_name: done; screenshots in $out"
  exit 0
elif [ "${BT_ONLY:-}" != walk ]; then
  stage_sign_in
  stage_open_backtest
  stage_add_stock
  stage_period
  stage_settings
  stage_capital
  stage_run
  stage_review
  stage_restart
  stage_height_kept
  stage_dark
  stage_results
  stage_small_window
  stage_traditional
  stage_server_restart
  stage_clients
fi
stage_screening_walk

bt_stop_all
trap - EXIT
echo "$e2e_name: done; screenshots in $out"

# shellcheck shell=bash
# The custom strategy stage of scripts/e2e_screening.sh (sourced by it, run after the built-in
# pages): the demo account's pinned strategy opened from the sidebar, the strategy chip's tooltip,
# "改条件" (the editor dialog), "改条件" again with a condition added and the editor's own "保存并选股"
# (the dialog closes, the list shows the new hits), "加到首页" on a strategy that is not pinned and
# "去回测" (the workbench opens); the sidebar's highlight follows the strategy shown.
# Window-relative places at text scale 1; each can be moved from the outside.
e2e_custom_strategy_stage() {
  local pinned_y="${SIDEBAR_PINNED_Y:-333}" chip_x="${CHIP_X:-430}" edit_x="${EDIT_X:-530}"
  local top_y="${CUSTOM_TOP_Y:-82}"

  # The pinned strategy in the sidebar's 自定义选股 group: its hits beside the chart.
  shot custom_sidebar
  # shellcheck disable=SC2046
  click $(at 66 "$pinned_y")
  sleep 5
  shot custom_pinned_strategy

  # The chip's tooltip: the name and the plain-language buy rule.
  # shellcheck disable=SC2046
  xdotool mousemove $(at "$chip_x" "$top_y")
  sleep 1.5
  shot custom_chip_tooltip

  # 改条件: the editor dialog over the page; a click beside the card leaves it open.
  # shellcheck disable=SC2046
  click $(at "$edit_x" "$top_y")
  sleep 2
  shot custom_editor_dialog
  # shellcheck disable=SC2046
  click $(at 20 $((HEIGHT - 20)))
  sleep 1
  shot custom_editor_after_outside_click
  # shellcheck disable=SC2046
  click $(at "${EDITOR_CLOSE_X:-$((WIDTH * 95 / 100 - 27))}" "${EDITOR_CLOSE_Y:-$((HEIGHT * 7 / 100 + 27))}")
  sleep 1.5
  shot custom_editor_closed

  # 改条件 again: the buy row copied (a second condition), then the editor's own 保存并选股 closes
  # the dialog and screens the changed strategy: other hits.
  # shellcheck disable=SC2046
  click $(at "$edit_x" "$top_y")
  sleep 2
  # shellcheck disable=SC2046
  click $(at "${ROW_COPY_X:-1217}" "${ROW_COPY_Y:-302}")
  sleep 1
  shot custom_condition_changed
  # shellcheck disable=SC2046
  click $(at "${SAVE_SCREEN_X:-1232}" "${SAVE_SCREEN_Y:-157}")
  sleep 5
  shot custom_saved_and_screened

  # Another strategy, not pinned, from the workbench's list (去全市场选股): no sidebar entry is
  # lit while the page shows it; "加到首页" pins it, and its new entry lights up.
  # shellcheck disable=SC2046
  click $(at "${WORKBENCH_TAB_X:-265}" "${TAB_Y:-28}")
  sleep 3
  shot custom_workbench
  # shellcheck disable=SC2046
  click $(at "${MY_STRATEGY_SCREEN_X:-177}" "${MY_STRATEGY_2_Y:-267}")
  sleep 5
  shot custom_unpinned_strategy
  # shellcheck disable=SC2046
  click $(at "${PIN_X:-631}" "$top_y")
  sleep 2.5
  shot custom_pinned_to_home

  # 去回测 (now beside 改条件): the workbench with this strategy and the chart's stock.
  # shellcheck disable=SC2046
  click $(at "${BACKTEST_X:-624}" "$top_y")
  sleep 4
  shot custom_backtest
}

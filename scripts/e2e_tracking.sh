#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it), the demo account signs in and opens "模拟组合": the tracking pool with its statistics beside
# the chart of the chosen position. The tabs are switched, a position is added with "+" (a stock
# searched, the form saved), one is closed through its row menu, "生成战绩海报" opens the review,
# whose summary is copied (and read back from the clipboard) and whose poster is saved through the
# save panel (the file is then looked for and copied beside the shots). A screenshot of the whole
# screen at every step.
#   bash scripts/e2e_tracking.sh [screenshot folder, default /tmp/e2e-tracking]
# Not part of CTest. Needs xvfb, xdotool, xclip and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_tracking
out="${1:-/tmp/e2e-tracking}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb
e2e_scratch_home
e2e_start_app

e2e_main_window
e2e_sign_in_demo

# Window-relative places (text scale 1): the sidebar's 模拟组合; the list column after the sidebar
# with the status tabs, "+" and reload on top, then the filter field and the rows (62 high).
at() { echo $((X + $1)) $((Y + $2)); }
row_y() { echo $((172 + 62 * $1)); }

# shellcheck disable=SC2046
click $(at "${SIDEBAR_X:-66}" "${PORTFOLIO_Y:-461}")
sleep 4
shot tracking_page

# The tabs: 已平仓 (its two closed positions, the first charted with both marks), 全部, back to 在仓中.
# shellcheck disable=SC2046
click $(at 222 77)
sleep 3
shot closed_tab
# shellcheck disable=SC2046
click $(at 269 77)
sleep 3
shot all_tab
# shellcheck disable=SC2046
click $(at 174 77)
sleep 3
shot holding_tab

# "+": the tracking dialog without a stock; its stock box opens the search.
# shellcheck disable=SC2046
click $(at 313 77)
sleep 2
shot add_dialog
# shellcheck disable=SC2046
click $(at 696 222)
sleep 1.5
type_text "gzmt"
sleep 1.5
shot stock_search
key Return
sleep 2.5
shot stock_chosen
# "立即加入模拟跟踪": the pool gains it and the page loads again by itself.
# shellcheck disable=SC2046
click $(at 696 706)
sleep 3
shot added

# The first row's menu: 平仓结算... (its fourth entry), then the close dialog filled with the
# current price; Enter settles there.
# shellcheck disable=SC2046
right_click $(at 256 "$(row_y 0)")
shot row_menu
key Down Down Down Down Return
sleep 1.5
shot close_dialog
key Return
sleep 3
shot closed

# "生成战绩海报": the review of the whole pool over the dimmed page.
# shellcheck disable=SC2046
click $(at 1308 112)
sleep 2
shot review

# "复制摘要": the text on the clipboard, read back.
# shellcheck disable=SC2046
click $(at 595 726)
sleep 0.8
shot summary_copied
summary="$(xclip -selection clipboard -o 2>/dev/null || true)"
printf '%s\n' "$summary" > "$out/summary.txt"
case "$summary" in
  "📊【Tavo量化 · 模拟跟踪复盘】"*"💡 数据基于公开市场客观量化统计与模拟跟踪，不构成投资建议") ;;
  *) fail "the clipboard does not hold the review summary: $summary" ;;
esac
echo "summary: $(printf '%s\n' "$summary" | wc -l) lines"

# "保存海报": the save panel with the suggested name; Enter keeps it.
# shellcheck disable=SC2046
click $(at 745 726)
sleep 2.5
shot save_panel
key Return
sleep 2
shot poster_saved
saved="$(find "$HOME" -name 'Tavo量化_模拟复盘_*.png' 2>/dev/null | head -n 1)"
[ -n "$saved" ] || fail "the save wrote no poster under the home folder"
cp "$saved" "$out/saved_poster.png"
width="$(identify -format '%w' "$saved")"
[ "$width" = 1080 ] || fail "the poster is $width pixels wide, not 1080"
echo "poster: $saved (${width} px wide), copied to $out/saved_poster.png"

e2e_finish_app

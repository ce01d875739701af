#!/usr/bin/env bash
# End to end under a virtual X server: the desktop screening host (tests/e2e/desktop_screening_host.cpp)
# signs in with the demo account on its own development server and opens the strategy editor page
# on the demo's first strategy. 保存并选股 there pushes the desktop strategy screening page; then
# 筛选 opens the drawer, a tag and an industry (searched with "yh") are chosen and 确定 runs; the
# search takes "yh"; the window is narrowed with xdotool and a card tapped, which pushes the
# full-screen K-line page, and widened again, which closes it; 改条件 opens the editor from the
# page, its buy row is copied into a second condition and the editor's 保存并选股 brings the page
# back with exactly one new run of the changed strategy. Once light, once dark in traditional
# characters. A screenshot of the whole screen at every step.
#   bash scripts/e2e_desktop_screening.sh [screenshot folder, default /tmp/e2e-desktop-screening]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_desktop_screening
out="${1:-/tmp/e2e-desktop-screening}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb desktop_screening_host

host_bin="${TAVO_BUILD_DIR:-$here/build}/bin/desktop_screening_host"
e2e_scratch_home
e2e_host_cleanup

win=""
point_into_window() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + 20))
  sleep 0.2
}
scans() { count '^SCAN '; }
expect_scans() {
  wait_lines '^SCAN ' "$1"
  echo "scans: $(scans)"
}

run() {
  e2e_start_host "$1" "$host_bin" "${@:2}"
  wait_lines '^READY' 1
  e2e_place_host_window 1.5
  e2e_close_guide
  shot editor

  # The editor's own 保存并选股: the screening page pushed with its first run (one).
  click_fresh saveAndScreen
  expect_page CustomStrategyScreeningPage
  expect_scans 1
  sleep 2.5
  [ "$(scans)" -eq 1 ] || fail "the first 保存并选股 ran $(scans) scans"
  shot screening_page

  # 筛选: the drawer; a tag, an industry searched with "yh", then 确定 runs again.
  click_fresh filterButton
  sleep 1
  shot drawer
  click_fresh drawerTag2
  sleep 0.6
  shot drawer_tag
  click_fresh drawerIndustry
  sleep 1.2
  type_text "yh"
  sleep 1
  shot industry_picker
  # The picker is centred over the 1440-wide window: its third tile, the second match (银行).
  click "${BANK_TILE_X:-654}" "${BANK_TILE_Y:-272}"
  sleep 1
  shot drawer_industry
  before="$(scans)"
  click_fresh drawerConfirm
  expect_scans $((before + 1))
  sleep 2
  shot confirmed

  # A search "yh" over the hits.
  click_fresh searchInput
  type_text "yh"
  sleep 1.5
  shot search_yh
  key ctrl+a BackSpace
  sleep 1

  # Narrow: the column alone; a card pushes the full-screen K-line page, which closes when widened.
  xdotool windowsize "$win" 600 820
  sleep 2
  shot narrow
  click_fresh card0
  expect_page KlineBrowserPage
  sleep 2.5
  shot narrow_kline
  xdotool windowsize "$win" 1440 860
  expect_page CustomStrategyScreeningPage 2
  sleep 2
  shot widened

  # 改条件 → the editor; the buy row copied (a second condition), then its 保存并选股 closes it
  # and the page screens the changed strategy exactly once: new hits.
  click_fresh editConditions
  expect_page StrategyEditorPage 2
  sleep 1.5
  shot edit_conditions
  click_fresh rowDuplicate
  sleep 1
  shot condition_changed
  before="$(scans)"
  hits_before="$(grep '^SCAN ' "$log" | tail -n 1)"
  click_fresh saveAndScreen
  expect_page CustomStrategyScreeningPage 3
  expect_scans $((before + 1))
  sleep 2.5
  [ "$(scans)" -eq $((before + 1)) ] || fail "保存并选股 ran $(($(scans) - before)) scans, not one"
  echo "before: $hits_before; after: $(grep '^SCAN ' "$log" | tail -n 1)"
  shot rescanned

  e2e_stop_host
}

run light
run dark --dark --traditional
echo "$e2e_name: done; screenshots in $out"

#!/usr/bin/env bash
# End to end under a virtual X server: the screening layout host (tests/e2e/screening_layout_host.cpp)
# shows a stock list beside the select-a-stock placeholder; xdotool picks a stock, types into the
# labelled parameter fields, then resizes the window so that the layout's width crosses 680 and the
# window falls below 650 (the list alone), and adds a vertical and a horizontal fold. Twice: once
# light, once dark in traditional characters. A screenshot of the whole screen is taken at every
# step; the arrangement the host reports after each step is checked.
#   bash scripts/e2e_screening_layout.sh [screenshot folder, default /tmp/e2e-screening-layout]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_screening_layout
out="${1:-/tmp/e2e-screening-layout}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb screening_layout_host

host_bin="${TAVO_BUILD_DIR:-$here/build}/bin/screening_layout_host"
e2e_scratch_home
e2e_host_cleanup

win=""

# Without a window manager the keys go to the window under the pointer.
point_into_window() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove $((X + WIDTH - 40)) $((Y + 40))
  sleep 0.2
}
expect_line() {
  local want="$1"
  wait_lines "^$want\$" 1
  echo "seen: $want"
}
# Runs a command, waits for the next arrangement the host reports and checks it holds every
# given text.
expect_state() {
  local before
  before="$(count '^STATE ')"
  "${@:3}"
  wait_lines '^STATE ' $((before + 1))
  sleep 0.6 # a later report of the same change, if any, supersedes this one
  local got
  got="$(grep '^STATE ' "$log" | tail -n 1)"
  for want in $1 $2; do
    case "$got" in
      *" $want"*) ;;
      *) fail "expected '$want', got '$got'" ;;
    esac
  done
  echo "state: $got"
}
resize() { xdotool windowsize "$win" "$1" "$2"; }

run() {
  e2e_start_host "$1" "$host_bin" "${@:2}"
  wait_lines '^READY' 1
  win="$(grep '^READY' "$log" | head -n 1 | awk '{print $2}')"
  wait_lines '^STATE ' 1
  sleep 0.3
  grep '^STATE ' "$log" | tail -n 1 | grep -q ' w=1080 mode=row list=380x' || fail "not a 380 list in a 1080 row at the start"
  shot placeholder

  # A stock from the list replaces the placeholder with its detail.
  click_widget listRow0
  expect_line 'SELECTED 600519'
  wait_lines '^WIDGET holdField ' 1
  sleep 0.3
  shot detail

  # The two collapsed fields of the header and the expanded one of the detail take typed values.
  click_widget kdjField
  type_text "13"
  expect_line 'VALUE kdjField 13'
  click_widget ratioField
  type_text "1.5"
  expect_line 'VALUE ratioField 1.5'
  click_widget holdField
  type_text "5"
  expect_line 'VALUE hold 5'
  shot fields_typed

  # The list column follows the layout's width (the window's less the 200 of the sidebar).
  expect_state 'w=680' 'list=380x' resize 880 800
  shot width_680
  expect_state 'w=679' 'list=300x' resize 879 800
  shot width_679
  expect_state 'w=600' 'list=276x' resize 800 800
  shot width_600
  expect_state 'w=500' 'list=250x' resize 700 800
  shot width_500
  # Below 650 the window shows the list alone; the detail comes back with the room.
  expect_state 'mode=list' 'divider=0' resize 640 800
  shot window_640
  expect_state 'mode=row' 'list=380x' resize 1280 800
  shot wide_again

  # F2: a 20 wide vertical fold in the middle of the layout takes the split (530 into it).
  point_into_window
  expect_state 'list=530x' 'gap=20' key F2
  shot vertical_fold
  # F3: a horizontal fold stacks the detail above the list, 20 apart.
  expect_state 'mode=stacked' 'gap=20' key F3
  shot horizontal_fold
  expect_state 'mode=row' 'divider=1' key F4
  shot no_fold
  e2e_stop_host
}

run light
run dark --dark --traditional
echo "e2e_screening_layout: done; screenshots in $out"

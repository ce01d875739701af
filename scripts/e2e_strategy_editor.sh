#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server (as scripts/run.sh starts
# it), the demo account signs in, the pointer rests on the sidebar's pinned strategy "均线金叉" until
# its hint shows the buy rule as a sentence ("MA5 向上穿过(金叉) MA20"), then the custom group's "+"
# opens the dialog that manages the pinned strategies, whose rows read their rules the same way.
# A screenshot of the whole screen is taken at every step.
#   bash scripts/e2e_strategy_editor.sh [screenshot folder, default /tmp/e2e-strategy]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_strategy_editor
out="${1:-/tmp/e2e-strategy}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb
e2e_scratch_home
e2e_start_app

# Where the expanded sidebar (140 px) puts the custom group: its first tile and the "+" of its title.
SIDEBAR_TILE_X=80 PINNED_TILE_Y=333 ADD_BUTTON_X=120 ADD_BUTTON_Y=297

e2e_main_window
shot login_page

e2e_sign_in_demo

# The expanded sidebar (140 px) lists the built-in screens, then the custom group with the
# demo's pinned strategy; the pointer rests on it until the hint shows.
sx=$((X + SIDEBAR_TILE_X))
xdotool mousemove "$sx" $((Y + PINNED_TILE_Y))
sleep 0.3
xdotool mousemove $((sx + 2)) $((Y + PINNED_TILE_Y + 1))
sleep 2.5
shot pinned_hint

# The custom group's "+" beside its title opens the dialog of the pinned strategies.
xdotool mousemove "$cx" "$cy"
sleep 0.5
click $((X + ADD_BUTTON_X)) $((Y + ADD_BUTTON_Y))
sleep 2
shot manage_pinned
e2e_finish_app

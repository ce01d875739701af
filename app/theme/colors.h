#pragma once
// Direction colours (rise/fall by the chosen price convention) and the neutral outline colours.
// Functions that depend on the brightness take the dark flag of the theme in effect first.
#include <QColor>

namespace tavo {

// A rise is shown in green: "green_up" yes, "red_up" no, anything else follows the script
// (traditional characters in effect). Read at every call, so a change shows on the next paint.
bool isGreenUp();

QColor upColor(bool dark);
QColor downColor(bool dark);
// upColor above zero, downColor below, grey for zero and for a value that is neither (NaN).
QColor colorBySign(bool dark, double value);

// 0xFF4A5568 (dark) / 0xFFCBD5E0 (light) at 60 % opacity: outlines of dialog cards and menus.
QColor mutedColor(bool dark);
// The same greys at 50 %: the border and divider colour of cards, fields and separators.
QColor borderColor(bool dark);

} // namespace tavo

#pragma once
// The fixed colours the boards share.
#include "theme/theme_palette.h"

#include <QColor>

namespace tavo {

// Secondary texts: #A0AEC0 in dark mode, #718096 in light mode.
inline QColor boardSecondaryGrey(bool dark)
{
    return dark ? QColor(0xA0, 0xAE, 0xC0) : QColor(0x71, 0x80, 0x96);
}

// Names and plain figures: #E2E8F0 in dark mode, #2D3748 in light mode.
inline QColor boardNameInk(bool dark)
{
    return dark ? QColor(0xE2, 0xE8, 0xF0) : QColor(0x2D, 0x37, 0x48);
}

// Reasons and theme labels: #38BDF8 in dark mode, #0284C7 in light mode.
inline QColor boardReasonInk(bool dark)
{
    return dark ? QColor(0x38, 0xBD, 0xF8) : QColor(0x02, 0x84, 0xC7);
}

// The standard scheme's primary colour, whatever scheme the user chose.
inline QColor boardAccent(bool dark)
{
    return themeAccentColor(dark);
}

// The slate colour of the cards.
inline QColor boardSlate()
{
    return QColor(0x4A, 0x55, 0x68);
}

} // namespace tavo

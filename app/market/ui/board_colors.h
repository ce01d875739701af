#pragma once
// The fixed colours of the sector directory and the constituents view: a rise, an inflow or
// buying in red, a fall, an outflow or selling in green, whatever the user's price colours are.
#include <QColor>

namespace tavo {

inline QColor boardRiseColor(bool dark)
{
    return dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xD3, 0x2F, 0x2F);
}

inline QColor boardFallColor(bool dark)
{
    return dark ? QColor(0x30, 0xD1, 0x58) : QColor(0x38, 0x8E, 0x3C);
}

// ≥ 0 rises (a change or an amount of exactly 0 reads as a rise).
inline QColor boardSignColor(bool dark, double value)
{
    return value >= 0 ? boardRiseColor(dark) : boardFallColor(dark);
}

} // namespace tavo

/*
 * Keeps a constant table of eight moving-average periods, each with a caption, a mask bit and a
 * colour per theme; callers get a reference to the one shared array.
 */
#pragma once
// The moving-average overlays of the main pane, in their fixed order.
#include <QRgb>
#include <QString>
#include <array>

namespace tavo {

struct MovingAverageLine {
    // Powers of two, so one integer can hold a choice of lines: 5 means MA5 and MA20.
    int maskBit;
    int period;
    const char* caption;
    QRgb darkColor;
    QRgb lightColor;

    QString captionText() const { return QString::fromLatin1(caption); }
    QRgb color(bool dark) const { return dark ? darkColor : lightColor; }
};

inline const std::array<MovingAverageLine, 8>& movingAverageLines()
{
    static const std::array<MovingAverageLine, 8> lines{{
        {1, 5, "MA5", 0xFFEAB308, 0xFFCA8A04},
        {2, 10, "MA10", 0xFFC084FC, 0xFF9333EA},
        {4, 20, "MA20", 0xFF2DD4BF, 0xFF0D9488},
        {8, 30, "MA30", 0xFF818CF8, 0xFF4F46E5},
        {16, 60, "MA60", 0xFFF472B6, 0xFFDB2777},
        {32, 90, "MA90", 0xFFA3E635, 0xFF65A30D},
        {64, 120, "MA120", 0xFF94A3B8, 0xFF475569},
        {128, 250, "MA250", 0xFFD4A373, 0xFF8B5E34},
    }};
    return lines;
}

} // namespace tavo

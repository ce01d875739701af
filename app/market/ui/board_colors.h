#pragma once
// The fixed colours of the sector directory and the constituents view: a rise, an inflow or
// buying in red, a fall, an outflow or selling in green, whatever the user's price colours are;
// and the chips both draw.
#include "theme/theme_tokens.h"

#include <QColor>
#include <QPainter>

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

// What a painter's cached fonts and colours were made for.
struct BoardInkStamp {
    bool dark = false;
    ThemeScheme scheme = ThemeScheme::Standard;
    double textScale = 0;

    // Whether the theme has changed since; the stamp takes the new one.
    bool renew(const ThemeTokens& t)
    {
        if (textScale == t.textScale && dark == t.dark && scheme == t.scheme)
            return false;
        dark = t.dark;
        scheme = t.scheme;
        textScale = t.textScale;
        return true;
    }
};

// A text centred on a rounded fill.
inline void paintBoardChip(QPainter& p, const QRectF& box, const QString& text, const QColor& ink, const QColor& fill,
                           const QFont& font, qreal radius)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
}

} // namespace tavo

#pragma once
// A hit's count as a whole number in the theme's primary colour, on a faint fill and border of it.
#include "widgets/ui/painted_badge.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

namespace tavo {

struct HitCountBadge {
    static constexpr const char* kName = "HitCountBadge";
    struct Input {
        int count = 0;
        double fontSize = 10.5;
        bool operator==(const Input&) const = default;
    };

    static QString text(const Input& input) { return QString::number(input.count); }
    static QSizeF size(const Input& input);
    static void paint(QPainter& painter, const QRectF& box, const Input& input);
    // The same with the font made once by a host that paints many badges.
    static QFont font(const Input& input);
    static QSizeF size(const Input& input, const QFontMetricsF& metrics);
    static void paint(QPainter& painter, const QRectF& box, const Input& input, const QFont& font);
};

using HitCountBadgeWidget = PaintedBadge<HitCountBadge>;

} // namespace tavo

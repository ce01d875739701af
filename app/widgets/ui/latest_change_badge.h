#pragma once
// The latest trading day's change beside a hit's change on an earlier base date: "现" and the
// signed percentage in the rise or fall colour, on a faint fill of that colour.
#include "widgets/ui/painted_badge.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

namespace tavo {

struct LatestChangeBadge {
    static constexpr const char* kName = "LatestChangeBadge";
    static constexpr double kFontSize = 10.5;
    struct Input {
        double latestChange = 0; // percent
        bool dark = false;
        bool operator==(const Input&) const = default;
    };

    static QString prefix(); // "现", localised
    static QString valueText(const Input& input);
    static QSizeF size(const Input& input);
    static void paint(QPainter& painter, const QRectF& box, const Input& input);
    // The same with the fonts made once by a host that paints many badges.
    struct Fonts {
        QFont prefix;
        QFont value;
        QFontMetricsF prefixMetrics;
        QFontMetricsF valueMetrics;
        static Fonts current();
    };
    static QSizeF size(const Input& input, const Fonts& fonts);
    static void paint(QPainter& painter, const QRectF& box, const Input& input, const Fonts& fonts);
};

using LatestChangeBadgeWidget = PaintedBadge<LatestChangeBadge>;

} // namespace tavo

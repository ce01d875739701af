#pragma once
// A market cap in whole 亿 (85.9 reads 85亿) on a faint badge; at most two lines, the last cut
// with an ellipsis. Hosts show it only for a cap above 0.
#include "widgets/ui/painted_badge.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

namespace tavo {

struct MarketCapCell {
    static constexpr const char* kName = "MarketCapCell";
    struct Input {
        double marketCap = 0; // 亿
        bool dark = false;
        double fontSize = 11;
        bool operator==(const Input&) const = default;
    };

    // Truncated toward zero, then "亿" (localised).
    static QString text(double marketCap);
    // One line of the whole text.
    static QSizeF size(const Input& input);
    static void paint(QPainter& painter, const QRectF& box, const Input& input);
    // The same with the font made once by a host that paints many cells.
    static QFont font(const Input& input);
    static QSizeF size(const Input& input, const QFontMetricsF& metrics);
    static void paint(QPainter& painter, const QRectF& box, const Input& input, const QFont& font, const QFontMetricsF& metrics);
};

using MarketCapCellWidget = PaintedBadge<MarketCapCell>;

} // namespace tavo

#pragma once
// An industry name on a faint fill of a colour (the theme's primary colour unless given), right
// aligned and cut with an ellipsis when short of room. Empty for a blank text and for "ETF",
// which marks a fund rather than an industry.
#include "widgets/ui/painted_badge.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <optional>

namespace tavo {

struct IndustryBadge {
    static constexpr const char* kName = "IndustryBadge";
    struct Input {
        QString text;
        bool dark = false;
        std::optional<QColor> color;
        double fontSize = 11;
        bool bordered = false;
        bool operator==(const Input&) const = default;
    };

    // Blank after trimming, or "ETF" in any case.
    static bool isEmpty(const QString& text);
    // The name as shown (trimmed, in the script in effect).
    static QString displayText(const QString& text);
    static QColor colorOf(const Input& input);
    static QSizeF size(const Input& input);
    static void paint(QPainter& painter, const QRectF& box, const Input& input);
    // The same with the font made once by a host that paints many badges.
    static QFont font(const Input& input);
    static QSizeF size(const Input& input, const QFontMetricsF& metrics);
    static void paint(QPainter& painter, const QRectF& box, const Input& input, const QFont& font, const QFontMetricsF& metrics);
};

using IndustryBadgeWidget = PaintedBadge<IndustryBadge>;

} // namespace tavo

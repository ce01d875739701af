#pragma once
// The chip that names the built-in strategy a stock came from (bl 倍量, yd 异动, b1, b2, zxt 砖型),
// any other key in capitals and grey. Empty for an empty key.
#include "widgets/ui/painted_badge.h"

#include <QColor>
#include <QString>

namespace tavo {

struct StrategyTypeChip {
    static constexpr const char* kName = "StrategyTypeChip";
    static constexpr double kFontSize = 9.5;
    struct Input {
        QString key;
        bool operator==(const Input&) const = default;
    };

    // The key is compared lower-cased.
    static QString label(const QString& key);
    static QColor color(const QString& key, bool dark);
    static QSizeF size(const Input& input);
    static void paint(QPainter& painter, const QRectF& box, const Input& input);
};

using StrategyTypeChipWidget = PaintedBadge<StrategyTypeChip>;

} // namespace tavo

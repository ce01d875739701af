#pragma once
// A small chip of the quote strips: a glowing dot, a muted label and a value in the chip's
// colour on a faint fill of it. Compact chips (narrow or low windows) are smaller.
#include "widgets/ui/painted_badge.h"

#include <QColor>
#include <QString>

namespace tavo {

struct LabelValueChip {
    static constexpr const char* kName = "LabelValueChip";
    struct Input {
        QString label; // as shown (the caller localises); may be empty
        QString value;
        QColor color;
        double opacity = 1; // of the colour: a chip without a value is drawn faded
        bool compact = false;
        bool operator==(const Input&) const = default;
    };

    static double fontSize(bool compact) { return compact ? 8.5 : 10; }
    static double dotDiameter(bool compact) { return compact ? 3.5 : 4.5; }
    static double cornerRadius() { return 8; }
    static QSizeF size(const Input& input);
    static void paint(QPainter& painter, const QRectF& box, const Input& input);
};

using LabelValueChipWidget = PaintedBadge<LabelValueChip>;

} // namespace tavo

#pragma once
// The signal tags of a hit as small coloured bars, one per tag bit, lowest first. Empty (no size)
// when no bit is left.
#include "widgets/ui/painted_badge.h"

#include <QList>
#include <QSet>
#include <optional>

namespace tavo {

struct SignalTagBars {
    static constexpr const char* kName = "SignalTagBars";
    static constexpr double kLeadingGap = 4;
    static constexpr double kBarWidth = 10;
    static constexpr double kBarHeight = 3;
    static constexpr double kBarGap = 2;

    struct Input {
        qint64 mask = 0;
        std::optional<QSet<qint64>> allowed; // none: every bit
        int maxBars = -1;                      // the first so many bits only (none: all)
        bool operator==(const Input&) const = default;
    };

    // The bits drawn, lowest first.
    static QList<qint64> shownBits(const Input& input);
    static QSizeF size(const Input& input);
    // The same bars, as many of the first ones (one at least) as fit the width.
    static Input shrunkTo(const Input& input, double width);
    // The bars sit vertically centred in the box, from its left edge.
    static void paint(QPainter& painter, const QRectF& box, const Input& input);
};

using SignalTagBarsWidget = PaintedBadge<SignalTagBars>;

} // namespace tavo

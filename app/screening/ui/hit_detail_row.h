#pragma once
// The second row of a hit card: the code on the left; the market cap, the industry and the hit
// count on the right. A painter: lists call it for every visible row.
#include "screening/screening_result.h"

#include <QRectF>
#include <optional>

class QPainter;

namespace tavo {

struct HitDetailRow {
    static constexpr double kCodeSize = 11.5;
    static constexpr double kCodeBox = 55;

    struct Input {
        ScreeningHit hit;
        bool selected = false;
        bool dark = false;
    };

    struct Layout {
        QRectF code;
        std::optional<QRectF> marketCap;
        std::optional<QRectF> industry;
        std::optional<QRectF> count;
    };

    // The count the badge shows (shown only above 0).
    static int badgeCount(const ScreeningHit& hit) { return hit.hflsCount; }
    static Layout layout(const Input& input, const QRectF& box);
    // The width at which every part of the row shows whole.
    static double naturalWidth(const Input& input);
    static double naturalHeight();
    static void paint(QPainter& painter, const QRectF& box, const Input& input);
};

} // namespace tavo

#pragma once
// A hit on the desktop strategy screening page: a card with the name, the signal-tag bars and
// the change on a tinted box (and the latest day's badge on an earlier base date) over the code,
// the market cap, the industry and the hit count. A painter: the card list calls it for every
// card in view, so thousands of hits cost what the visible ones cost.
#include "screening/screening_result.h"
#include "widgets/ui/latest_change_badge.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <optional>

class QPainter;

namespace tavo {

struct StrategyHitCard {
    static constexpr double kHeight = 66;
    static constexpr double kPaddingX = 12;
    static constexpr double kPaddingY = 9;
    static constexpr double kRowGap = 6;
    static constexpr double kNameSize = 16;
    static constexpr double kChangeSize = 14;
    static constexpr double kDetailSize = 12;
    static constexpr double kCodeBox = 52;
    static constexpr double kRadius = 12;
    static constexpr double kSelectedBorder = 1.5;

    struct Input {
        ScreeningHit hit;
        bool selected = false;
        bool dark = false;
        QString period = QStringLiteral("101");
        std::optional<QSet<qint64>> allowedTags; // on the day period: the page's tag bits
        bool showLatestChange = false;           // the base date is not today
    };

    struct Layout {
        QRectF card;
        QRectF name;
        QRectF tags;
        int tagBars = -1; // fewer tag bars than the hit has, so the name stays whole
        QRectF change;
        std::optional<QRectF> latest;
        QRectF code;
        std::optional<QRectF> marketCap;
        std::optional<QRectF> industry;
        std::optional<QRectF> count;
    };

    // The latest day's badge stands after the change.
    static bool showsLatest(const Input& input) { return input.showLatestChange && input.hit.latestInc != input.hit.inc; }
    static int badgeCount(const ScreeningHit& hit) { return hit.hflsCount; }
    // The fonts and their measures of one frame: a list makes them once and paints every card with them.
    struct Fonts {
        QFont name;
        QFont change;
        QFont code;
        QFontMetricsF nameMetrics;
        QFontMetricsF changeMetrics;
        QFontMetricsF codeMetrics;
        // The second row's badges and the latest day's badge.
        QFont marketCap;
        QFont industry;
        QFont count;
        QFontMetricsF marketCapMetrics;
        QFontMetricsF industryMetrics;
        QFontMetricsF countMetrics;
        LatestChangeBadge::Fonts latest;
        static Fonts current();
    };

    static Layout layout(const Input& input, const QRectF& box, const Fonts& fonts);
    static Layout layout(const Input& input, const QRectF& box) { return layout(input, box, Fonts::current()); }
    static void paint(QPainter& painter, const QRectF& box, const Input& input, const Fonts& fonts);
    static void paint(QPainter& painter, const QRectF& box, const Input& input) { paint(painter, box, input, Fonts::current()); }
};

} // namespace tavo

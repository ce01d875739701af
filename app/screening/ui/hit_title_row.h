#pragma once
// The first row of a hit card: the name, the signal-tag bars of the chosen period and the change.
// On an earlier base date the change of that day stands beside the latest day's change badge,
// each with a tooltip that says which day it is. A painter: lists call it for every visible row.
#include "config/signal_tags.h"
#include "screening/screening_result.h"
#include "widgets/ui/signal_tag_bars.h"

#include <QDate>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

namespace tavo {

struct HitTitleRow {
    static constexpr double kNameSize = 15.5;
    static constexpr double kChangeSize = 14;
    static constexpr double kChangeBox = 70;
    static constexpr double kWideChangeBox = 80;

    struct Input {
        ScreeningHit hit;
        bool selected = false;
        bool dark = false;
        bool wide = false;          // a larger text scale: the change box is wider
        SignalTagNameMap tagTable;  // the page's tags; on the day period only these are drawn
        QString period = QStringLiteral("101");
        bool showLatestChange = false;
    };

    struct Layout {
        QRectF name;
        QRectF tags;
        QRectF change;                // the base day's change
        std::optional<QRectF> latest; // the latest day's badge
        double changeScale = 1;       // below 1 when the change part is squeezed
        int tagBars = -1;             // fewer tag bars than the hit has, so the name stays whole
    };

    // Hosts set the flag for a base date that is not today.
    static bool showsLatestChange(const std::optional<QDate>& baseDate, const QDate& today);
    // Whether the text scale makes a 10-pixel text larger than 10 pixels.
    static bool wideForTextScale(double textScale) { return textScale * 10 > 10; }

    static SignalTagBars::Input tagBars(const Input& input);
    // True when the change and the latest day's badge stand side by side.
    static bool splitsChange(const Input& input);
    static QString changeText(const Input& input);
    static Layout layout(const Input& input, const QRectF& box);
    // The width at which the row shows its name on one line with nothing cut or scaled.
    static double naturalWidth(const Input& input);
    static double naturalHeight();
    static void paint(QPainter& painter, const QRectF& box, const Input& input);
    // The tooltip over that point ("选中日涨跌幅: ..." / "最新日涨跌幅: ..."), empty elsewhere.
    static QString toolTipAt(const Input& input, const QRectF& box, const QPointF& pos);
};

} // namespace tavo

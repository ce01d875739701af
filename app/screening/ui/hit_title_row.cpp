/*
 * Measures, lays out and paints one row made of a name, tag bars and a change figure, and answers
 * its tooltips, with no state kept between calls. The layout method is the one source of geometry:
 * paint draws into its rectangles and toolTipAt computes them again for the hover test, so both
 * need the same input and box to agree. Space is handed out from the right edge leftwards: first
 * the change, then the tag bars, and the name gets what remains.
 */
#include "screening/ui/hit_title_row.h"

#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/latest_change_badge.h"
#include "widgets/ui/privacy_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {
constexpr double kTitleGap = 6;
constexpr double kTitleBadgeGap = 4;
constexpr double kMinNameWidth = 36;

QFont nameFont(bool selected)
{
    return ThemeTokens::current().bodyFont(HitTitleRow::kNameSize, selected ? 700 : 600);
}

QFont changeFont()
{
    return ThemeTokens::current().numberFont(HitTitleRow::kChangeSize, 700);
}
} // namespace

// A missing or invalid base date gives false, just as a base date of today does.
bool HitTitleRow::showsLatestChange(const std::optional<QDate>& baseDate, const QDate& today)
{
    return baseDate && baseDate->isValid() && *baseDate != today;
}

SignalTagBars::Input HitTitleRow::tagBars(const Input& input)
{
    SignalTagBars::Input bars;
    bars.mask = periodTagMask(input.hit, input.period);
    if (input.period == QLatin1String("101")) {
        // For this period alone the keys of the tag table become the allowed set; for other
        // periods the field keeps its default.
        QSet<qint64> allowed;
        for (auto it = input.tagTable.cbegin(); it != input.tagTable.cend(); ++it)
            allowed.insert(it.key());
        bars.allowed = std::move(allowed);
    }
    return bars;
}

// Equal figures give false even with the flag set, so the same number is not shown twice and the
// fixed change box is used.
bool HitTitleRow::splitsChange(const Input& input)
{
    return input.showLatestChange && input.hit.latestInc != input.hit.inc;
}

QString HitTitleRow::changeText(const Input& input)
{
    return signedPercentText(input.hit.inc);
}

double HitTitleRow::naturalHeight()
{
    return std::ceil(QFontMetricsF(nameFont(false)).height());
}

// Adds up the same parts as layout. A name measured at 60 with 40 of tag bars and the fixed change
// box needs 60 + 40 + 6 + 70 = 176.
double HitTitleRow::naturalWidth(const Input& input)
{
    double change = input.wide ? kWideChangeBox : kChangeBox;
    if (splitsChange(input))
        change = std::ceil(QFontMetricsF(changeFont()).horizontalAdvance(changeText(input))) + 1 + kTitleBadgeGap +
                 LatestChangeBadge::size({input.hit.latestInc, input.dark}).width();
    // The bold face of a chosen row is the wider one.
    const double name = std::ceil(QFontMetricsF(nameFont(true)).horizontalAdvance(localizeName(input.hit.name))) + 1;
    return name + SignalTagBars::size(tagBars(input)).width() + kTitleGap + change;
}

HitTitleRow::Layout HitTitleRow::layout(const Input& input, const QRectF& box)
{
    Layout l;
    const QFontMetricsF cm(changeFont());
    double changeW = 0;
    double badgeW = 0;
    double badgeH = 0;
    if (splitsChange(input)) {
        changeW = std::ceil(cm.horizontalAdvance(changeText(input))) + 1;
        const QSizeF b = LatestChangeBadge::size({input.hit.latestInc, input.dark});
        badgeW = b.width();
        badgeH = b.height();
    } else {
        changeW = input.wide ? kWideChangeBox : kChangeBox;
    }
    const double changePart = changeW + (badgeW > 0 ? kTitleBadgeGap + badgeW : 0);
    SignalTagBars::Input bars = tagBars(input);
    double tagsW = SignalTagBars::size(bars).width();
    // The change part keeps its place; when the row is too narrow it is scaled down to fit.
    const double room = std::max(0.0, box.width() - kMinNameWidth - tagsW - kTitleGap);
    // With 40 of tag bars and a change of 70, a box of 140 leaves 140 - 36 - 40 - 6 = 58, a scale
    // of about 0.83. The scale stops at 0.5, so in a still narrower box the change takes more than
    // its room and cuts into the space of the bars and the name.
    l.changeScale = changePart > room && changePart > 0 ? std::max(0.5, room / changePart) : 1.0;
    const double scaledPart = changePart * l.changeScale;
    const double right = box.right();
    l.change = QRectF(right - scaledPart, box.top(), changeW * l.changeScale, box.height());
    if (badgeW > 0) {
        const double bw = badgeW * l.changeScale;
        const double bh = badgeH * l.changeScale;
        l.latest = QRectF(right - bw, box.center().y() - bh / 2, bw, bh);
    }
    const double tagsRight = l.change.left() - kTitleGap;
    // Where the name would be cut, the tag bars give way first, down to one.
    const double nameWidth = std::ceil(QFontMetricsF(nameFont(input.selected)).horizontalAdvance(localizeName(input.hit.name))) + 1;
    // The bars are offered what the full name leaves over. Their width is measured again because
    // the earlier one was for the unshrunk set.
    bars = SignalTagBars::shrunkTo(bars, tagsRight - box.left() - nameWidth);
    tagsW = SignalTagBars::size(bars).width();
    l.tagBars = bars.maxBars;
    l.tags = QRectF(tagsRight - tagsW, box.top(), tagsW, box.height());
    // The width is held at zero for a box that the change and the bars have already used up.
    l.name = QRectF(box.left(), box.top(), std::max(0.0, l.tags.left() - box.left()), box.height());
    return l;
}

void HitTitleRow::paint(QPainter& p, const QRectF& box, const Input& input)
{
    const ThemeTokens& t = ThemeTokens::current();
    const Layout l = layout(input, box);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // Name: as many of its two lines as the row has room for.
    const QFont nf = nameFont(input.selected);
    const QFontMetricsF nm(nf);
    // A box of 40 with lines of 18 gives two lines; a box lower than one line still gets one.
    const int maxLines = std::clamp(int(box.height() / nm.height()), 1, 2);
    const QString name = localizeName(input.hit.name);
    // A name that fits (the usual case) is one line without a text layout.
    const QStringList lines = nm.horizontalAdvance(name) <= int(l.name.width())
                                  ? QStringList{name}
                                  : ElidedLabel::wrapLines(name, nf, int(l.name.width()), maxLines);
    p.setFont(nf);
    p.setPen(input.selected ? t.primary : t.text);
    double y = l.name.center().y() - double(lines.size()) * nm.height() / 2;
    for (const QString& line : lines) {
        drawPrivacyText(p, QRectF(l.name.left(), y, l.name.width(), nm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += nm.height();
    }

    SignalTagBars::Input bars = tagBars(input);
    // The limit found by layout has to be set again here, since tagBars builds its result afresh
    // from the input.
    bars.maxBars = l.tagBars;
    SignalTagBars::paint(p, l.tags, bars);

    const QColor c = colorBySign(input.dark, input.hit.inc);
    QFont cf = changeFont();
    // A 14-pixel font at a scale of 0.8 becomes 11 pixels; at 0.5 it would be 7 and is held at 8.
    if (l.changeScale < 1)
        cf.setPixelSize(std::max(8, int(std::lround(cf.pixelSize() * l.changeScale))));
    p.setFont(cf);
    p.setPen(c);
    p.drawText(l.change, Qt::AlignRight | Qt::AlignVCenter, changeText(input));
    if (l.latest) {
        // The badge is painted at its natural size from the origin, and the painter's scale
        // shrinks it into the rectangle that layout reserved. The restore below undoes both
        // transforms.
        p.translate(l.latest->topLeft());
        p.scale(l.changeScale, l.changeScale);
        const QSizeF b = LatestChangeBadge::size({input.hit.latestInc, input.dark});
        LatestChangeBadge::paint(p, QRectF(QPointF(0, 0), b), {input.hit.latestInc, input.dark});
    }
    p.restore();
}

QString HitTitleRow::toolTipAt(const Input& input, const QRectF& box, const QPointF& pos)
{
    if (!splitsChange(input))
        return {};
    const Layout l = layout(input, box);
    if (l.change.contains(pos))
        return localizeText(QStringLiteral("选中日涨跌幅: ")) + changeText(input);
    // The hover area of the badge spans the whole row height, not just the badge's own rectangle.
    if (l.latest && QRectF(l.latest->left(), box.top(), l.latest->width(), box.height()).contains(pos))
        return localizeText(QStringLiteral("最新日涨跌幅: ")) + signedPercentText(input.hit.latestInc);
    return {};
}

} // namespace tavo

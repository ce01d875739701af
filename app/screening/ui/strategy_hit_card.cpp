/*
 * Lays out and paints one hit as a two-row card, through static functions that keep nothing
 * between calls. layout() turns the input, the box and the fonts into one rectangle per part, and
 * leaves an optional part empty when it has nothing to show or no room. paint() calls layout() and
 * draws into those rectangles, so both must build the same badge inputs and use the same Fonts.
 * Fonts::current() collects the theme's fonts and their metrics in one go, so that a caller can
 * share them over many cards.
 */
#include "screening/ui/strategy_hit_card.h"

#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/hit_count_badge.h"
#include "widgets/ui/industry_badge.h"
#include "widgets/ui/latest_change_badge.h"
#include "widgets/ui/market_cap_cell.h"
#include "widgets/ui/privacy_text.h"
#include "widgets/ui/signal_tag_bars.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {
// The first is the space between neighbours in a row, the second the padding on each side of the
// change text.
constexpr double kHitCardGap = 6;
constexpr double kChangePadX = 6;

QFont cardNameFont()
{
    return ThemeTokens::current().bodyFont(StrategyHitCard::kNameSize, 700);
}

QFont cardChangeFont()
{
    return ThemeTokens::current().numberFont(StrategyHitCard::kChangeSize, 700);
}

QFont cardCodeFont()
{
    return ThemeTokens::current().numberFont(StrategyHitCard::kDetailSize, 600);
}

// Used by both layout() and paint(), so that the bars measured are the bars drawn. The allowed
// tags apply to period "101" only; for another period the field keeps its default.
SignalTagBars::Input cardTagBars(const StrategyHitCard::Input& input)
{
    SignalTagBars::Input bars;
    bars.mask = periodTagMask(input.hit, input.period);
    if (input.period == QLatin1String("101"))
        bars.allowed = input.allowedTags;
    return bars;
}
} // namespace

StrategyHitCard::Fonts StrategyHitCard::Fonts::current()
{
    const QFont name = cardNameFont();
    const QFont change = cardChangeFont();
    const QFont code = cardCodeFont();
    // The badges are asked for their fonts with sample inputs; the part that has to agree with
    // layout() and paint() is kDetailSize.
    const QFont cap = MarketCapCell::font({0, false, kDetailSize});
    const QFont industry = IndustryBadge::font({QString(), false, std::nullopt, kDetailSize, false});
    const QFont count = HitCountBadge::font({0, kDetailSize});
    // The values fill the struct by position. Neighbours share a type, so reordering the fields in
    // the header would still compile but hand parts the wrong font.
    return {name,
            change,
            code,
            QFontMetricsF(name),
            QFontMetricsF(change),
            QFontMetricsF(code),
            cap,
            industry,
            count,
            QFontMetricsF(cap),
            QFontMetricsF(industry),
            QFontMetricsF(count),
            LatestChangeBadge::Fonts::current()};
}

StrategyHitCard::Layout StrategyHitCard::layout(const Input& input, const QRectF& box, const Fonts& fonts)
{
    Layout l;
    l.card = box;
    const QRectF inner = box.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    const double firstH = std::ceil(fonts.nameMetrics.height());
    const QRectF first(inner.left(), inner.top(), inner.width(), firstH);
    // The second row gets what the first leaves. In a box 66 high the padding leaves 48; a name
    // row of 22 and the gap of 6 then leave 20. A box too low gives height 0.
    const QRectF second(inner.left(), first.bottom() + kRowGap, inner.width(), std::max(0.0, inner.bottom() - first.bottom() - kRowGap));

    // First row, from the right: the latest badge, the change box, the tag bars; the name takes the rest.
    double right = first.right();
    // From here on, right is the edge still free: each part placed moves it left, so the order of
    // these blocks is the order on the card.
    if (showsLatest(input)) {
        const QSizeF b = LatestChangeBadge::size({input.hit.latestInc, input.dark}, fonts.latest);
        l.latest = QRectF(right - b.width(), first.center().y() - b.height() / 2, b.width(), b.height());
        right = l.latest->left() - 4;
    }
    // The text width is rounded up before the padding is added: 47.3 becomes 48 + 12 = 60.
    const double changeW = std::ceil(fonts.changeMetrics.horizontalAdvance(signedPercentText(input.hit.inc))) + 2 * kChangePadX;
    const double changeH = std::min(firstH, 24.0);
    l.change = QRectF(right - changeW, first.center().y() - changeH / 2, changeW, changeH);
    right = l.change.left() - kHitCardGap;
    // Where the name would be cut, the tag bars give way first, down to one.
    const double nameW = std::ceil(fonts.nameMetrics.horizontalAdvance(localizeName(input.hit.name))) + 1;
    // The bars may use what is left beside the whole name: with right at 250, the row starting at
    // 12 and a name of 81, that is 157.
    const SignalTagBars::Input bars = SignalTagBars::shrunkTo(cardTagBars(input), right - first.left() - nameW);
    // Kept for paint(), which builds the bars again from the input and needs the same limit.
    l.tagBars = bars.maxBars;
    const double tagsW = SignalTagBars::size(bars).width();
    l.tags = QRectF(right - tagsW, first.top(), tagsW, first.height());
    // The name ends where the tags begin. If the other parts fill the row its width is 0, and
    // paint() shortens the text to whatever width is here.
    l.name = QRectF(first.left(), first.top(), std::max(0.0, l.tags.left() - first.left()), first.height());

    // Second row, from the left: the code, then the badges while there is room.
    l.code = QRectF(second.left(), second.top(), std::min(kCodeBox, second.width()), second.height());
    double left = l.code.right() + kHitCardGap;
    // Places a part at left and moves left past it. A part that does not fit is dropped without
    // moving left, so a narrower one after it can still take the room. A shrinkable part is cut to
    // the space if at least 24 remain: with 60 left, one of 80 becomes 60; with 20 left it is
    // dropped.
    const auto place = [&](QSizeF s, bool shrinkable) -> std::optional<QRectF> {
        double w = s.width();
        if (left + w > second.right()) {
            if (!shrinkable || second.right() - left < 24)
                return std::nullopt;
            w = second.right() - left;
        }
        const QRectF r(left, second.center().y() - s.height() / 2, w, s.height());
        left = r.right() + kHitCardGap;
        return r;
    };
    // A market cap of zero or less gets no cell, and the next badge moves up to the code.
    if (input.hit.mcap > 0)
        l.marketCap = place(MarketCapCell::size({input.hit.mcap, input.dark, kDetailSize}, fonts.marketCapMetrics), false);
    // The industry is the one badge that may be narrowed; the market cap and the count show whole
    // or not at all.
    if (!IndustryBadge::isEmpty(input.hit.industry))
        l.industry = place(IndustryBadge::size({input.hit.industry, input.dark, std::nullopt, kDetailSize, false}, fonts.industryMetrics), true);
    if (badgeCount(input.hit) > 0)
        l.count = place(HitCountBadge::size({badgeCount(input.hit), kDetailSize}, fonts.countMetrics), false);
    return l;
}

void StrategyHitCard::paint(QPainter& p, const QRectF& box, const Input& input, const Fonts& fonts)
{
    const ThemeTokens& t = ThemeTokens::current();
    const Layout l = layout(input, box, fonts);
    // Paired with restore() at the end: a list paints many cards with one painter, and no pen,
    // brush or font may carry over.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // The card: the theme's card colour, or the primary tint and a firmer border when selected.
    const QRectF card = l.card.adjusted(0.75, 0.75, -0.75, -0.75);
    // The outline is inset by 0.75, half of kSelectedBorder, so that the 1.5 px stroke stays
    // inside the box. Further out, a card drawn into an image would lose its edge.
    if (input.selected) {
        p.setPen(QPen(t.primary, kSelectedBorder));
        p.setBrush(withOpacity(t.primary, input.dark ? 0.16 : 0.08));
    } else {
        p.setPen(QPen(t.border, 1));
        p.setBrush(t.cardColor);
    }
    p.drawRoundedRect(card, kRadius, kRadius);

    // The name, one line with an ellipsis.
    p.setFont(fonts.name);
    p.setPen(input.selected ? t.primary : t.text);
    const QString name = fonts.nameMetrics.elidedText(localizeName(input.hit.name), Qt::ElideRight, l.name.width());
    drawPrivacyText(p, l.name, Qt::AlignLeft | Qt::AlignVCenter, name);

    SignalTagBars::Input bars = cardTagBars(input);
    bars.maxBars = l.tagBars;
    SignalTagBars::paint(p, l.tags, bars);

    // The change on a box tinted with its own colour.
    const QColor c = colorBySign(input.dark, input.hit.inc);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(c, input.dark ? 0.16 : 0.1));
    p.drawRoundedRect(l.change, 6, 6);
    p.setFont(fonts.change);
    // The pen was switched off for the box, and Qt draws text with the pen, so it has to be set
    // again.
    p.setPen(c);
    p.drawText(l.change, Qt::AlignCenter, signedPercentText(input.hit.inc));
    if (l.latest)
        LatestChangeBadge::paint(p, *l.latest, {input.hit.latestInc, input.dark}, fonts.latest);

    // The code, scaled down when wider than its box.
    QFont cf = fonts.code;
    const double w = fonts.codeMetrics.horizontalAdvance(input.hit.code);
    // Shrinks the font in proportion, rounded down but not below 7 px: a code 65 wide in a box of
    // 52 at 12 px gives 9.6, so 9. The font must be sized in pixels, as pixelSize() is -1 for one
    // sized in points.
    if (w > l.code.width() && w > 0)
        cf.setPixelSize(std::max(7, int(std::floor(cf.pixelSize() * l.code.width() / w))));
    p.setFont(cf);
    p.setPen(input.selected ? withOpacity(t.primary, 0.85) : t.textMuted);
    drawPrivacyText(p, l.code, Qt::AlignLeft | Qt::AlignVCenter, input.hit.code);
    if (l.marketCap)
        MarketCapCell::paint(p, *l.marketCap, {input.hit.mcap, input.dark, kDetailSize}, fonts.marketCap, fonts.marketCapMetrics);
    if (l.industry)
        IndustryBadge::paint(p, *l.industry, {input.hit.industry, input.dark, std::nullopt, kDetailSize, false}, fonts.industry,
                            fonts.industryMetrics);
    if (l.count)
        HitCountBadge::paint(p, *l.count, {badgeCount(input.hit), kDetailSize}, fonts.count);
    p.restore();
}

} // namespace tavo

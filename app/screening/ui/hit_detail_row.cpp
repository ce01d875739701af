/*
 * Lays out and paints the code at the left of a row and up to three badges packed from the right
 * edge. One layout routine decides which badges fit and where; painting then draws just the parts
 * that got a rectangle. Painting builds the badge fonts once and shares them between the two
 * steps. The natural size follows the same conditions and gaps as the layout, so a change to a
 * badge's condition, size or gap belongs in both.
 */
#include "screening/ui/hit_detail_row.h"

#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/hit_count_badge.h"
#include "widgets/ui/industry_badge.h"
#include "widgets/ui/market_cap_cell.h"
#include "widgets/ui/privacy_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace tavo {

namespace {
constexpr double kDetailGap = 4;

QFont codeFont()
{
    return ThemeTokens::current().numberFont(HitDetailRow::kCodeSize, 600);
}

// The badges' fonts, made once for a row's layout and paint.
struct DetailBadgeFonts {
    // The fonts must stay declared above the metrics, because members initialise in declaration
    // order and the metrics are built from them. The 11 has to match the one passed when the
    // badges are measured and painted.
    QFont cap = MarketCapCell::font({100, false, 11});
    QFont industry = IndustryBadge::font({QString(), false, std::nullopt, 11, true});
    QFont count = HitCountBadge::font({});
    QFontMetricsF capMetrics{cap};
    QFontMetricsF industryMetrics{industry};
    QFontMetricsF countMetrics{count};
};

HitDetailRow::Layout detailRowLayout(const HitDetailRow::Input& input, const QRectF& box, const DetailBadgeFonts& fonts)
{
    using R = HitDetailRow;
    R::Layout l;
    l.code = QRectF(box.left(), box.top(), std::min(R::kCodeBox, box.width()), box.height());
    double right = box.right();
    const double floor = l.code.right() + kDetailGap;
    // Places a part against the moving right edge and returns nothing if it would come closer to
    // the code than the gap; a dropped part leaves the edge where it was. In a box from 0 to 200
    // the floor is 59: a count 20 wide takes 180 to 200 and moves the edge to 176. An industry 130
    // wide would start at 46, so it is cut to 117, and the cap then finds no room.
    const auto place = [&](QSizeF s, bool shrinkable) -> std::optional<QRectF> {
        double w = s.width();
        if (right - w < floor) {
            if (!shrinkable)
                return std::nullopt;
            w = right - floor;
            if (w < 24)
                return std::nullopt;
        }
        const QRectF r(right - w, box.center().y() - s.height() / 2, w, s.height());
        right = r.left() - kDetailGap;
        return r;
    };
    // From the right edge: the count, then the industry (cut when short of room), then the cap.
    if (R::badgeCount(input.hit) > 0)
        l.count = place(HitCountBadge::size({R::badgeCount(input.hit)}, fonts.countMetrics), false);
    if (!IndustryBadge::isEmpty(input.hit.industry))
        l.industry = place(IndustryBadge::size({input.hit.industry, input.dark, std::nullopt, 11, true}, fonts.industryMetrics), true);
    if (input.hit.mcap > 0)
        l.marketCap = place(MarketCapCell::size({input.hit.mcap, input.dark, 11}, fonts.capMetrics), false);
    return l;
}
} // namespace

HitDetailRow::Layout HitDetailRow::layout(const Input& input, const QRectF& box)
{
    return detailRowLayout(input, box, DetailBadgeFonts());
}

double HitDetailRow::naturalHeight()
{
    const double code = QFontMetricsF(codeFont()).height();
    const double cap = MarketCapCell::size({100, false, 11}).height();
    // The code and the cap alone set the height; the layout centres each badge vertically by its
    // own height.
    return std::ceil(std::max(code, cap));
}

double HitDetailRow::naturalWidth(const Input& input)
{
    // The code counts as its fixed box even when its text is wider, since painting scales it down.
    // Badges of 20, 60 and 50 give 55 + 24 + 64 + 54 = 197, and in that width the layout's last
    // badge starts exactly on the floor of 59.
    double w = kCodeBox;
    if (badgeCount(input.hit) > 0)
        w += kDetailGap + HitCountBadge::size({badgeCount(input.hit)}).width();
    if (!IndustryBadge::isEmpty(input.hit.industry))
        w += kDetailGap + IndustryBadge::size({input.hit.industry, input.dark, std::nullopt, 11, true}).width();
    if (input.hit.mcap > 0)
        w += kDetailGap + MarketCapCell::size({input.hit.mcap, input.dark, 11}).width();
    return w;
}

void HitDetailRow::paint(QPainter& p, const QRectF& box, const Input& input)
{
    const ThemeTokens& t = ThemeTokens::current();
    const DetailBadgeFonts fonts;
    const Layout l = detailRowLayout(input, box, fonts);
    p.save();
    // The code, scaled down when it is wider than its box.
    QFont f = codeFont();
    const double w = QFontMetricsF(f).horizontalAdvance(input.hit.code);
    // Pixel sizes are whole, so rounding down keeps the text from outgrowing the box: size 12 with
    // an advance of 66 in 55 becomes 10. Below 7 it stops shrinking.
    if (w > l.code.width() && w > 0)
        f.setPixelSize(std::max(7, int(std::floor(f.pixelSize() * l.code.width() / w))));
    p.setFont(f);
    p.setPen(input.selected ? withOpacity(t.primary, 0.8) : t.textMuted);
    drawPrivacyText(p, l.code, Qt::AlignLeft | Qt::AlignVCenter, input.hit.code);
    if (l.marketCap)
        MarketCapCell::paint(p, *l.marketCap, {input.hit.mcap, input.dark, 11}, fonts.cap, fonts.capMetrics);
    if (l.industry)
        IndustryBadge::paint(p, *l.industry, {input.hit.industry, input.dark, std::nullopt, 11, true}, fonts.industry, fonts.industryMetrics);
    if (l.count)
        HitCountBadge::paint(p, *l.count, {badgeCount(input.hit)}, fonts.count);
    p.restore();
}

} // namespace tavo

/*
 * Holds the tracked positions for a list view, tests them against a typed keyword, and paints one
 * position as a two-line row. The model gives views only the name and, as a tooltip, the code,
 * while item() hands out the whole position that the painter works from. paintTrackingRow gets its
 * chips from trackingRowChips, translates them, measures them with trackingChipSize and draws them
 * with paintTrackingChip. Those last two must keep using the same font, or the measured boxes no
 * longer fit the text. Everything is laid out again on each paint, so nothing measured is kept
 * between calls.
 */
#include "watchlist/ui/tracking_rows.h"

#include "base/stock_code_helpers.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "watchlist/portfolio_summary.h"
#include "widgets/ui/etf_badge.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace tavo {

namespace {

// Measuring, eliding and painting of the row's chips all take this one size.
constexpr double kChipFont = 10;

// Take-profit is red and stop-loss green in both themes; the dark theme takes the lighter shades.
// The return after the switch serves a value outside the enum.
QColor chipColor(TrackingRowChip::Kind kind, const ThemeTokens& t)
{
    switch (kind) {
    case TrackingRowChip::Kind::Tag: return t.dark ? QColor(0xFF60A5FA) : QColor(0xFF2563EB);
    case TrackingRowChip::Kind::TakeProfit: return t.dark ? QColor(0xFFF87171) : QColor(0xFFDC2626);
    case TrackingRowChip::Kind::StopLoss: return t.dark ? QColor(0xFF34D399) : QColor(0xFF059669);
    case TrackingRowChip::Kind::Settled: return t.dark ? QColor(0xFF9CA3AF) : QColor(0xFF6B7280);
    }
    return t.textMuted;
}

} // namespace

// A full reset makes attached views drop their indexes and selection. Pointers got earlier from
// item() must not be used after it.
void TrackedPositionListModel::setItems(QList<TrackedPosition> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int TrackedPositionListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, which is itself a row, has no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant TrackedPositionListModel::data(const QModelIndex& index, int role) const
{
    // item() checks the range, so an invalid index, whose row is -1, ends in an empty QVariant.
    const TrackedPosition* p = item(index.row());
    if (!p)
        return {};
    if (role == Qt::DisplayRole)
        return p->name;
    if (role == Qt::ToolTipRole)
        return p->code;
    return {};
}

bool TrackingRowFilter::operator()(const TrackedPosition& position, const QString& query)
{
    // On a first call with an empty query the stored query is equal already, so only the empty
    // optional makes the keyword get built.
    if (!m_keyword || query != m_query) {
        m_query = query;
        m_keyword.emplace(query);
    }
    return m_keyword->matchesAll() || m_keyword->matches(position.code, position.name);
}

QList<TrackingRowChip> trackingRowChips(const TrackedPosition& p)
{
    QList<TrackingRowChip> chips;
    if (!p.strategyTag.isEmpty())
        chips.append({TrackingRowChip::Kind::Tag, p.strategyTag});
    // A position with both flags set shows only the take-profit chip. With a tag, tpHit, slHit and
    // closed, the result is three chips: the tag, 止盈 and 已结算.
    if (p.tpHit)
        chips.append({TrackingRowChip::Kind::TakeProfit, QStringLiteral("止盈")});
    else if (p.slHit)
        chips.append({TrackingRowChip::Kind::StopLoss, QStringLiteral("止损")});
    if (p.isClosed())
        chips.append({TrackingRowChip::Kind::Settled, QStringLiteral("已结算")});
    return chips;
}

double trackingRowPrice(const TrackedPosition& p)
{
    return p.isClosed() ? p.closePrice : p.currentPrice;
}

QSizeF trackingChipSize(const QString& text, double fontSize)
{
    const ThemeTokens& t = ThemeTokens::current();
    const QFontMetricsF fm(t.bodyFont(fontSize, 600));
    // The additions are padding: 5 on either side of the text and 1 above and below it.
    return {fm.horizontalAdvance(text) + 10, fm.height() + 2};
}

// The text is centred and not shortened here, so the caller must pass a box made for it with the
// same font size.
void paintTrackingChip(QPainter& p, const QRectF& box, const QString& text, const QColor& color, double fontSize, double tint)
{
    const ThemeTokens& t = ThemeTokens::current();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(color, tint));
    p.drawRoundedRect(box, 4, 4);
    p.setFont(t.bodyFont(fontSize, 600));
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, text);
    p.restore();
}

void paintTrackingRow(QPainter& p, const QRectF& content, const TrackedPosition& position, bool selected)
{
    const ThemeTokens& t = ThemeTokens::current();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A content height of 50 gives 26 to the first line and 24 to the second.
    const double secondTop = content.top() + content.height() * 0.52;
    const double firstHeight = secondTop - content.top();
    const double secondHeight = content.bottom() - secondTop;

    // First line: the name, then the chips. Where they do not all fit, the name gives way down to
    // its first characters, then the tag chip (shortened or left out): the line and settled chips
    // always show.
    struct Chip {
        QString text;
        QColor color;
        bool tag;
    };
    QList<Chip> chips;
    double fixedWidth = 0; // the chips that always show, with their gaps
    double tagWidth = 0;
    for (const TrackingRowChip& chip : trackingRowChips(position)) {
        const bool tag = chip.kind == TrackingRowChip::Kind::Tag;
        // A tag goes through the name translation, the fixed chip labels through the general text
        // translation.
        const QString text = tag ? localizeName(chip.text) : localizeText(chip.text);
        chips.append({text, chipColor(chip.kind, t), tag});
        (tag ? tagWidth : fixedWidth) += trackingChipSize(text, kChipFont).width() + 4;
    }
    const QFont nameFont = t.bodyFont(14, 700);
    const QFontMetricsF nm(nameFont);
    const QString name = localizeName(position.name);
    const double nameWidth = nm.horizontalAdvance(name);
    // For a name of three characters or fewer the first term wins, so such a name is never asked
    // to shrink.
    const double minName = std::min(nameWidth, nm.horizontalAdvance(name.left(3)) + nm.horizontalAdvance(QStringLiteral("…")));
    const double chipRoom = content.width() - 6;
    // With a content width of 200, chipRoom is 194. Fixed chips of 44 and a tag of 80 leave 70, so
    // a 90 wide name shrinks to 70, unless minName is larger.
    const double nameRoom = std::max(minName, std::min(nameWidth, chipRoom - fixedWidth - tagWidth));
    const QString shownName = nm.elidedText(name, Qt::ElideRight, nameRoom + 0.5);
    p.setFont(nameFont);
    p.setPen(selected ? t.primary : t.text);
    p.drawText(QRectF(content.left(), content.top(), nameRoom + 1, firstHeight), Qt::AlignLeft | Qt::AlignVCenter, shownName);
    // An elided name often ends short of its room; the chips start at its real end, 6 further on.
    double x = content.left() + std::min(nameRoom, nm.horizontalAdvance(shownName)) + 6;
    const double tagRoom = content.right() - x - fixedWidth - 4;
    const QFontMetricsF chipMetrics(t.bodyFont(kChipFont, 600));
    for (const Chip& chip : chips) {
        QString text = chip.text;
        if (chip.tag && tagRoom < tagWidth) {
            // Under 28 the chip's padding of 10 leaves less than 18 for text, so the tag is
            // dropped and the next chip takes its place.
            if (tagRoom < 28)
                continue;
            text = chipMetrics.elidedText(text, Qt::ElideRight, tagRoom - 10);
        }
        const QSizeF s = trackingChipSize(text, kChipFont);
        if (x + s.width() > content.right() + 0.5)
            break;
        paintTrackingChip(p, QRectF(x, content.top() + (firstHeight - s.height()) / 2, s.width(), s.height()), text, chip.color, kChipFont);
        x += s.width() + 4;
    }

    // Second line: the return at the right end, before it cost → price; the code and the ETF badge.
    const bool up = position.profitRate >= 0;
    const QColor rateInk = up ? upColor(t.dark) : downColor(t.dark);
    const QString rate = portfolioPercentText(position.profitRate);
    const QFont rateFont = t.numberFont(11.5, 700);
    const QFontMetricsF rm(rateFont);
    const double rateWidth = rm.horizontalAdvance(rate);
    p.setFont(rateFont);
    p.setPen(rateInk);
    const QRectF second(content.left(), secondTop, content.width(), secondHeight);
    p.drawText(second, Qt::AlignRight | Qt::AlignVCenter, rate);
    // The trailing space keeps the prices apart from the return that follows them.
    QString prices = QStringLiteral("¥") + formatPrice(position.costPrice, position.code) + QStringLiteral(" → ¥")
                           + formatPrice(trackingRowPrice(position), position.code) + QLatin1Char(' ');
    const QFont codeFont = t.monoFont(11, 500);
    const QFontMetricsF cm(codeFont);
    const double codeWidth = cm.horizontalAdvance(position.code);
    const bool etf = isEtfCode(position.code);
    // The code and the badge, each with a gap of 4, end here; the prices may not start further
    // left.
    const double left = content.left() + codeWidth + 4 + (etf ? EtfBadge::badgeSize().width() + 4 : 0);
    const double priceRoom = std::max(0.0, content.right() - rateWidth - left);
    // Three-decimal fund prices beside the badge: smaller, then without the spaces round the
    // arrow, before anything is cut.
    QFont priceFont = t.numberFont(10.5, 500);
    // Starts from 10.5 and tries 10, then 9.5, stopping at the first size that fits.
    for (double size = 10; size >= 9.4 && QFontMetricsF(priceFont).horizontalAdvance(prices) > priceRoom; size -= 0.5)
        priceFont = t.numberFont(size, 500);
    if (QFontMetricsF(priceFont).horizontalAdvance(prices) > priceRoom)
        prices.replace(QStringLiteral(" → "), QStringLiteral("→"));
    // Without the spaces it tries 9, then 8.5; what is still too wide is elided below.
    for (double size = 9; size >= 8.4 && QFontMetricsF(priceFont).horizontalAdvance(prices) > priceRoom; size -= 0.5)
        priceFont = t.numberFont(size, 500);
    const QFontMetricsF pm(priceFont);
    p.setFont(priceFont);
    p.setPen(t.textMuted);
    // Cutting on the left gives up the cost first and keeps the price after the arrow readable.
    p.drawText(QRectF(content.right() - rateWidth - priceRoom, secondTop, priceRoom, secondHeight),
               Qt::AlignRight | Qt::AlignVCenter, pm.elidedText(prices, Qt::ElideLeft, priceRoom));
    p.setFont(codeFont);
    p.setPen(selected ? withOpacity(t.primary, 0.85) : withOpacity(t.text, 0.65));
    p.drawText(QRectF(content.left(), secondTop, codeWidth + 1, secondHeight), Qt::AlignLeft | Qt::AlignVCenter, position.code);
    if (etf) {
        const QSizeF s = EtfBadge::badgeSize();
        // The badge's offset must match the one reserved in left, or the prices could run under
        // it.
        EtfBadge::paint(p, QRectF(content.left() + codeWidth + 4, secondTop + (secondHeight - s.height()) / 2, s.width(), s.height()), t.dark);
    }
    p.restore();
}

} // namespace tavo

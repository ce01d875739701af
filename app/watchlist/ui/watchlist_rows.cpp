/*
 * Holds the list's rows, tests them against the filter text and draws them. The model keeps the
 * entries and hands out name and code by role, while the filter keeps its prepared keyword between
 * calls. The painter asks watchRowLook which optional parts an entry has, then places the
 * right-hand badges before the second line's texts, because the date may only use the width those
 * badges leave.
 */
#include "watchlist/ui/watchlist_rows.h"

#include "base/stock_code_helpers.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "watchlist/watchlist_view.h"
#include "widgets/ui/etf_badge.h"
#include "widgets/ui/industry_badge.h"
#include "widgets/ui/market_cap_cell.h"
#include "widgets/ui/privacy_text.h"
#include "widgets/ui/strategy_type_chip.h"

#include <QPainter>
#include <algorithm>

namespace tavo {

void WatchItemListModel::setItems(QList<WatchItem> items)
{
    // The swap has to happen between the two reset calls, so that views drop their indexes and
    // read the row count again. Pointers obtained earlier from item() must not be kept across
    // this.
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int WatchItemListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invisible root has rows, and an entry reports no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant WatchItemListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, for which item() gives null, so it ends in an empty variant
    // like a row past the end.
    const WatchItem* w = item(index.row());
    if (!w)
        return {};
    if (role == Qt::DisplayRole)
        return w->name;
    if (role == Qt::ToolTipRole)
        return w->code;
    return {};
}

bool WatchlistRowFilter::operator()(const WatchItem& item, const QString& query)
{
    // The optional is tested as well as the text: a first query that is empty equals the initial
    // m_query, and without this test the keyword would be dereferenced before it exists.
    if (!m_keyword || query != m_query) {
        m_query = query;
        m_keyword.emplace(query);
    }
    return m_keyword->matchesAll() || m_keyword->matches(item.code, item.name);
}

WatchRowLook watchRowLook(const WatchItem& item)
{
    WatchRowLook look;
    look.etfBadge = isEtfCode(item.code, item.industry);
    look.date = item.created.isEmpty() ? QString() : shortCreatedDate(item.created);
    // A market cap of 0 means unknown, so its cell is left out instead of showing a zero.
    look.marketCap = item.mcap > 0;
    look.industry = !IndustryBadge::isEmpty(item.industry);
    return look;
}

void paintWatchRow(QPainter& p, const QRectF& content, const WatchItem& item, bool selected)
{
    const ThemeTokens& t = ThemeTokens::current();
    const WatchRowLook look = watchRowLook(item);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // The right column first: what is left of the width goes to the texts.
    double right = content.right();
    // The first line takes 52 % of the height: a content rect 50 high gives 26 to the name and 24
    // to the code line.
    const double secondTop = content.top() + content.height() * 0.52;
    const double secondHeight = content.bottom() - secondTop;
    if (look.industry) {
        IndustryBadge::Input in{item.industry, t.dark, std::nullopt, 10, false};
        QSizeF s = IndustryBadge::size(in);
        // A long industry name may take at most 32 % of the row, so 64 of a width of 200.
        s.setWidth(std::min(s.width(), content.width() * 0.32));
        const QRectF box(right - s.width(), secondTop + (secondHeight - s.height()) / 2, s.width(), s.height());
        IndustryBadge::paint(p, box, in);
        // The right limit moves in past each badge plus a gap of 4, so the market cap lands left
        // of the industry and the date stops before both.
        right = box.left() - 4;
    }
    if (look.marketCap) {
        MarketCapCell::Input in{item.mcap, t.dark, 10};
        const QSizeF s = MarketCapCell::size(in);
        const QRectF box(right - s.width(), secondTop + (secondHeight - s.height()) / 2, s.width(), s.height());
        MarketCapCell::paint(p, box, in);
        right = box.left() - 4;
    }

    // First line: the name, then the strategy chip.
    const QColor ink = selected ? t.primaryDeep : t.text;
    QFont nameFont = t.bodyFont(15.5, selected ? 700 : 600);
    p.setFont(nameFont);
    p.setPen(ink);
    const QFontMetricsF nm(nameFont);
    const double firstTop = content.top();
    const double firstHeight = secondTop - firstTop;
    double chipWidth = 0;
    StrategyTypeChip::Input chip{item.shape};
    if (!item.shape.isEmpty())
        chipWidth = StrategyTypeChip::size(chip).width() + 6;
    const QString name = localizeName(item.name);
    // The chip's width and its gap are reserved before the name is elided: in a row 200 wide, a
    // chip of 40 leaves 154 for the name. The floor of 10 keeps the room positive when the chip is
    // wider than the row.
    const double nameRoom = std::max(10.0, content.width() - chipWidth);
    const QString shownName = nm.horizontalAdvance(name) > nameRoom ? nm.elidedText(name, Qt::ElideRight, nameRoom) : name;
    // The chip follows the drawn name, not the reserved room: a name 60 wide puts it 66 from the
    // left edge.
    const double nameWidth = std::min(nameRoom, nm.horizontalAdvance(shownName));
    drawPrivacyText(p, QRectF(content.left(), firstTop, nameRoom, firstHeight), Qt::AlignLeft | Qt::AlignVCenter, shownName);
    if (!item.shape.isEmpty()) {
        const QSizeF s = StrategyTypeChip::size(chip);
        StrategyTypeChip::paint(p, QRectF(content.left() + nameWidth + 6, firstTop + (firstHeight - s.height()) / 2, s.width(), s.height()),
                                chip);
    }

    // Second line: code, ETF badge, the date of addition.
    QFont codeFont = t.bodyFont(12, 600);
    p.setFont(codeFont);
    const QColor codeInk = selected ? withOpacity(t.primaryDeep, 0.8) : withOpacity(t.text, 0.65);
    p.setPen(codeInk);
    const QFontMetricsF cm(codeFont);
    double x = content.left();
    const double codeWidth = cm.horizontalAdvance(item.code);
    drawPrivacyText(p, QRectF(x, secondTop, codeWidth + 1, secondHeight), Qt::AlignLeft | Qt::AlignVCenter, item.code);
    x += codeWidth + 6;
    if (look.etfBadge) {
        const QSizeF s = EtfBadge::badgeSize();
        EtfBadge::paint(p, QRectF(x, secondTop + (secondHeight - s.height()) / 2, s.width(), s.height()), t.dark);
        x += s.width() + 6;
    }
    // The dot and its gap use 7, so the date is drawn only where more than 5 remain for its text.
    // With x at 100, a limit of 112 draws nothing and a limit of 120 leaves 13.
    if (!look.date.isEmpty() && x + 12 < right) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(t.textMuted, 0.6));
        p.drawEllipse(QPointF(x + 1.5, secondTop + secondHeight / 2), 1.5, 1.5);
        x += 7;
        QFont dateFont = t.bodyFont(11);
        p.setFont(dateFont);
        p.setPen(t.textMuted);
        const QFontMetricsF dm(dateFont);
        p.drawText(QRectF(x, secondTop, std::max(0.0, right - x), secondHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   dm.elidedText(look.date, Qt::ElideRight, std::max(0.0, right - x)));
    }
    // Pairs with the save at the top, giving the caller back its pen, brush, font and render
    // hints; a return added in between would have to restore too.
    p.restore();
}

} // namespace tavo

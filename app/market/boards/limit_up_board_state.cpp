/*
 * Reduces the limit-up ladder to the texts, counts and hot themes its board shows, and keeps the
 * tier filter and folded tiers. The helpers are free functions of their arguments; the state class
 * emits after each stored change. Theme counting relies on themeChipsOf, so stocks without listed
 * themes still count through chips cut from their reason.
 */
#include "market/boards/limit_up_board_state.h"

#include "market/boards/limit_up_reason.h"
#include "text/formatters.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tavo {

QString bareCode(const QString& code)
{
    // Anchored at the end, so a ".SH" in the middle of a text stays.
    static const QRegularExpression suffix(QStringLiteral("\\.(SH|SZ|BJ)$"), QRegularExpression::CaseInsensitiveOption);
    QString out = code;
    return out.remove(suffix);
}

QString formatBoardAmount(double value)
{
    const double a = std::fabs(value);
    if (a >= 1e8)
        return formatFixed(value / 1e8, 2) + QStringLiteral("亿");
    if (a >= 1e4)
        return formatFixed(value / 1e4, 1) + QStringLiteral("万");
    return formatFixed(value, 0);
}

bool tierPassesFilter(int height, int filter)
{
    if (filter == 4)
        return height >= 4;
    if (filter >= 1 && filter <= 3)
        return height == filter;
    // Besides 0, a filter outside 1 to 4 also lets every tier through.
    return true;
}

QString ladderTierTitle(const LadderTier& tier)
{
    if (!tier.title.isEmpty())
        return tier.title;
    if (tier.height < 2)
        return QStringLiteral("首板");
    return QString::number(tier.height) + QStringLiteral("连板");
}

int ladderStockCount(const LimitPool& pool)
{
    int n = 0;
    for (const LadderTier& t : pool.ladderGroups)
        n += int(t.stocks.size());
    return n;
}

HotThemeChoice hotThemeChoice(const std::optional<LimitPool>& pool)
{
    // The hash has no order of its own, so this list records first appearance for the tie rule.
    QStringList order;
    QHash<QString, int> counts;
    QHash<QString, QString> symbols;
    if (pool) {
        for (const LadderTier& tier : pool->ladderGroups)
            for (const LimitUpStock& stock : tier.stocks)
                for (const ThemeChip& chip : themeChipsOf(stock)) {
                    const QString name = chip.themeName.trimmed();
                    if (name.isEmpty())
                        continue;
                    // Must be asked before the increment below, which creates the entry.
                    if (!counts.contains(name))
                        order << name;
                    ++counts[name];
                    // A later chip can still supply the symbol when earlier chips of that theme
                    // had none.
                    if (!chip.themeSymbol.isEmpty() && symbols.value(name).isEmpty())
                        symbols.insert(name, chip.themeSymbol);
                }
    }
    // Stable, so themes counted 3, 5, 3 come out as 5 and then the two 3s in order of appearance.
    std::stable_sort(order.begin(), order.end(),
                     [&counts](const QString& a, const QString& b) { return counts.value(a) > counts.value(b); });
    HotThemeChoice out;
    out.choices = order.mid(0, 10);
    out.name = out.choices.isEmpty() ? QStringLiteral("低空经济") : out.choices.first();
    // The fallback name is used when nothing was counted, so its symbol comes out empty.
    out.symbol = symbols.value(out.name);
    return out;
}

LimitUpBoardState::LimitUpBoardState(QObject* parent) : BoardViewState(parent) {}

void LimitUpBoardState::setTierFilter(int filter)
{
    if (filter == m_tierFilter)
        return;
    m_tierFilter = filter;
    Q_EMIT tierFilterChanged(filter);
}

void LimitUpBoardState::toggleCollapsed(int height)
{
    // remove() tells whether the tier was folded; if not, it is folded now.
    if (!m_collapsed.remove(height))
        m_collapsed.insert(height);
    Q_EMIT collapsedChanged(height);
}

} // namespace tavo

#pragma once
// The limit-up ladder board's rules and view state: the bare code every row is keyed by, the
// board's own amount text, which tiers a filter passes, a tier's title, the day's hot themes, and
// the state (list, tier filter, folded tiers on top of the board view state).
#include "market/boards/board_view_state.h"
#include "market/overview/limit_pool.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavo {

// The code without a trailing ".SH", ".SZ" or ".BJ" in any letter case; any other code unchanged.
QString bareCode(const QString& code);
// 亿 with two decimals from 1e8, 万 with one from 1e4, else the whole number; no "+".
QString formatBoardAmount(double value);

// Tier filter values: 0 all, 1 to 3 exactly that height, 4 every height of 4 or more.
bool tierPassesFilter(int height, int filter);
// The tier's title, else "首板" below 2, else the height and "连板".
QString ladderTierTitle(const LadderTier& tier);
// The stocks of every tier, whatever the filter.
int ladderStockCount(const LimitPool& pool);

// The theme the hot-theme button opens and the day's hot themes to offer.
struct HotThemeChoice {
    QString name;          // the most counted theme, else "低空经济"
    QString symbol;        // its first non-empty symbol, else empty
    QStringList choices;   // at most ten names, most counted first
    bool operator==(const HotThemeChoice&) const = default;
};
// Counts the theme chips of every stock of every tier (names trimmed, empty ones skipped); equal
// counts keep the order in which the names first appear.
HotThemeChoice hotThemeChoice(const std::optional<LimitPool>& pool);

class LimitUpBoardState : public BoardViewState {
    Q_OBJECT
public:
    explicit LimitUpBoardState(QObject* parent = nullptr);

    int tierFilter() const { return m_tierFilter; }
    // Nothing else changes: the selection and the open blocks stay.
    void setTierFilter(int filter);

    const QSet<int>& collapsedTiers() const { return m_collapsed; }
    bool isCollapsed(int height) const { return m_collapsed.contains(height); }
    void toggleCollapsed(int height);

Q_SIGNALS:
    void tierFilterChanged(int filter);
    void collapsedChanged(int height);

private:
    int m_tierFilter = 0;
    QSet<int> m_collapsed;
};

} // namespace tavo

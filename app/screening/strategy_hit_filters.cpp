/*
 * Narrows a screening answer in two stages: tags and industry turn the hits into filtered, then
 * the search text turns filtered into shown. A changed search text therefore needs just
 * applyKeyword, while a changed tag, industry or period has to go through applyFilters with the
 * full hits. The industry counts come from the tag-filtered hits before the industry cut, so the
 * other industries stay on offer while one is chosen.
 */
#include "screening/strategy_hit_filters.h"

#include "screening/screening_filters.h"
#include "text/list_keyword.h"
#include "text/localization.h"

#include <algorithm>

namespace tavo {

void StrategyHitFilters::applyFilters(const QList<ScreeningHit>& hits)
{
    QList<ScreeningHit> tagged = tagFilteredHits(hits, tags, period);
    if (!industry) {
        filtered = std::move(tagged);
    } else {
        filtered.clear();
        for (const ScreeningHit& h : std::as_const(tagged))
            if (h.industry == *industry)
                filtered.append(h);
    }
    applyKeyword();
}

void StrategyHitFilters::applyKeyword()
{
    const QString keyword = searchText.trimmed();
    if (keyword.isEmpty()) {
        shown = filtered;
    } else {
        const ListKeyword k(keyword);
        shown.clear();
        for (const ScreeningHit& h : std::as_const(filtered))
            if (k.matches(h.code, h.name))
                shown.append(h);
    }
    // The index is compared with the new list, so a selection at 7 returns to 0 when 5 hits remain
    // but stays at 3. It holds a position, not a hit: the hit under it may have changed.
    if (selectedIndex >= shown.size())
        selectedIndex = 0;
}

void StrategyHitFilters::recountIndustries(const QList<ScreeningHit>& hits)
{
    inView = countIndustries(tagFilteredHits(hits, tags, period));
}

// The order matters: the counts must reflect the new tag set before the industry is tested against
// them, and the filters run last so that they see a dropped industry.
void StrategyHitFilters::toggleTag(int bit, const QList<ScreeningHit>& hits)
{
    if (!tags.remove(bit))
        tags.insert(bit);
    recountIndustries(hits);
    if (industry && industryCountOf(inView, *industry) == 0)
        industry.reset();
    applyFilters(hits);
}

bool StrategyHitFilters::filterActive() const
{
    return !tags.isEmpty() || industry.has_value() || !searchText.trimmed().isEmpty();
}

int StrategyHitFilters::clampedIndex() const
{
    if (shown.isEmpty())
        return 0;
    return std::clamp(selectedIndex, 0, int(shown.size()) - 1);
}

StrategyEmptyAction strategyEmptyActionFor(bool filterActive, const QString& period)
{
    if (filterActive)
        return StrategyEmptyAction::ResetFilters;
    if (period != QStringLiteral("101"))
        return StrategyEmptyAction::SwitchToDay;
    return StrategyEmptyAction::None;
}

double strategyFilterDrawerWidth(const QSizeF& window)
{
    // A 1000 x 700 window gives min(820, 620) = 620; a 400 x 800 one gives min(312, 400) = 312. A
    // square window takes the second rule.
    if (window.width() > window.height())
        return std::min(window.width() * 0.82, 620.0);
    return std::min(window.width() * 0.78, 400.0);
}

QString strategyHitCountText(int count, const QString& scope)
{
    const QString unit = scope == QStringLiteral("etf") ? QStringLiteral("只 ETF") : QStringLiteral("只股票");
    return localizeText(QStringLiteral("共 ")) + QString::number(count) + QLatin1Char(' ') + localizeText(unit);
}

} // namespace tavo

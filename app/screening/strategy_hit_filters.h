#pragma once
// The filters of the desktop strategy screening page over the hits of its last answer: the
// signal tags (any chosen bit in the hit's mask for the period), one industry, then the search
// text. The count line counts the hits after the first two; the list shows those the search
// keeps. Plain values: the page owns one and calls the steps in the order it needs.
#include "screening/industry_count.h"
#include "screening/screening_result.h"

#include <QList>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <optional>

namespace tavo {

struct StrategyHitFilters {
    QString period = QStringLiteral("101");
    QSet<int> tags;
    std::optional<QString> industry;
    QString searchText; // as typed
    QList<ScreeningHit> filtered; // after the tags and the industry
    QList<ScreeningHit> shown;    // the filtered hits the search keeps
    QList<IndustryCount> inView;  // over the tag-filtered hits
    QList<IndustryCount> all;     // over every hit; set when an answer arrives
    int selectedIndex = 0;        // into shown

    // Tags, then the industry, then the keyword.
    void applyFilters(const QList<ScreeningHit>& hits);
    // The trimmed search text over the filtered hits; an index past the shown hits goes back to 0.
    void applyKeyword();
    void recountIndustries(const QList<ScreeningHit>& hits);
    // A tag on or off; the industry is dropped when no tagged hit of it remains.
    void toggleTag(int bit, const QList<ScreeningHit>& hits);

    // A chosen tag, an industry, or a search text that is not blank.
    bool filterActive() const;
    // The selected index held inside the shown hits (0 for none).
    int clampedIndex() const;
};

// What the empty list offers under its maxim.
enum class StrategyEmptyAction { None, ResetFilters, SwitchToDay };
StrategyEmptyAction strategyEmptyActionFor(bool filterActive, const QString& period);

// The filter drawer's width: wider than high → min(82 % of the width, 620), else min(78 %, 400).
double strategyFilterDrawerWidth(const QSizeF& window);
// The filter panel has two columns (4 : 6) from this width.
inline constexpr double kStrategyFilterTwoColumnWidth = 500;

// "共 30 只股票" / "共 30 只 ETF" (localised).
QString strategyHitCountText(int count, const QString& scope);

} // namespace tavo

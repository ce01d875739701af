#pragma once
// What the breadth card draws from one UpDownStats: the eleven columns of the change
// distribution with their colours, the columns' bar heights and the up/down ratio bar.
#include "market/overview/up_down_stats.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace tavo {

struct BreadthBucket {
    QString label; // simplified Chinese, shown through localizeText
    int count = 0; // never below 0
    QColor base;
    QColor light;
    QColor countText;
};

// From the upper limit down to the lower one; rises in red and falls in green unless rises are
// drawn green (isGreenUp), read at every call.
QList<BreadthBucket> buildBreadthBuckets(const ChangeDistribution& distribution);

// The bar heights of the distribution chart, on a square-root scale of the largest count.
constexpr double kBreadthBarArea = 61;
constexpr double kBreadthBarMin = 5;
constexpr double kBreadthBarEmpty = 2;
double breadthBarHeight(int count, int maxCount);
// The largest count, or 1 when all are 0.
int breadthMaxCount(const QList<BreadthBucket>& buckets);

// The ratio bar under the summary: shown only when up + down > 0 (flat stocks do not count).
struct BreadthRatio {
    QString upText;   // "60%"
    QString downText; // "40%"
    int upWeight = 1; // flex weights of the two segments, each 1..999
    int downWeight = 1;
    bool operator==(const BreadthRatio&) const = default;
};
std::optional<BreadthRatio> breadthRatio(int upCount, int downCount);

} // namespace tavo

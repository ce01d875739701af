#pragma once
// The strategy category a tracked position is filed under, from where the stock came: a strategy
// key or name ("b1", "倍量", "zxt", "自选股", ...) becomes its category; anything else is its own.
#include <QString>
#include <QStringList>

namespace tavo {

// The empty text gives "自选跟踪"; an unknown source comes back trimmed, its case kept.
QString trackingSourceLabel(const QString& source);

// The categories every tracking dialog offers first, in this order.
QStringList defaultTrackingCategories();

} // namespace tavo

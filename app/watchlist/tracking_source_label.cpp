/*
 * Maps the source of a stock to a strategy category through a fixed table, comparing without
 * regard to case. Every label is also among its own row's sources, so a category passed in again
 * comes back unchanged.
 */
#include "watchlist/tracking_source_label.h"

namespace tavo {

QString trackingSourceLabel(const QString& source)
{
    const QString trimmed = source.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("自选跟踪");
    static const struct {
        // An entry with a capital letter would never match, because the input is lowered first: "
        // B1 " becomes "b1" and gives "B1选股".
        QStringList sources; // lower case
        QString label;
    } rows[] = {
        {{QStringLiteral("b1"), QStringLiteral("b1选股")}, QStringLiteral("B1选股")},
        {{QStringLiteral("bl"), QStringLiteral("倍量"), QStringLiteral("倍量选股")}, QStringLiteral("倍量选股")},
        {{QStringLiteral("yd"), QStringLiteral("异动"), QStringLiteral("异动选股")}, QStringLiteral("异动选股")},
        {{QStringLiteral("zxt"), QStringLiteral("打胜仗"), QStringLiteral("打胜仗策略"), QStringLiteral("打胜仗进场"),
          QStringLiteral("打胜仗洗盘")},
         QStringLiteral("打胜仗")},
        {{QStringLiteral("自选"), QStringLiteral("自选股"), QStringLiteral("自选跟踪"), QStringLiteral("自定义"),
          QStringLiteral("模拟跟踪")},
         QStringLiteral("自选跟踪")},
    };
    const QString lower = trimmed.toLower();
    for (const auto& row : rows)
        if (row.sources.contains(lower))
            return row.label;
    return trimmed;
}

QStringList defaultTrackingCategories()
{
    // These are the table's five labels in another order; keep the spelling the same in both.
    return {QStringLiteral("自选跟踪"), QStringLiteral("B1选股"), QStringLiteral("倍量选股"), QStringLiteral("异动选股"),
            QStringLiteral("打胜仗")};
}

} // namespace tavo

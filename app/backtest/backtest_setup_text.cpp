/*
 * Builds the short set-up texts, localising fixed phrases and names by separate routes.
 */
#include "backtest/backtest_setup_text.h"

#include "text/localization.h"

namespace tavo {

QString setupStrategyName(const StrategyRecord& strategy)
{
    return strategy.name.isEmpty() ? localizeText(QStringLiteral("未命名策略")) : localizeName(strategy.name);
}

QString setupPeriodText(const QDateTime& start, const QDateTime& end, const QString& separator)
{
    const QString pattern = QStringLiteral("yyyy-MM-dd");
    return start.toString(pattern) + separator + end.toString(pattern);
}

QString setupStocksText(const QStringList& codes, const QHash<QString, QString>& names)
{
    if (codes.isEmpty())
        return localizeText(QStringLiteral("未选股"));
    // Gives an empty string for an unknown code, so a missing name and an empty one both show the
    // code.
    const QString name = names.value(codes.first());
    const QString first = name.isEmpty() ? codes.first() : localizeName(name);
    if (codes.size() == 1)
        return first;
    // The count includes the first stock: three codes read as the first name followed by 等3只.
    return first + QLatin1Char(' ') + localizeText(QStringLiteral("等%1只").arg(codes.size()));
}

} // namespace tavo

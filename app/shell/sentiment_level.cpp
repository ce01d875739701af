/*
 * Sorts a sentiment figure into one of five levels and formats it with the level's name, a sign
 * and one decimal.
 */
#include "shell/sentiment_level.h"

#include "text/formatters.h"

namespace tavo {

SentimentLevel sentimentLevelOf(double sni)
{
    // Tested from the top down, so each line needs only its lower limit. A limit belongs to the
    // stronger level on both sides: 20 is Greed, -20 is Fear and -50 is ExtremeFear.
    if (sni >= 50)
        return SentimentLevel::ExtremeGreed;
    if (sni >= 20)
        return SentimentLevel::Greed;
    if (sni > -20)
        return SentimentLevel::Neutral;
    if (sni > -50)
        return SentimentLevel::Fear;
    return SentimentLevel::ExtremeFear;
}

QString sentimentLevelName(SentimentLevel level)
{
    switch (level) {
    case SentimentLevel::ExtremeGreed:
        return QStringLiteral("极度贪婪");
    case SentimentLevel::Greed:
        return QStringLiteral("贪婪");
    case SentimentLevel::Neutral:
        return QStringLiteral("中性");
    case SentimentLevel::Fear:
        return QStringLiteral("恐慌");
    case SentimentLevel::ExtremeFear:
        return QStringLiteral("极度恐慌");
    }
    return {};
}

QString sentimentLevelText(double sni)
{
    // Always one decimal; −0.04 keeps its minus sign ("-0.0"), only values at or above zero carry a plus.
    QString number = formatFixed(sni, 1);
    if (!number.contains(QLatin1Char('.')))
        number += QStringLiteral(".0");
    // Puts the minus sign back if formatting a small negative value dropped it.
    if (sni < 0 && !number.startsWith(QLatin1Char('-')))
        number.prepend(QLatin1Char('-'));
    // The level comes from the unrounded value. 25.3 gives "贪婪 (+25.3%)" and -0.04 gives "中性
    // (-0.0%)".
    return sentimentLevelName(sentimentLevelOf(sni)) + QStringLiteral(" (") + (sni >= 0 ? QStringLiteral("+") : QString())
           + number + QStringLiteral("%)");
}

} // namespace tavo

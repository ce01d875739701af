#pragma once
// The market sentiment level of a net sentiment value, as the status bar's chip and popup show it.
#include <QString>

namespace tavo {

enum class SentimentLevel { ExtremeGreed, Greed, Neutral, Fear, ExtremeFear };

// ≥ 50 extreme greed, ≥ 20 greed, above −20 neutral, above −50 fear, else extreme fear.
SentimentLevel sentimentLevelOf(double sni);
// "极度贪婪", "贪婪", "中性", "恐慌", "极度恐慌" (simplified; shown through localizeText).
QString sentimentLevelName(SentimentLevel level);
// The level, " (", "+" when the value is at least 0, the value with one decimal, "%)".
QString sentimentLevelText(double sni);

} // namespace tavo

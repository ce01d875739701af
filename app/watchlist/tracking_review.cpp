/*
 * Prepares what the tracking review shows and shares. representativePositions picks the best
 * returns, and trackingReviewText puts them under the server's statistics, which are formatted
 * here but not recomputed. The date and time are passed in, so the same input gives the same text
 * and file name.
 */
#include "watchlist/tracking_review.h"

#include "text/formatters.h"

#include <QStringList>
#include <algorithm>

namespace tavo {

QList<TrackedPosition> representativePositions(const QList<TrackedPosition>& positions)
{
    QList<TrackedPosition> sorted = positions;
    // Stable, so positions with equal returns keep the server's order. Returns of 3, 8, 3, -1 and
    // 5 become 8, 5, 3, 3.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TrackedPosition& a, const TrackedPosition& b) { return a.profitRate > b.profitRate; });
    // Without this test resize() would fill a short list up with empty positions.
    if (sorted.size() > kRepresentativePositions)
        sorted.resize(kRepresentativePositions);
    return sorted;
}

QString portfolioWinRateText(double winRate)
{
    return formatFixed(winRate, 1) + QLatin1Char('%');
}

QString trackingReviewText(const PortfolioSummary& s, const QDate& today)
{
    QStringList lines;
    lines << QStringLiteral("📊【Tavo量化 · 模拟跟踪复盘】");
    lines << QStringLiteral("📅 统计基准: ") + today.toString(QStringLiteral("yyyy-MM-dd"));
    lines << QStringLiteral("🎯 策略胜率: %1 (%2胜 %3负)")
                 .arg(portfolioWinRateText(s.winRate), QString::number(s.winCount), QString::number(s.lossCount));
    lines << QStringLiteral("📈 平均盈亏: ") + portfolioPercentText(s.avgProfitRate);
    lines << QStringLiteral("💼 跟踪规模: 共 %1 只 (在仓 %2 / 已平仓 %3)")
                 .arg(QString::number(s.totalPositions), QString::number(s.holdingCount), QString::number(s.closedCount));
    const QList<TrackedPosition> best = representativePositions(s.items);
    // With no positions the heading is left out too.
    if (!best.isEmpty()) {
        lines << QStringLiteral("🏆 代表性标的:");
        for (const TrackedPosition& p : best) {
            // This text has its own word for a missing tag; displayTag() would give "模拟跟踪".
            const QString tag = p.strategyTag.isEmpty() ? QStringLiteral("量化选股") : p.strategyTag;
            lines << QStringLiteral("  · ") + p.name + QStringLiteral(" (") + p.code + QStringLiteral("): ")
                         + portfolioPercentText(p.profitRate) + QStringLiteral(" [") + tag + QLatin1Char(']');
        }
    }
    lines << QStringLiteral("💡 数据基于公开市场客观量化统计与模拟跟踪，不构成投资建议");
    return lines.join(QLatin1Char('\n'));
}

QString trackingPosterFileName(const QDateTime& localTime)
{
    // The time goes down to the minute: 09:07 ends the name in "_0907.png".
    return QStringLiteral("Tavo量化_模拟复盘_") + localTime.toString(QStringLiteral("yyyyMMdd_HHmm")) + QStringLiteral(".png");
}

} // namespace tavo

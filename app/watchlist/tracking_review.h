#pragma once
// What the tracking review shares: the positions that stand for the pool, the summary text the
// user copies and the name the saved poster is given.
#include "watchlist/portfolio_summary.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace tavo {

// At most this many positions stand for the pool, in the text and on the poster.
inline constexpr int kRepresentativePositions = 4;

// The positions with the highest return first, cut to kRepresentativePositions.
QList<TrackedPosition> representativePositions(const QList<TrackedPosition>& positions);

// The copied summary: one line per item, no line feed after the last; always in simplified
// characters, whatever the language shown.
QString trackingReviewText(const PortfolioSummary& summary, const QDate& today);

// "Tavo量化_模拟复盘_" + yyyyMMdd_HHmm of the local time + ".png".
QString trackingPosterFileName(const QDateTime& localTime);

// The win rate as the page and the poster write it: one decimal and "%".
QString portfolioWinRateText(double winRate);

} // namespace tavo

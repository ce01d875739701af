#pragma once
// One point of the market sentiment series (app/market/sentiment).
#include "base/json_fwd.h"

#include <QList>
#include <QString>
#include <utility>

namespace tavo {

struct SentimentPoint {
    QString d;    // date or time label
    double os = 0;  // panic share, percent
    double ob = 0;  // euphoria share, percent
    double sni = 0; // net sentiment
    double ic = 0;  // close of the compared index
    double chg = 0; // change of the compared index, percent
    QString sig;  // the server's timing signal; empty when none

    static SentimentPoint fromJson(const Json& value);
    bool operator==(const SentimentPoint&) const = default;
};

inline SentimentPoint parseSentimentSample(const Json& value)
{
    return SentimentPoint::fromJson(value);
}

// The answer for all markets: for each key holding a non-empty array, its first point, in the
// answer's order; other keys are skipped.
QList<std::pair<QString, SentimentPoint>> parseSentimentByMarket(const Json& data);

} // namespace tavo

#pragma once
// The answer of one screening run (the built-in strategies and strategy/scan): the hits of one
// base date, each with its signal-tag masks of the day, week and month bars. Plain values; a hit
// never changes after parsing. This is the one JSON form of both records.
#include "base/json_fwd.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace tavo {

struct ScreeningHit {
    QString code;
    QString name;
    QString industry;   // "ETF" marks a fund, not an industry
    double mcap = 0;    // market cap, 亿
    double j = 0;       // KDJ J on the base date
    int hflsCount = 0;
    int dvc = 0;
    int score = 0;
    qint64 tags = 0;      // day bar's signal tags; JSON "tags", else "tag"
    qint64 weekTags = 0;  // "weekTags", else "wt"
    qint64 monthTags = 0; // "monthTags", else "mt"
    double inc = 0;       // change of the base date's bar, percent
    double latestInc = 0; // change of the latest trading day; inc when the server leaves it out

    // Missing keys and nulls take the defaults; a value of the wrong JSON type fails the whole
    // hit (the reason in *error).
    static std::optional<ScreeningHit> fromJson(const Json& map, QString* error = nullptr);
    // Exactly the 13 long keys in field order; reals as reals, integers as integers.
    Json toMap() const;

    bool operator==(const ScreeningHit&) const = default;
};

struct ScreeningResult {
    QString date;
    QList<ScreeningHit> list; // in the server's order
    int total = 0;            // carried as sent, never shown
    int originalTotal = 0;

    // The data object of a screening answer; one value of the wrong type anywhere fails it whole.
    static std::optional<ScreeningResult> fromJson(const Json& data, QString* error = nullptr);
    // date, list, total, originalTotal.
    Json toJson() const;

    bool operator==(const ScreeningResult&) const = default;
};

// The tag mask of a hit under a K-line period: "102" the week's, "103" the month's, each falling
// back to the day's when 0; the day's for "101" and anything else.
qint64 periodTagMask(const ScreeningHit& hit, const QString& period);

} // namespace tavo

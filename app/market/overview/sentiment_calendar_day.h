#pragma once
// One day of the sentiment calendar (app/market/wrap/calendar), and the five temperature levels
// the close review and the calendar colour by.
#include "base/json_fwd.h"

#include <QColor>
#include <QString>

namespace tavo {

struct SentimentCalendarDay {
    QString date;
    int score = 50;
    QString level = QStringLiteral("中性平衡");
    int upCount = 0;
    int downCount = 0;
    int limitUpCount = 0;
    int limitDownCount = 0;
    double totalTurnover = 0;

    static SentimentCalendarDay fromJson(const Json& value);
    bool operator==(const SentimentCalendarDay&) const = default;
};

// >= 75 red, 60..74 orange, 45..59 slate, 25..44 cyan, below 25 green.
QRgb sentimentLevelColor(int score);

} // namespace tavo

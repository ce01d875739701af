/*
 * Reads one calendar day from JSON and maps a temperature score to its colour. The two functions
 * share no state.
 */
#include "market/overview/sentiment_calendar_day.h"

#include "base/json_reader.h"
#include "market/overview/market_json.h"

namespace tavo {

using namespace market_json;

SentimentCalendarDay SentimentCalendarDay::fromJson(const Json& v)
{
    requireObject(v, "SentimentCalendarDay");
    SentimentCalendarDay d;
    d.date = text(v, "date");
    // This fallback is above 0, so a day given it passes SentimentCalendarState::hasData().
    d.score = integer(v, "score", 50);
    d.level = text(v, "level", QStringLiteral("中性平衡"));
    d.upCount = integer(v, "up_count");
    d.downCount = integer(v, "down_count");
    d.limitUpCount = integer(v, "limit_up_count");
    d.limitDownCount = integer(v, "limit_down_count");
    d.totalTurnover = real(v, "total_turnover");
    numberNotKept(v, "main_index_pct");
    return d;
}

QRgb sentimentLevelColor(int score)
{
    // The bounds run downwards, so each test needs only its lower end: 60 fails here and matches
    // the next.
    if (score >= 75)
        return 0xFFEF4444;
    if (score >= 60)
        return 0xFFF97316;
    if (score >= 45)
        return 0xFF94A3B8;
    if (score >= 25)
        return 0xFF06B6D4;
    return 0xFF10B981;
}

} // namespace tavo

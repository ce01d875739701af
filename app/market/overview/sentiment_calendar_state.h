#pragma once
// The data of the sentiment calendar: one request for the recent trading days when it opens, the
// days that carry any data, and the loading state. Redraws on changed() (also when the user or the
// server configuration changes, so refreshed texts show).
#include "market/overview/sentiment_calendar_day.h"
#include "net/api_get.h"

#include <QList>
#include <QObject>

namespace tavo {

class SentimentCalendarState : public QObject {
    Q_OBJECT
public:
    explicit SentimentCalendarState(ApiGet get = defaultApiGet(), QObject* parent = nullptr);

    // GET app/market/wrap/calendar with the configured number of days; once.
    void fetchCalendar();

    const QList<SentimentCalendarDay>& days() const { return m_days; }
    bool loading() const { return m_loading; }

    // A day with no score, no advancers or decliners and no turnover carries no data.
    static bool hasData(const SentimentCalendarDay& day);
    // "05/14" from "2024-05-14"; any other text as it is.
    static QString cellDateLabel(const QString& date);
    // The five-line hover text of a day.
    static QString tooltipText(const SentimentCalendarDay& day);
    // What picking cell `index` reports: empty for the first (latest) day, else the day's date.
    static QString pickedText(const QList<SentimentCalendarDay>& days, int index);

Q_SIGNALS:
    void changed();

private:
    ApiGet m_get;
    QList<SentimentCalendarDay> m_days;
    bool m_loading = true;
    bool m_fetched = false;
};

} // namespace tavo

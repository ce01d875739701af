/*
 * Loads the recent days of the sentiment calendar once and turns them into texts for cells, hover
 * and picking. fetchCalendar() parses the answer, drops days without data and ends the loading
 * state; the static helpers work on what they are given and touch no members. A change of user or
 * configuration emits changed() but requests nothing again.
 */
#include "market/overview/sentiment_calendar_state.h"

#include "base/json_reader.h"
#include "config/app_config_store.h"
#include "store/user_data.h"

#include <QLocale>

namespace tavo {

SentimentCalendarState::SentimentCalendarState(ApiGet get, QObject* parent) : QObject(parent), m_get(std::move(get))
{
    connect(&UserData::userRevision(), &ChangeNotifier::changed, this, &SentimentCalendarState::changed);
    connect(&AppConfigStore::instance().revision(), &ChangeNotifier::changed, this, &SentimentCalendarState::changed);
}

bool SentimentCalendarState::hasData(const SentimentCalendarDay& d)
{
    // Limit-up and limit-down counts are not consulted, so a day with nothing but those is
    // dropped.
    return d.score > 0 || d.upCount > 0 || d.downCount > 0 || d.totalTurnover > 0;
}

void SentimentCalendarState::fetchCalendar()
{
    if (m_fetched)
        return;
    // Set before the request goes out, so a second call sends nothing, either while the first is
    // pending or after it failed.
    m_fetched = true;
    ApiGetRequest request;
    request.path = QStringLiteral("app/market/wrap/calendar");
    request.query = {{QStringLiteral("limit"), QString::number(AppConfigStore::instance().calendarDays())}};
    request.showError = false;
    // A mistyped day throws inside the callback; the client reports it as a failure.
    m_get(request, this,
          [this](const Json& data) {
              if (data.is_array()) {
                  // Collected in a local list first: if a later element throws, m_days keeps its
                  // old content.
                  QList<SentimentCalendarDay> days;
                  for (const Json& element : data) {
                      SentimentCalendarDay d = SentimentCalendarDay::fromJson(element);
                      if (hasData(d))
                          days << d;
                  }
                  m_days = std::move(days);
              }
              // An answer that is no array also ends the loading state, with m_days unchanged.
              m_loading = false;
              Q_EMIT changed();
          },
          [this](const ApiError&) {
              m_loading = false;
              Q_EMIT changed();
          });
}

QString SentimentCalendarState::cellDateLabel(const QString& date)
{
    const QStringList parts = date.split(QLatin1Char('-'));
    // Parts after the third are ignored; a text with fewer, such as "05-14", comes back unchanged.
    if (parts.size() >= 3)
        return parts.at(1) + QLatin1Char('/') + parts.at(2);
    return date;
}

QString SentimentCalendarState::tooltipText(const SentimentCalendarDay& d)
{
    // At least one decimal digit: 12000 -> "12000.0", 1.25 -> "1.25".
    QString turnover = QString::number(d.totalTurnover, 'g', QLocale::FloatingPointShortest);
    // A number in exponent form is left alone, since ".0" after the exponent would make it
    // malformed.
    if (!turnover.contains(QLatin1Char('.')) && !turnover.contains(QLatin1Char('e')))
        turnover += QStringLiteral(".0");
    return d.date + QStringLiteral("\n情绪得分: ") + QString::number(d.score) + QStringLiteral("分 (") + d.level
           + QStringLiteral(")\n上涨: ") + QString::number(d.upCount) + QStringLiteral("  下跌: ")
           + QString::number(d.downCount) + QStringLiteral("\n涨停: ") + QString::number(d.limitUpCount)
           + QStringLiteral("  跌停: ") + QString::number(d.limitDownCount) + QStringLiteral("\n成交: ") + turnover
           + QStringLiteral("亿元");
}

QString SentimentCalendarState::pickedText(const QList<SentimentCalendarDay>& days, int index)
{
    // An index outside the list reads like the first day, as an empty text, so the access below
    // stays in range.
    if (index <= 0 || index >= days.size())
        return {};
    return days.at(index).date;
}

} // namespace tavo

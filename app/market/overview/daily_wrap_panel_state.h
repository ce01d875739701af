#pragma once
// The close review tab's data: the review of the latest trading day or of the chosen past day,
// fetched once per date and kept fresh by a silent poll while the market trades, the app is in
// front and the latest day is shown. A failure keeps the last review on screen; only the answer
// to the newest request for the current date counts.
#include "base/app_lifecycle.h"
#include "market/overview/daily_wrap.h"
#include "net/api_get.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace tavo {

class ForegroundPoll;

class DailyWrapPanelState : public QObject {
    Q_OBJECT
public:
    explicit DailyWrapPanelState(ApiGet get = defaultApiGet(), QObject* parent = nullptr);
    ~DailyWrapPanelState() override;

    // Listeners, the first load and the poll timer.
    void start();
    // Stops the timer and the listeners; late answers change nothing afterwards.
    void dispose();

    const std::optional<DailyWrap>& wrap() const { return m_wrap; }
    bool isLoading() const { return m_loading; }
    bool inForeground() const;
    int requestCounter() const { return m_counter; }
    int requestsInFlight() const { return m_inFlight; }
    int runningPollSeconds() const;

    // yyyyMMdd, or nothing / empty for the latest day.
    const std::optional<QString>& historyDate() const { return m_date; }
    bool hasHistoryDate() const { return m_date && !m_date->isEmpty(); }
    // The page's date; a different one (as text) fetches that day's review.
    void setHistoryDate(const std::optional<QString>& date);

    void fetchWrap(bool silent = false);
    void refresh(bool silent = false) { fetchWrap(silent); }
    void startPollTimer();
    void onPollTick();
    void onAppLifecycleChanged(AppLifecycleState state);
    void onAppConfigChanged();

Q_SIGNALS:
    void changed();

private:
    QString dateKey() const { return m_date.value_or(QString()); }
    void rebuild();

    ApiGet m_get;
    bool m_alive = false;
    bool m_disposed = false;
    std::optional<DailyWrap> m_wrap;
    bool m_loading = true;
    int m_counter = 0;
    int m_inFlight = 0;
    std::optional<QString> m_date;
    ForegroundPoll* m_poll = nullptr;
    QList<QMetaObject::Connection> m_listeners;
};

} // namespace tavo

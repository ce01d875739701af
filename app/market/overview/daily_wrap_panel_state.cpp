/*
 * Keeps the close review for a panel: it fetches on start and on a change of date, then refreshes
 * quietly while polling. start connects the listeners and dispose ends the object for good. Loud
 * fetches drive the loading flag, silent ones leave it alone unless they bring a review. A counter
 * lets only the newest request's answer change the state, and a failed fetch keeps the last
 * review.
 */
#include "market/overview/daily_wrap_panel_state.h"

#include "base/json_reader.h"
#include "config/app_config_store.h"
#include "config/trading_time.h"
#include "market/overview/foreground_poll.h"

#include <exception>

namespace tavo {

DailyWrapPanelState::DailyWrapPanelState(ApiGet get, QObject* parent)
    : QObject(parent), m_get(std::move(get)), m_poll(new ForegroundPoll(this))
{
    m_poll->onTick = [this] { onPollTick(); };
    // Catches up at once on return to the front instead of waiting for the next tick, under the
    // same conditions as a tick.
    m_poll->onBackInFront = [this] {
        if (m_alive && isTradingTime() && !hasHistoryDate())
            fetchWrap(true);
    };
}

bool DailyWrapPanelState::inForeground() const
{
    return m_poll->inForeground();
}

int DailyWrapPanelState::runningPollSeconds() const
{
    return m_poll->seconds();
}

DailyWrapPanelState::~DailyWrapPanelState()
{
    dispose();
}

void DailyWrapPanelState::start()
{
    // A second start would connect the listeners twice; after dispose, start does nothing.
    if (m_alive || m_disposed)
        return;
    m_alive = true;
    m_listeners << connect(&AppLifecycle::instance(), &AppLifecycle::changed, this,
                           [this](AppLifecycleState s) { onAppLifecycleChanged(s); });
    m_listeners << connect(&AppConfigStore::instance().revision(), &ChangeNotifier::changed, this,
                           [this] { onAppConfigChanged(); });
    fetchWrap(false);
    startPollTimer();
}

void DailyWrapPanelState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_alive = false;
    for (const auto& c : std::as_const(m_listeners))
        disconnect(c);
    m_listeners.clear();
    m_poll->stop();
}

void DailyWrapPanelState::rebuild()
{
    if (m_alive)
        Q_EMIT changed();
}

void DailyWrapPanelState::setHistoryDate(const std::optional<QString>& date)
{
    // An empty date counts as no date, so switching between the two causes no fetch.
    const std::optional<QString> next = date && !date->isEmpty() ? date : std::nullopt;
    if (next.value_or(QString()) == dateKey())
        return;
    m_date = next;
    // Before start the date is only stored; the first fetch then uses it.
    if (m_alive)
        fetchWrap(false);
}

void DailyWrapPanelState::fetchWrap(bool silent)
{
    if (!m_alive)
        return;
    // A silent fetch never overtakes one under way: were it answered last, a loud request's
    // spinner would have nobody left to clear it.
    if (silent && m_inFlight > 0)
        return;
    // Suppose request 1 is under way and a new date sends request 2: the answer to 1 finds the
    // counter at 2 and is dropped, and the spinner stays until 2 ends.
    const int n = ++m_counter;
    const QString d = dateKey();
    if (!silent) {
        m_loading = true;
        rebuild();
    }
    ApiGetRequest request;
    request.path = QStringLiteral("app/market/wrap");
    request.showError = false;
    if (!d.isEmpty())
        request.query = {{QStringLiteral("date"), d}};
    ++m_inFlight;
    m_get(request, this,
          [this, n, d, silent](const Json& data) {
              // Must come before any return: a dropped answer that was not counted down would
              // block silent fetches from then on.
              --m_inFlight;
              if (!m_alive || n != m_counter || d != dateKey())
                  return;
              std::optional<DailyWrap> parsed;
              if (data.is_object()) {
                  try {
                      parsed = DailyWrap::fromJson(data);
                  } catch (const std::exception&) {
                      // A mistyped answer counts as a failure: the last review stays.
                  }
              }
              if (parsed) {
                  m_wrap = std::move(parsed);
                  m_loading = false;
                  rebuild();
              } else if (!silent) {
                  // Only a loud fetch clears the flag on an unusable answer; after a silent one
                  // nothing has changed, so no signal is sent.
                  m_loading = false;
                  rebuild();
              }
          },
          [this, n, silent](const ApiError&) {
              --m_inFlight;
              // A silent failure goes unnoticed and the next tick tries again.
              if (!m_alive || n != m_counter || silent)
                  return;
              m_loading = false;
              rebuild();
          });
}

void DailyWrapPanelState::startPollTimer()
{
    if (!m_disposed)
        m_poll->restart();
}

void DailyWrapPanelState::onPollTick()
{
    if (!m_alive || !m_poll->inForeground() || !isTradingTime())
        return;
    // With a history date set, the poll keeps ticking but fetches nothing.
    if (!hasHistoryDate())
        fetchWrap(true);
}

void DailyWrapPanelState::onAppLifecycleChanged(AppLifecycleState state)
{
    m_poll->onLifecycle(state);
}

void DailyWrapPanelState::onAppConfigChanged()
{
    if (m_alive)
        m_poll->followConfig();
}

} // namespace tavo

/*
 * Turns text changes into calls of m_run, at once or when the timer ends, each with the current
 * generation. Every new query passes through cancel, which stops the timer and raises the
 * generation, so a pending run is dropped and earlier answers become outdated.
 */
#include "stocks/type_ahead_search.h"

#include <QTimer>

namespace tavo {

TypeAheadSearch::TypeAheadSearch(Run run, QObject* parent) : QObject(parent), m_run(std::move(run)), m_debounce(new QTimer(this))
{
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    connect(m_debounce, &QTimer::timeout, this, [this] { m_run(m_lastQuery, m_generation); });
}

TypeAheadSearch::Change TypeAheadSearch::onText(const QString& text, bool immediate)
{
    if (text.isEmpty()) {
        restart(QString());
        return Change::Cleared;
    }
    if (!immediate && text == m_lastQuery)
        return Change::Unchanged;
    restart(text);
    if (!immediate) {
        m_debounce->start();
        return Change::Debouncing;
    }
    m_run(text, m_generation);
    return Change::Searched;
}

std::optional<int> TypeAheadSearch::searchNowIfNew(const QString& text)
{
    // A text still debouncing already equals m_lastQuery, hence the timer test: Enter within the
    // 100 ms must still lead to a search.
    if (text.isEmpty() || (!m_debounce->isActive() && text == m_lastQuery))
        return std::nullopt;
    restart(text);
    return m_generation;
}

void TypeAheadSearch::restart(const QString& lastQuery)
{
    cancel();
    m_lastQuery = lastQuery;
}

void TypeAheadSearch::cancel()
{
    m_debounce->stop();
    ++m_generation;
}

bool TypeAheadSearch::isDebouncing() const
{
    return m_debounce->isActive();
}

} // namespace tavo

/*
 * Keeps the registered refresh targets in order and calls them, either at once through
 * refreshNow() or from a zero-delay timer that requestRefresh() starts unless one is pending. An
 * entry leaves the list when its object is destroyed.
 */
#include "base/refresh_hub.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

namespace tavo {

RefreshHub& RefreshHub::instance()
{
    static RefreshHub* hub = new RefreshHub();
    return *hub;
}

void RefreshHub::add(QObject* object, Refreshable* target)
{
    if (!object || !target)
        return;
    m_entries.push_back({object, target});
    connect(object, &QObject::destroyed, this, [this, object]() { removeObject(object); });
}

void RefreshHub::removeObject(QObject* object)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [object](const Entry& e) { return e.object.isNull() || e.object == object; }),
                    m_entries.end());
}

void RefreshHub::requestRefresh()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this]() {
        // Cleared before the refresh, so a request made by a refreshing widget schedules another
        // round instead of being lost.
        m_scheduled = false;
        refreshNow();
    });
}

void RefreshHub::refreshNow()
{
    // A refresh may create or destroy widgets: walk a snapshot, skip the ones gone meanwhile.
    const auto snapshot = m_entries;
    for (const Entry& e : snapshot) {
        // The null check covers the object alone; the raw target must live as long as it.
        if (e.object)
            e.target->refresh();
    }
    Q_EMIT refreshed();
}

int RefreshHub::liveCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.object.isNull(); }));
}

} // namespace tavo

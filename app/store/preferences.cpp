/*
 * Forwards reads and writes to the one attached PreferencesStore. The QPointer becomes null when
 * that store is destroyed, so later calls behave as they did before start-up. A write first goes
 * through dropped(), and in both outcomes its completion is left to the event loop, not called
 * inside the write.
 */
#include "store/preferences.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace tavo {

namespace {
QPointer<PreferencesStore>& loaded()
{
    static QPointer<PreferencesStore> p;
    return p;
}

PreferencesStore::Done wrap(PreferenceWriteDone done)
{
    // An empty completion has to stay empty: a lambda around it would count as set, and calling it
    // would throw std::bad_function_call.
    if (!done)
        return {};
    return [done = std::move(done)](bool ok) { done(ok); };
}

// Without an instance the write is dropped; its completion still comes later, with nothing.
bool dropped(const PreferenceWriteDone& done)
{
    if (loaded())
        return false;
    if (done)
        QTimer::singleShot(0, QCoreApplication::instance(), [done]() { done(std::nullopt); });
    return true;
}
} // namespace

PreferencesStore* Preferences::instance() { return loaded().data(); }
void Preferences::attach(PreferencesStore* store) { loaded() = store; }

std::optional<QString> readStringPreference(const QString& key)
{
    return loaded() ? loaded()->getString(key) : std::nullopt;
}

std::optional<bool> readPreference(const QString& key)
{
    return loaded() ? loaded()->getBool(key) : std::nullopt;
}

void writeStringPreference(const QString& key, const QString& value, PreferenceWriteDone done)
{
    // dropped() takes the completion by reference, so it is still intact when it is moved into the
    // store's setter.
    if (!dropped(done))
        loaded()->setString(key, value, wrap(std::move(done)));
}

void writeBoolPreference(const QString& key, bool value, PreferenceWriteDone done)
{
    if (!dropped(done))
        loaded()->setBool(key, value, wrap(std::move(done)));
}

void writeIntPreference(const QString& key, std::int64_t value, PreferenceWriteDone done)
{
    if (!dropped(done))
        loaded()->setInt(key, value, wrap(std::move(done)));
}

void writeDoublePreference(const QString& key, double value, PreferenceWriteDone done)
{
    if (!dropped(done))
        loaded()->setDouble(key, value, wrap(std::move(done)));
}

void removePreference(const QString& key, PreferenceWriteDone done)
{
    if (!dropped(done))
        loaded()->remove(key, wrap(std::move(done)));
}

} // namespace tavo

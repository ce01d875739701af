/*
 * Prepares stored preferences for session tests and turns the callback-based AuthService calls
 * into blocking ones by running the event loop until the callback sets a flag.
 */
#include "session_fixture.h"

#include "store/preferences_store.h"

#include <QFile>
#include <QtTest>

namespace tavo::test {

bool rewriteDefaultPreferences(const std::function<void(PreferencesStore&)>& fill)
{
    PreferencesStore* shared = PreferencesStore::openDefault();
    // Without this, keys from an earlier test could survive beside those that fill writes.
    QFile::remove(shared->filePath());
    {
        // A second store on the same path does the writing; the shared one sees the new content
        // only through the load below.
        PreferencesStore store(shared->filePath());
        fill(store);
        if (!store.flush())
            return false;
    }
    shared->load();
    return true;
}

bool restoreSessionWith(const std::function<void(PreferencesStore&)>& fill)
{
    if (!rewriteDefaultPreferences(fill))
        return false;
    bool done = false;
    AuthService::restoreSession([&] { done = true; });
    return QTest::qWaitFor([&] { return done; });
}

std::optional<RememberedLogin> rememberedLoginNow()
{
    std::optional<RememberedLogin> out;
    bool read = false;
    AuthService::readRememberedLogin([&](std::optional<RememberedLogin> r) {
        out = r;
        read = true;
    });
    // A timeout gives nullopt, the same result as a finished read that found no login.
    if (!QTest::qWaitFor([&] { return read; }))
        return std::nullopt;
    return out;
}

} // namespace tavo::test

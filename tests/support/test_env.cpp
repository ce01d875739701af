/*
 * Registers temporary folders and an in-memory secret store as the process's facilities for as
 * long as a TestEnv lives, and finds the checkout's files for tests.
 */
#include "test_env.h"

#include "platform/app_paths.h"
#include "platform/facilities.h"

#include <QDir>

namespace tavo::test {

TestEnv::TestEnv()
    : m_secrets(std::make_shared<MemorySecretStore>())
{
    Facilities::set<AppPaths>(std::make_shared<FixedAppPaths>(m_dir.path()));
    Facilities::set<SecretStore>(m_secrets);
    // configDir and dataDir ask the registered AppPaths, so they work only after the registration
    // above.
    QDir().mkpath(configDir());
    QDir().mkpath(dataDir());
}

TestEnv::~TestEnv()
{
    // The facilities are withdrawn here, before the members, and with them the temporary folder,
    // are destroyed.
    Clock::install(nullptr);
    Facilities::remove<SecretStore>();
    Facilities::remove<AppPaths>();
}

void TestEnv::reinstallSecrets() { Facilities::set<SecretStore>(m_secrets); }

QString TestEnv::configDir() const { return AppPaths::current().configDir(); }
QString TestEnv::dataDir() const { return AppPaths::current().appDataDir(); }

ManualClock& TestEnv::useManualClock(std::int64_t startMs)
{
    m_clock = std::make_shared<ManualClock>(startMs);
    Clock::install(m_clock);
    return *m_clock;
}

QString sourceDir()
{
    const QByteArray env = qgetenv("TAVO_SOURCE_DIR");
    // Without the variable, tests must be started from the checkout's root.
    return env.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(env);
}

QString sampleListingPath()
{
    return QDir(sourceDir()).absoluteFilePath(QStringLiteral("data/a-share-list.csv"));
}

} // namespace tavo::test

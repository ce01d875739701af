#pragma once
// Per-test-process environment: throw-away folders, in-memory secrets, and (on request) a
// manual clock. Registers the fakes as platform facilities.
#include "platform/clock.h"
#include "platform/secret_store.h"

#include <QTemporaryDir>
#include <memory>

namespace tavo::test {

class TestEnv {
public:
    TestEnv();
    ~TestEnv();

    QString root() const { return m_dir.path(); }
    QString configDir() const;
    QString dataDir() const;
    MemorySecretStore& secrets() { return *m_secrets; }
    // Registers the in-memory secrets again after a test installed another store.
    void reinstallSecrets();

    // Installs a manual clock starting at the given wall time (Asia/Shanghai by TZ).
    ManualClock& useManualClock(std::int64_t startMs = 1765771200000 /* 2025-12-15 12:00 +08 */);

private:
    QTemporaryDir m_dir;
    std::shared_ptr<MemorySecretStore> m_secrets;
    std::shared_ptr<ManualClock> m_clock;
};

// The checkout's root (tests read sample data relative to it).
QString sourceDir();
// The A-share listing in the checkout (data/a-share-list.csv), the development server's sample
// universe.
QString sampleListingPath();

} // namespace tavo::test

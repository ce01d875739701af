// The desktop's secret store where no Secret Service runs: only the session token survives, in an
// owner-only file; the password is refused; the log says which store is in use.
#include "platform/logger.h"
#include "platform/secret_store.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavo;

class TstSecretStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void withoutSecretServiceOnlyTheTokenIsKept();

private:
    template <class T>
    static T wait(const std::function<void(std::function<void(T)>)>& start);
};

void TstSecretStore::initTestCase()
{
    // A session bus that is not there: no Secret Service can answer.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tavo-test-bus");
}

template <class T>
T TstSecretStore::wait(const std::function<void(std::function<void(T)>)>& start)
{
    std::optional<T> out;
    start([&](T v) { out = std::move(v); });
    [&]() { QTRY_VERIFY(out.has_value()); }();
    return out ? std::move(*out) : T{};
}

void TstSecretStore::withoutSecretServiceOnlyTheTokenIsKept()
{
    QVERIFY(!secretServiceAvailable());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("state/session_token"));
    QStringList log;
    Log::setSink([&](Log::Level, const QString& tag, const QString& line) {
        if (tag == QLatin1String("SecretStore"))
            log << line;
    });
    std::shared_ptr<SecretStore> store = SecretStore::createForDesktop(QStringLiteral("TavoTest"), file, QStringLiteral("token"));
    Log::setSink({});
    // One message (a long one is written as several lines).
    const QString said = log.join(QLatin1Char('\n'));
    QCOMPARE(said.count(QStringLiteral("no Secret Service")), 1);
    QVERIFY2(said.contains(QStringLiteral("passwords are not remembered")), qPrintable(said));
    QVERIFY(!store->keepsPasswords());

    QVERIFY(wait<bool>([&](auto done) { store->write(QStringLiteral("token"), QStringLiteral("tok-1"), done); }));
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QCOMPARE(QFileInfo(file).permissions() & others, QFileDevice::Permissions());
    QVERIFY(QFileInfo(file).permissions() & QFileDevice::ReadOwner);
    // The password is refused and written nowhere.
    QVERIFY(!wait<bool>([&](auto done) { store->write(QStringLiteral("password"), QStringLiteral("pw"), done); }));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("state"))).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("session_token")});

    // The next start reads the token back.
    std::shared_ptr<SecretStore> next = SecretStore::createForDesktop(QStringLiteral("TavoTest"), file, QStringLiteral("token"));
    using Read = std::optional<QString>;
    QCOMPARE(wait<Read>([&](auto done) { next->read(QStringLiteral("token"), done); }), Read(QStringLiteral("tok-1")));
    QCOMPARE(wait<Read>([&](auto done) { next->read(QStringLiteral("password"), done); }), Read());
    QVERIFY(wait<bool>([&](auto done) { next->remove(QStringLiteral("token"), done); }));
    QVERIFY(!QFile::exists(file));
    QCOMPARE(wait<Read>([&](auto done) { next->read(QStringLiteral("token"), done); }), Read());
}

QTEST_GUILESS_MAIN(TstSecretStore)
#include "tst_secret_store.moc"

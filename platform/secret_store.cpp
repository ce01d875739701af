/*
 * Stores secrets by key behind one callback interface, backed by the desktop keychain, a file for
 * a single token, memory, or nothing. createForDesktop() picks the keychain if a Secret Service is
 * running or can be started, else the token file. The stores without a keychain do their work
 * during the call but post the callback to the event loop, so callers never see it run before the
 * call returns. Keychain jobs answer through their finished signal.
 */
#include "platform/secret_store.h"

#include "platform/facilities.h"

#include "platform/logger.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace tavo {

namespace {
// Stands in when no store is registered: reads find nothing, and writes and removals report
// failure.
class NullSecretStore : public SecretStore {
public:
    void read(const QString&, ReadDone done) override { later([done]() { if (done) done(std::nullopt); }); }
    void write(const QString&, const QString&, WriteDone done) override { later([done]() { if (done) done(false); }); }
    void remove(const QString&, WriteDone done) override { later([done]() { if (done) done(false); }); }
    static void later(std::function<void()> fn) { QTimer::singleShot(0, QCoreApplication::instance(), std::move(fn)); }
};

// The application object is the timer's context, so fn runs in that object's thread and is dropped
// if the application is destroyed first.
void later(std::function<void()> fn)
{
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(fn));
}

const QString kTag = QStringLiteral("SecretStore");
} // namespace

bool secretServiceAvailable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString name = QStringLiteral("org.freedesktop.secrets");
    if (bus.interface()->isServiceRegistered(name).value())
        return true;
    // A service that is not running yet still counts when the bus can start it on demand.
    return bus.interface()->activatableServiceNames().value().contains(name);
}

std::shared_ptr<SecretStore> SecretStore::createForDesktop(const QString& service, const QString& tokenFile,
                                                           const QString& tokenKey)
{
    if (secretServiceAvailable()) {
        Log::info(kTag, QStringLiteral("secrets are kept by the desktop's Secret Service"));
        return std::make_shared<KeychainSecretStore>(service);
    }
    Log::warning(kTag, QStringLiteral("no Secret Service on the session bus: the session token is kept in %1 (owner only), "
                                      "passwords are not remembered")
                           .arg(tokenFile));
    return std::make_shared<TokenFileSecretStore>(tokenFile, tokenKey);
}

TokenFileSecretStore::TokenFileSecretStore(QString filePath, QString tokenKey)
    : m_path(std::move(filePath)), m_tokenKey(std::move(tokenKey))
{
}

void TokenFileSecretStore::read(const QString& key, ReadDone done)
{
    // The file holds the bare value without its key, so any other key must be answered with none.
    // An empty file reads as an empty string, not as none.
    std::optional<QString> value;
    QFile f(m_path);
    if (key == m_tokenKey && f.open(QIODevice::ReadOnly))
        value = QString::fromUtf8(f.readAll());
    later([done, value]() { if (done) done(value); });
}

void TokenFileSecretStore::write(const QString& key, const QString& value, WriteDone done)
{
    // Stays false for any key but the token's, which tells the caller that the value was not kept.
    bool ok = false;
    if (key == m_tokenKey) {
        constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const QString dir = QFileInfo(m_path).absolutePath();
        QDir().mkpath(dir);
        // The owner needs the execute bit to enter the folder.
        QFile::setPermissions(dir, kOwnerOnly | QFileDevice::ExeOwner);
        // QSaveFile writes to a temporary file and replaces the target only in commit(). If a step
        // of the chain fails, the later ones are skipped and the previous token stays in place.
        QSaveFile f(m_path);
        // Owner-only before a byte of the token is written.
        ok = f.open(QIODevice::WriteOnly) && f.setPermissions(kOwnerOnly) && f.write(value.toUtf8()) >= 0 && f.commit();
        if (!ok)
            Log::error(kTag, QStringLiteral("cannot write %1: %2").arg(m_path, f.errorString()));
    }
    later([done, ok]() { if (done) done(ok); });
}

// Fails only when the token file exists and cannot be deleted; a file already absent counts as
// removed.
void TokenFileSecretStore::remove(const QString& key, WriteDone done)
{
    // Nothing but the token is ever stored here, so any other key is gone already.
    const bool ok = key != m_tokenKey || !QFile::exists(m_path) || QFile::remove(m_path);
    later([done, ok]() { if (done) done(ok); });
}

SecretStore& SecretStore::current()
{
    if (auto* s = Facilities::get<SecretStore>())
        return *s;
    // Gives callers a working reference even when nothing is registered.
    static NullSecretStore none;
    return none;
}

KeychainSecretStore::KeychainSecretStore(QString service)
    : m_service(std::move(service))
{
}

void KeychainSecretStore::read(const QString& key, ReadDone done)
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    // The job deletes itself once it has finished, so nothing here owns or frees it.
    job->setAutoDelete(true);
    // Without a usable keychain the job fails instead of storing the secret unencrypted.
    job->setInsecureFallback(false);
    job->setKey(key);
    // Captures only the callback and not the store, so the answer arrives even if the store is
    // gone by then.
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
        if (!done)
            return;
        auto* r = static_cast<QKeychain::ReadPasswordJob*>(j);
        // Every error reads as none, so a caller cannot tell a missing entry from a keychain that
        // refused.
        if (r->error() == QKeychain::NoError)
            done(r->textData());
        else
            done(std::nullopt);
    });
    job->start();
}

void KeychainSecretStore::write(const QString& key, const QString& value, WriteDone done)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(value);
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
        if (done)
            done(j->error() == QKeychain::NoError);
    });
    job->start();
}

void KeychainSecretStore::remove(const QString& key, WriteDone done)
{
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
        // An entry that was never there counts as removed, since the caller only wants it absent.
        if (done)
            done(j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound);
    });
    job->start();
}

void MemorySecretStore::read(const QString& key, ReadDone done)
{
    // The value is taken now and not when the callback runs, so a write made in between does not
    // change this answer.
    std::optional<QString> v;
    if (values.contains(key))
        v = values.value(key);
    QTimer::singleShot(0, QCoreApplication::instance(), [done, v]() { if (done) done(v); });
}

void MemorySecretStore::write(const QString& key, const QString& value, WriteDone done)
{
    // Takes effect at once: a read() called straight after sees the new value, even before done
    // has run.
    values.insert(key, value);
    QTimer::singleShot(0, QCoreApplication::instance(), [done]() { if (done) done(true); });
}

void MemorySecretStore::remove(const QString& key, WriteDone done)
{
    // Reports success for an unknown key as well.
    values.remove(key);
    QTimer::singleShot(0, QCoreApplication::instance(), [done]() { if (done) done(true); });
}

} // namespace tavo

#include "platform/secret_store.h"

#include "platform/facilities.h"

#include <QCoreApplication>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace tavo {

namespace {
class NullSecretStore : public SecretStore {
public:
    void read(const QString&, ReadDone done) override { later([done]() { if (done) done(std::nullopt); }); }
    void write(const QString&, const QString&, WriteDone done) override { later([done]() { if (done) done(false); }); }
    void remove(const QString&, WriteDone done) override { later([done]() { if (done) done(false); }); }
    static void later(std::function<void()> fn) { QTimer::singleShot(0, QCoreApplication::instance(), std::move(fn)); }
};
} // namespace

SecretStore& SecretStore::current()
{
    if (auto* s = Facilities::get<SecretStore>())
        return *s;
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
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
        if (!done)
            return;
        auto* r = static_cast<QKeychain::ReadPasswordJob*>(j);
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
        if (done)
            done(j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound);
    });
    job->start();
}

void MemorySecretStore::read(const QString& key, ReadDone done)
{
    std::optional<QString> v;
    if (values.contains(key))
        v = values.value(key);
    QTimer::singleShot(0, QCoreApplication::instance(), [done, v]() { if (done) done(v); });
}

void MemorySecretStore::write(const QString& key, const QString& value, WriteDone done)
{
    values.insert(key, value);
    QTimer::singleShot(0, QCoreApplication::instance(), [done]() { if (done) done(true); });
}

void MemorySecretStore::remove(const QString& key, WriteDone done)
{
    values.remove(key);
    QTimer::singleShot(0, QCoreApplication::instance(), [done]() { if (done) done(true); });
}

} // namespace tavo

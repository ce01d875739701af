#pragma once
// Secrets (session token, remembered password) never go to the preferences file.
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace tavo {

class SecretStore {
public:
    using ReadDone = std::function<void(std::optional<QString>)>;
    using WriteDone = std::function<void(bool)>;

    virtual ~SecretStore() = default;
    // Answers come later on the event loop; nothing when the key is absent or the store is unavailable.
    virtual void read(const QString& key, ReadDone done) = 0;
    virtual void write(const QString& key, const QString& value, WriteDone done = {}) = 0;
    virtual void remove(const QString& key, WriteDone done = {}) = 0;

    // The registered store; an always-empty one when nothing was registered.
    static SecretStore& current();
};

// The desktop's Secret Service (through QtKeychain). No plain-text fallback.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service);
    void read(const QString& key, ReadDone done) override;
    void write(const QString& key, const QString& value, WriteDone done = {}) override;
    void remove(const QString& key, WriteDone done = {}) override;

private:
    QString m_service;
};

// Process memory only: for tests, and what the app falls back to where no secret service runs.
class MemorySecretStore : public SecretStore {
public:
    void read(const QString& key, ReadDone done) override;
    void write(const QString& key, const QString& value, WriteDone done = {}) override;
    void remove(const QString& key, WriteDone done = {}) override;
    QHash<QString, QString> values;
};

} // namespace tavo

#pragma once
// Secrets (session token, remembered password) never go to the preferences file.
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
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
    // False where a password must not be kept (no secret service): remembering it is then off.
    virtual bool keepsPasswords() const { return true; }

    // The registered store; an always-empty one when nothing was registered.
    static SecretStore& current();

    // The desktop's store: the Secret Service where one runs; otherwise only the session token,
    // in a file of its own (tokenKey is its key). Logs once which one is in use.
    static std::shared_ptr<SecretStore> createForDesktop(const QString& service, const QString& tokenFile,
                                                         const QString& tokenKey);
};

// Whether a Secret Service answers on the session bus (running or activatable).
bool secretServiceAvailable();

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

// Where no secret service runs: the session token alone, in a file readable by its owner only
// (mode 0600). Every other key (the remembered password) is refused, never written.
class TokenFileSecretStore : public SecretStore {
public:
    TokenFileSecretStore(QString filePath, QString tokenKey);
    void read(const QString& key, ReadDone done) override;
    void write(const QString& key, const QString& value, WriteDone done = {}) override;
    void remove(const QString& key, WriteDone done = {}) override;
    bool keepsPasswords() const override { return false; }
    const QString& filePath() const { return m_path; }

private:
    QString m_path;
    QString m_tokenKey;
};

// Process memory only: for tests.
class MemorySecretStore : public SecretStore {
public:
    void read(const QString& key, ReadDone done) override;
    void write(const QString& key, const QString& value, WriteDone done = {}) override;
    void remove(const QString& key, WriteDone done = {}) override;
    QHash<QString, QString> values;
};

} // namespace tavo

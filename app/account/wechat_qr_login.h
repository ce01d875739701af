#pragma once
// The WeChat QR login's state machine: fetches a QR code from the open platform's QR-connect
// page, follows the scan through the platform's long poll (waiting, scanned, declined on the
// phone, confirmed, expired) and hands out the authorisation code once the user confirms.
// It has its own HTTP client: no signing, no pinning, no envelope, answers read as plain text.
// Only one QR code is followed at a time: a new one, close() or destruction ends the older loop.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tavo {

enum class WechatQrStatus { Loading, Ready, Scanned, Success, Expired, Error };

class WechatQrLogin : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kValidityMs = 5 * 60 * 1000;
    static constexpr int kConnectTimeoutMs = 10000;
    static constexpr int kReceiveTimeoutMs = 35000;
    static constexpr int kDeclinedPauseMs = 1000;
    static constexpr int kFailurePauseMs = 1500;
    static constexpr int kSuccessPauseMs = 300;
    static const char* const kUserAgent;

    explicit WechatQrLogin(QObject* parent = nullptr);
    ~WechatQrLogin() override;

    WechatQrStatus status() const { return m_status; }
    const QString& uuid() const { return m_uuid; }
    // Texts are simplified Chinese; the screen localises them.
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const std::optional<QString>& statusHint() const { return m_statusHint; }
    // The current QR code's image (empty before the first one is ready).
    QUrl qrImageUrl() const;
    bool isClosed() const { return m_closed; }
    // Long-poll requests sent for the current QR code (tests follow the loop with it).
    int pollsSent() const { return m_pollsSent; }

    // A new QR code (also the refresh action); the previous one's requests end.
    void fetchQrCode();
    // The dialog went away: nothing changes any more and open requests are dropped.
    void close();

Q_SIGNALS:
    void changed();
    // The user confirmed on the phone: the code to exchange for a session.
    void confirmed(const QString& code);

private:
    using TextDone = std::function<void(bool ok, const QString& text)>;
    void get(const QUrl& url, std::uint64_t generation, TextDone done);
    void poll(const QString& uuid, bool newDomain, std::uint64_t generation);
    void handlePollAnswer(const QString& uuid, bool newDomain, std::uint64_t generation, const QString& text);
    bool current(std::uint64_t generation, const QString& uuid) const;
    void cancelRequests();
    void setState(WechatQrStatus status, std::optional<QString> errorMessage, std::optional<QString> hint);

    QNetworkAccessManager* m_http;
    QPointer<QNetworkReply> m_reply;
    std::uint64_t m_generation = 0; // the cancel token: requests of an older generation end silently
    WechatQrStatus m_status = WechatQrStatus::Loading;
    QString m_uuid;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_statusHint;
    std::optional<std::int64_t> m_fetchedAtMs;
    bool m_closed = false;
    int m_pollsSent = 0;
};

} // namespace tavo

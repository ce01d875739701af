#pragma once
// The WeChat open platform's web QR login as the development server plays it: QR codes by uuid,
// their long poll (held until something happens or the hold time passes, then 408), and the
// events a phone would cause, triggered by development requests: scanned (404), confirmed (405
// with an authorisation code), cancelled on the phone (403), expired (402). A confirmed code is
// exchanged once for a session of the demo account.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QTimer;

namespace tavo::dev {

class DevServer;

class DevWechat : public QObject {
    Q_OBJECT
public:
    enum class Event { Scanned, Confirmed, Cancelled, Expired };
    static std::optional<Event> eventFromName(const QString& name);

    explicit DevWechat(DevServer& server);
    ~DevWechat() override;

    // How long a long poll waits for an event before it answers 408.
    void setHoldMs(int ms) { m_holdMs = ms; }
    int holdMs() const { return m_holdMs; }

    QString createQr();
    bool knows(const QString& uuid) const { return m_qrs.contains(uuid); }
    QString latestUuid() const { return m_latest; }
    // The long poll: answers at once when an event is queued, else when one comes or the hold ends.
    void poll(const QString& uuid, std::function<void(const QByteArray& body)> answer);
    // Queues the event's answer for the uuid (the latest QR code when empty); false for an unknown one.
    bool trigger(const QString& uuid, Event event, QString* code = nullptr);
    // The user id a confirmed code stands for, once.
    std::optional<qint64> takeCode(const QString& code);
    int waitingPolls() const;

    // The text the phone would scan.
    static QByteArray qrPayload(const QString& uuid);
    // A PNG of the QR code of the payload (libqrencode), 8 px per module with a quiet zone.
    static QByteArray qrPng(const QByteArray& payload);

private:
    struct Qr {
        QList<QByteArray> answers;
        std::function<void(const QByteArray&)> waiter;
        QTimer* hold = nullptr;
    };
    void wake(const QString& uuid);

    DevServer& m_server;
    QHash<QString, Qr> m_qrs;
    QHash<QString, qint64> m_codes;
    QString m_latest;
    int m_holdMs = 25000;
    int m_counter = 0;
};

} // namespace tavo::dev

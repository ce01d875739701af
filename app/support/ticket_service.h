#pragma once
// The support screens' way to the server: the user's tickets, one ticket's conversation, a new
// ticket, a reply, closing and deleting, and the screenshot upload. Every call but the upload goes
// through ApiClient::request with its error toast on; the upload posts a multipart form through
// the client's chain and always shows its own error toast. Each call reports once through its
// callback, which does not run once `context` is gone.
#include "base/json_reader.h"
#include "net/api_client.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace tavo {

struct NewTicket {
    QString type; // a ticket type key
    QString title;
    QString content;
    QString contact; // empty: sent as an empty text
    QStringList images; // uploaded image addresses, in upload order
};

class TicketService {
public:
    static inline const QString kLogTag = QStringLiteral("TicketService");
    static constexpr qint64 kMaxImageBytes = 5242880; // 5 MB, inclusive
    static constexpr int kUploadTimeoutMs = 30000;    // send and receive, each

    // GET app/ticket/my: the tickets in the server's order; empty on any failure.
    static void fetchMyTickets(QObject* context, std::function<void(QList<Json> tickets)> done);
    // GET app/ticket/messages?ticketId=: {ticket, messages}, or nothing.
    static void fetchMessages(std::int64_t ticketId, QObject* context, std::function<void(std::optional<Json>)> done);
    static void create(const NewTicket& ticket, QObject* context, std::function<void(bool)> done);
    static void reply(const QString& content, const QStringList& images, std::int64_t ticketId, QObject* context,
                      std::function<void(bool)> done);
    static void close(std::int64_t id, QObject* context, std::function<void(bool)> done);
    static void remove(std::int64_t id, QObject* context, std::function<void(bool)> done);

    // The create body, keys in the order sent: type, title, content, contact, images, clientType,
    // appVersion, deviceInfo.
    static Json createBody(const NewTicket& ticket);
    // version + "+" + build, empty when the version cannot be read.
    static QString appVersionText();
    // "macOS (" + the system's version + ")".
    static QString deviceInfoText();
    // The note under the form: "macOS · v" + version + "+" + build; empty when unreadable.
    static QString systemInfoText();
};

// Uploads one picked image (a local path) and reports its address, or nothing when anything
// failed (the toasts have said why; signed out: nothing sent, nothing shown).
void uploadImage(const QString& path, QObject* context, std::function<void(std::optional<QString> url)> done);

// The multipart request itself: POST app/ticket/upload with the form. onSuccess receives the
// whole decoded body; onError an ApiError, after its toast.
void uploadTicketImage(QList<MultipartField> form, QObject* context, std::function<void(const ApiError&)> onError,
                       std::function<void(const Json& body)> onSuccess);

// The address in an upload answer: `data.url` when `data` is a map (the top-level `url` is then
// not read), else the top-level `url`; nothing when absent or empty.
std::optional<QString> uploadedImageUrl(const Json& body);

} // namespace tavo

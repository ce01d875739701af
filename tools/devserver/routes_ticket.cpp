// Support tickets per user: the user's list, one ticket's conversation, new tickets, replies,
// closing and deleting, and screenshots uploaded as multipart forms and served back by address.
// Tickets, messages and uploads are documents of the store (kinds "ticket", "ticket_message",
// "ticket_upload"); an upload's address names its owner and a random key, never a path of ours.
// The unsigned dev/ticket/staff-reply plays the support staff.
#include "tools/devserver/dev_png.h"
#include "tools/devserver/dev_server.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>

namespace tavo::dev {

namespace {

const QString kTicketKind = QStringLiteral("ticket");
const QString kMessageKind = QStringLiteral("ticket_message");
const QString kUploadKind = QStringLiteral("ticket_upload");
// A single document of this kind marks the demo account as already seeded.
const QString kSeededKind = QStringLiteral("ticket_seeded");
// 5 × 1024 × 1024 bytes, measured on the decoded file part and not on the whole form. A file of
// exactly this size still passes.
constexpr qsizetype kMaxUploadBytes = 5242880;
// Per ticket and per reply, not per conversation.
constexpr int kMaxImages = 4;
// The values createTicket accepts; a new type has to be added here or it is refused as unknown.
const char* const kTypes[] = {"bug", "feature", "suggestion", "other"};
// The values staffReply may set. "pending" is where createTicket starts, and "closed" is the one
// replyTicket and deleteTicket test for.
const char* const kStatuses[] = {"pending", "in_progress", "resolved", "closed"};

// Local time, to the second. This text is what gets stored, so a ticket keeps the wall-clock time
// of the zone it was written in.
QString timeText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// An id field given as a JSON integer (the client's form) or as its digits.
std::optional<qint64> idField(const Json& body, const char* key)
{
    if (!body.is_object())
        return std::nullopt;
    const auto it = body.find(key);
    if (it == body.end())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<qint64>();
    // " 42 " gives 42, while "42a" and an empty text give nothing. A JSON 42.0 is neither an
    // integer nor a text and gives nothing either.
    if (it->is_string()) {
        bool ok = false;
        const qint64 v = QString::fromStdString(it->get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return v;
    }
    return std::nullopt;
}

// --- Uploads ---------------------------------------------------------------------------------------

struct ImageKind {
    // Both members point at string literals here, so an ImageKind can be copied and returned
    // freely. The extension ends up in the address, the content type in the header of the served
    // file.
    const char* extension;
    const char* contentType;
};

// What the bytes are, by their signature; nothing for anything but the image formats taken.
std::optional<ImageKind> sniffImage(const QByteArray& b)
{
    // The file name and the type declared in the form play no part; the leading bytes alone decide
    // what is stored and later served.
    if (b.startsWith("\x89PNG\r\n\x1a\n"))
        return ImageKind{"png", "image/png"};
    if (b.startsWith("\xff\xd8\xff"))
        return ImageKind{"jpg", "image/jpeg"};
    // RIFF is a container that WAV and AVI share, so the format name at bytes 8 to 11 has to match
    // as well; bytes 4 to 7 hold a length and are skipped.
    if (b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP")
        return ImageKind{"webp", "image/webp"};
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a"))
        return ImageKind{"gif", "image/gif"};
    if (b.startsWith("BM"))
        return ImageKind{"bmp", "image/bmp"};
    return std::nullopt;
}

// One decoded part of a form. It owns its bytes, so it does not depend on the request body staying
// alive.
struct FormPart {
    QByteArray name;
    QByteArray fileName;
    QByteArray contentType;
    QByteArray data;
};

// A header parameter (name="…") of a part's Content-Disposition.
QByteArray dispositionParameter(const QByteArray& header, const QByteArray& key)
{
    // For the key "name" the needle is name=" and in form-data; filename="a.png"; name="file" the
    // first hit follows the letters "file" and is passed over, while the second follows a space
    // and gives file.
    const QByteArray needle = key + "=\"";
    qsizetype at = 0;
    while ((at = header.indexOf(needle, at)) >= 0) {
        // "filename" also contains "name": the key must start a parameter.
        const bool starts = at == 0 || header.at(at - 1) == ' ' || header.at(at - 1) == ';';
        if (starts) {
            const qsizetype from = at + needle.size();
            // A value without its closing quote gives an empty result, the same as a missing
            // parameter.
            const qsizetype to = header.indexOf('"', from);
            return to < 0 ? QByteArray() : header.mid(from, to - from);
        }
        at += needle.size();
    }
    return {};
}

// The parts of a multipart/form-data body; nothing when it is not one.
std::optional<QList<FormPart>> parseMultipart(const HttpRequest& http)
{
    const QByteArray type = http.header("Content-Type");
    if (!type.trimmed().toLower().startsWith("multipart/form-data"))
        return std::nullopt;
    const qsizetype b = type.indexOf("boundary=");
    if (b < 0)
        return std::nullopt;
    // The 9 is the length of "boundary=". Further parameters are cut off before the quotes are
    // stripped, so "abc"; charset=utf-8 becomes abc.
    QByteArray boundary = type.mid(b + 9).trimmed();
    if (const qsizetype semi = boundary.indexOf(';'); semi >= 0)
        boundary.truncate(semi);
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    // An empty boundary would leave a delimiter of two hyphens, which could match almost anywhere
    // in the body.
    if (boundary.isEmpty() || boundary.size() > 200)
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    const QByteArray& body = http.body;
    // Bytes ahead of the first delimiter are skipped without a look.
    qsizetype at = body.indexOf(delimiter);
    if (at < 0)
        return std::nullopt;
    QList<FormPart> parts;
    // At the top of each round, at stands on the first byte of a delimiter. Two hyphens after it
    // end the form, a line break opens a part, and anything else fails the whole body, dropping
    // the parts already read.
    while (true) {
        at += delimiter.size();
        if (body.mid(at, 2) == "--")
            return parts; // the closing delimiter
        if (body.mid(at, 2) != "\r\n")
            return std::nullopt;
        at += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", at);
        if (headersEnd < 0)
            return std::nullopt;
        FormPart part;
        // Split at the line feed, with trimmed() taking off the carriage return. Lines without a
        // colon are ignored, and header names are compared in lower case.
        for (const QByteArray& line : body.mid(at, headersEnd - at).split('\n')) {
            const QByteArray l = line.trimmed();
            const qsizetype colon = l.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = l.left(colon).trimmed().toLower();
            const QByteArray value = l.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = dispositionParameter(value, "name");
                part.fileName = dispositionParameter(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value.toLower();
            }
        }
        const qsizetype dataStart = headersEnd + 4;
        // The line break before a delimiter belongs to the delimiter, so the data keeps its exact
        // bytes: abc, line break, delimiter gives the 3 bytes abc. A part without a following
        // delimiter is a truncated body and is refused.
        const qsizetype next = body.indexOf("\r\n" + delimiter, dataStart);
        if (next < 0)
            return std::nullopt;
        part.data = body.mid(dataStart, next - dataStart);
        parts.append(std::move(part));
        // Steps over the line break onto the delimiter's hyphens, which restores the loop's
        // starting condition.
        at = next + 2;
    }
}

// "uploads/<user>-<key>.<ext>" for a document of the user under <key>.
QString uploadAddress(qint64 userId, const QString& key, const QString& extension)
{
    // Must stay in step with parseUploadAddress, which takes this form apart again.
    return QStringLiteral("uploads/%1-%2.%3").arg(userId).arg(key, extension);
}

// The owner and key an address names, when it has the form the server hands out.
std::optional<std::pair<qint64, QString>> parseUploadAddress(QString address)
{
    // The prefix is optional, so a bare file name is read the same way.
    if (address.startsWith(QLatin1String("uploads/")))
        address.remove(0, 8);
    // Split at the first hyphen and the last dot: in "uploads/7-<key>.png" the owner is 7 and the
    // key is what lies between. The extension is not compared with the stored one.
    const qsizetype dash = address.indexOf(QLatin1Char('-'));
    const qsizetype dot = address.lastIndexOf(QLatin1Char('.'));
    // Refuses an address with no hyphen, no owner before it, or no key between the hyphen and the
    // dot.
    if (dash <= 0 || dot <= dash + 1)
        return std::nullopt;
    bool ok = false;
    const qint64 user = address.left(dash).toLongLong(&ok);
    const QString key = address.mid(dash + 1, dot - dash - 1);
    // Exactly what storeUpload produces, 16 bytes as lower-case hex. Changing the key's length
    // there means changing it here, or no upload is found again.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    if (!ok || user <= 0 || !hex.match(key).hasMatch())
        return std::nullopt;
    return std::make_pair(user, key);
}

// Stores the bytes and returns the address clients use for them. The document is JSON, so the
// bytes go in as Base64, a third larger: 3 MB take about 4 MB.
QString storeUpload(DevServer& server, qint64 userId, const QByteArray& bytes, const ImageKind& kind)
{
    // Drawn from the operating system's generator because serveUpload asks for no sign-in: knowing
    // the key is what gives access. A predictable generator would break that rule.
    QByteArray random(16, '\0');
    for (char& c : random)
        c = char(QRandomGenerator::system()->generate() & 0xFF);
    const QString key = QString::fromLatin1(random.toHex());
    Json doc = Json::object();
    doc["contentType"] = kind.contentType;
    doc["extension"] = kind.extension;
    doc["size"] = bytes.size();
    doc["data"] = bytes.toBase64().toStdString();
    server.store().putDocument(userId, kUploadKind, key, doc);
    return uploadAddress(userId, key, QString::fromLatin1(kind.extension));
}

// Checks run from form to content: signed in, a readable form, a file, its size, its type. Nothing
// is stored until all of them have passed.
DevReply upload(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    const auto parts = parseMultipart(req.http);
    if (!parts)
        return DevReply::refuse(400, QStringLiteral("请以 multipart/form-data 上传文件"));
    // Points into parts, which has to outlive it. With several parts named "file" the last one is
    // taken, and only that one is stored.
    const FormPart* file = nullptr;
    for (const FormPart& p : *parts)
        if (p.name == "file")
            file = &p;
    if (!file || file->data.isEmpty())
        return DevReply::refuse(400, QStringLiteral("缺少上传文件"));
    if (file->data.size() > kMaxUploadBytes)
        return DevReply::refuse(413, QStringLiteral("单张截图大小不能超过 5MB"));
    const auto kind = sniffImage(file->data);
    if (!kind)
        return DevReply::refuse(415, QStringLiteral("仅支持 PNG、JPG、WEBP、GIF 或 BMP 图片"));
    Json data = Json::object();
    data["url"] = storeUpload(server, req.user->id, file->data, *kind).toStdString();
    return DevReply::ok(data);
}

// GET uploads/<user>-<key>.<ext>: the bytes (unsigned: the random key is the permission).
DevReply serveUpload(DevServer& server, const DevRequest& req)
{
    // A malformed address and an unknown key end in the same plain 404, so the reply does not tell
    // them apart.
    const auto address = parseUploadAddress(req.path);
    std::optional<Json> doc;
    if (address)
        doc = server.store().document(address->first, kUploadKind, address->second);
    DevReply r;
    r.rawBody = true;
    // Indexing a missing "data" gives null, which is not a string, so an incomplete document also
    // counts as not found.
    if (!doc || !doc->is_object() || !(*doc)["data"].is_string()) {
        r.httpStatus = 404;
        r.body = "not found";
        r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain; charset=utf-8")));
        return r;
    }
    r.body = QByteArray::fromBase64(QByteArray::fromStdString((*doc)["data"].get<std::string>()));
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray::fromStdString(doc->value("contentType", std::string("image/png")))));
    // Tells browsers to keep to the declared type and not guess another one from the bytes.
    r.headers.append(qMakePair(QByteArray("X-Content-Type-Options"), QByteArray("nosniff")));
    // Cached for a day (86400 seconds), by the client alone. This works because each upload draws
    // a new key, so an address does not come to mean other bytes.
    r.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("private, max-age=86400")));
    return r;
}

// The user's own uploads among the addresses; nothing when one is not.
std::optional<Json> ownUploads(DevServer& server, qint64 userId, const Json& images)
{
    // No images is a valid case: null gives an empty list, while nullopt is kept for input the
    // caller has to refuse.
    Json list = Json::array();
    if (images.is_null())
        return list;
    if (!images.is_array() || images.size() > kMaxImages)
        return std::nullopt;
    // One bad entry fails the whole list. The address must name this user and the document must
    // exist, so a ticket cannot refer to another user's upload or to one already removed.
    for (const Json& e : images) {
        if (!e.is_string())
            return std::nullopt;
        const QString address = QString::fromStdString(e.get<std::string>());
        const auto parsed = parseUploadAddress(address);
        if (!parsed || parsed->first != userId || !server.store().document(userId, kUploadKind, parsed->second))
            return std::nullopt;
        list.push_back(e);
    }
    return list;
}

// Called by deleteTicket for each message and for the ticket itself, before the record goes, since
// the addresses are written only there.
void removeUploadsOf(DevServer& server, qint64 userId, const Json& record)
{
    Json images = record.is_object() ? record.value("images", Json()) : Json();
    // Some tickets hold their images as a JSON text, as the seeded "bug" ticket does. Text that
    // cannot be parsed becomes null and ends at the check below.
    if (images.is_string())
        images = parseJson(QByteArray::fromStdString(images.get<std::string>())).value_or(Json());
    if (!images.is_array())
        return;
    for (const Json& e : images)
        if (e.is_string())
            if (const auto parsed = parseUploadAddress(QString::fromStdString(e.get<std::string>())); parsed && parsed->first == userId)
                server.store().removeDocument(userId, kUploadKind, parsed->second);
}

// --- Tickets and messages ------------------------------------------------------------------------------

QList<Json> messagesOf(DevServer& server, qint64 userId, qint64 ticketId)
{
    // Reads all of the user's messages and picks by ticket. The order is the one the store
    // returns; nothing is sorted here.
    QList<Json> out;
    for (const DevDocument& d : server.store().documents(userId, kMessageKind))
        if (d.body.value("ticketId", qint64(0)) == ticketId)
            out.append(d.body);
    return out;
}

// The given fields are laid over the new id and ticketId, so a message must not bring keys of
// those names or it would replace them. Callers that also change the ticket wrap both writes in
// one transaction.
void addMessage(DevServer& server, qint64 userId, qint64 ticketId, Json message)
{
    const qint64 id = server.store().nextId(kMessageKind);
    Json m = Json::object();
    m["id"] = id;
    m["ticketId"] = ticketId;
    for (auto it = message.begin(); it != message.end(); ++it)
        m[it.key()] = it.value();
    server.store().putDocument(userId, kMessageKind, QString::number(id), m);
}

DevReply myTickets(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    // Documents are stored per user, so no filter is needed. The reversal below relies on the
    // store returning the oldest first.
    const QList<DevDocument> docs = server.store().documents(req.user->id, kTicketKind);
    Json list = Json::array();
    // Newest first.
    for (auto it = docs.crbegin(); it != docs.crend(); ++it)
        list.push_back(it->body);
    return DevReply::ok(list);
}

DevReply ticketMessages(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    bool ok = false;
    // A missing or non-numeric ticketId skips the lookup and gives the same 404 as an unknown one.
    // So does another user's ticket, since the search is limited to the signed-in user.
    const qint64 id = req.query(QStringLiteral("ticketId")).trimmed().toLongLong(&ok);
    const auto ticket = ok ? server.store().document(req.user->id, kTicketKind, QString::number(id)) : std::nullopt;
    if (!ticket)
        return DevReply::refuse(404, QStringLiteral("工单不存在"));
    Json messages = Json::array();
    // wrong-type: an entry that is no message leads the list.
    if (req.dataFault == DevDataFault::WrongType)
        messages.push_back("消息格式错误");
    for (const Json& m : messagesOf(server, req.user->id, id))
        messages.push_back(m);
    Json data = Json::object();
    data["ticket"] = *ticket;
    data["messages"] = messages;
    return DevReply::ok(data);
}

DevReply createTicket(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    // A missing type becomes an empty text, which matches none of the known types and is refused
    // with the rest.
    const QString type = textIn(req.body, "type").value_or(QString());
    if (std::none_of(std::begin(kTypes), std::end(kTypes), [&](const char* t) { return type == QLatin1String(t); }))
        return DevReply::refuse(400, QStringLiteral("未知的工单类型"));
    const QString title = textIn(req.body, "title").value_or(QString()).trimmed();
    const QString content = textIn(req.body, "content").value_or(QString()).trimmed();
    const QString contact = textIn(req.body, "contact").value_or(QString()).trimmed();
    // Lengths are taken after trimming and count UTF-16 units: a two-character Chinese title
    // passes, and most emoji count as two.
    if (title.size() < 2)
        return DevReply::refuse(400, QStringLiteral("工单标题至少2个字符"));
    if (content.size() < 5)
        return DevReply::refuse(400, QStringLiteral("详细描述至少5个字符"));
    if (title.size() > 50 || content.size() > 500 || contact.size() > 50)
        return DevReply::refuse(400, QStringLiteral("内容超出长度限制"));
    // The last check that can refuse, ahead of nextId, so a refused ticket uses up no number.
    const auto images = ownUploads(server, req.user->id, req.body.is_object() ? req.body.value("images", Json()) : Json());
    if (!images)
        return DevReply::refuse(400, QStringLiteral("截图地址无效"));
    const qint64 id = server.store().nextId(kTicketKind);
    const QString now = timeText(server.nowMs());
    Json t = Json::object();
    t["id"] = id;
    t["type"] = type.toStdString();
    t["title"] = title.toStdString();
    t["content"] = content.toStdString();
    t["contact"] = contact.toStdString();
    t["status"] = "pending";
    t["reply"] = "";
    t["images"] = *images;
    // Details about the client are cut to length, where the user's own texts are refused: an
    // overlong device name should not keep a ticket from being filed.
    t["clientType"] = textIn(req.body, "clientType").value_or(QString()).left(40).toStdString();
    t["appVersion"] = textIn(req.body, "appVersion").value_or(QString()).left(40).toStdString();
    t["deviceInfo"] = textIn(req.body, "deviceInfo").value_or(QString()).left(120).toStdString();
    t["createdAt"] = now.toStdString();
    t["updatedAt"] = now.toStdString();
    server.store().putDocument(req.user->id, kTicketKind, QString::number(id), t);
    return DevReply::ok(Json{{"id", id}});
}

DevReply replyTicket(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    const auto id = idField(req.body, "ticketId");
    auto ticket = id ? server.store().document(req.user->id, kTicketKind, QString::number(*id)) : std::nullopt;
    if (!ticket)
        return DevReply::refuse(404, QStringLiteral("工单不存在"));
    // A ticket without a status counts as open, through the empty default.
    if (ticket->value("status", std::string()) == "closed")
        return DevReply::refuse(400, QStringLiteral("该工单已关闭，无法继续回复"));
    const QString content = textIn(req.body, "content").value_or(QString()).trimmed();
    const auto images = ownUploads(server, req.user->id, req.body.is_object() ? req.body.value("images", Json()) : Json());
    if (!images)
        return DevReply::refuse(400, QStringLiteral("截图地址无效"));
    // A screenshot without text is a valid reply; only a reply with neither is refused.
    if (content.isEmpty() && images->empty())
        return DevReply::refuse(400, QStringLiteral("回复内容不能为空"));
    if (content.size() > 1000)
        return DevReply::refuse(400, QStringLiteral("回复内容过长"));
    const QString now = timeText(server.nowMs());
    // The message and the ticket's new updatedAt belong together, so both are written in one
    // transaction.
    server.store().transaction([&] {
        addMessage(server, req.user->id, *id,
                   Json{{"content", content.toStdString()}, {"images", *images}, {"isAdmin", false}, {"is_admin", 0},
                        {"createdAt", now.toStdString()}});
        (*ticket)["updatedAt"] = now.toStdString();
        server.store().putDocument(req.user->id, kTicketKind, QString::number(*id), *ticket);
    });
    return DevReply::ok();
}

// Closing a closed ticket succeeds again and only renews updatedAt. The conversation and its
// uploads stay until deleteTicket.
DevReply closeTicket(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    const auto id = idField(req.body, "id");
    auto ticket = id ? server.store().document(req.user->id, kTicketKind, QString::number(*id)) : std::nullopt;
    if (!ticket)
        return DevReply::refuse(404, QStringLiteral("工单不存在"));
    (*ticket)["status"] = "closed";
    (*ticket)["updatedAt"] = timeText(server.nowMs()).toStdString();
    server.store().putDocument(req.user->id, kTicketKind, QString::number(*id), *ticket);
    return DevReply::ok();
}

DevReply deleteTicket(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    const auto id = idField(req.body, "id");
    const auto ticket = id ? server.store().document(req.user->id, kTicketKind, QString::number(*id)) : std::nullopt;
    if (!ticket)
        return DevReply::refuse(404, QStringLiteral("工单不存在"));
    // Deleting takes two steps, close and then delete, so an open ticket cannot vanish in a single
    // call.
    if (ticket->value("status", std::string()) != "closed")
        return DevReply::refuse(400, QStringLiteral("只能删除已关闭的工单"));
    server.store().transaction([&] {
        // Messages are documents of their own and would be left behind without a ticket. For each
        // one the uploads go first, because its images list is the only way to find them.
        for (const DevDocument& d : server.store().documents(req.user->id, kMessageKind)) {
            if (d.body.value("ticketId", qint64(0)) != *id)
                continue;
            removeUploadsOf(server, req.user->id, d.body);
            server.store().removeDocument(req.user->id, kMessageKind, d.key);
        }
        removeUploadsOf(server, req.user->id, *ticket);
        server.store().removeDocument(req.user->id, kTicketKind, QString::number(*id));
    });
    return DevReply::ok();
}

// POST dev/ticket/staff-reply {ticketId, content, status?, as?}: a message of the support staff on
// any user's ticket, which becomes the ticket's reply; status moves the ticket. `as` picks how the
// message says it is the staff's: "is_admin" (the number 1, default), "isAdmin" (true) or
// "is_admin_text" (the text "1", which the client reads as the user's own).
DevReply staffReply(DevServer& server, const DevRequest& req)
{
    const auto id = idField(req.body, "ticketId");
    if (!id)
        return DevReply::refuse(400, QStringLiteral("ticketId required"));
    // Content may be empty: then no message is added and the ticket's reply stays, so a call can
    // move the status alone.
    const QString content = textIn(req.body, "content").value_or(QString());
    const QString status = textIn(req.body, "status").value_or(QString());
    // An empty status means no change. A closed ticket may be set back to "pending", for instance,
    // after which the user can reply again.
    if (!status.isEmpty()
        && std::none_of(std::begin(kStatuses), std::end(kStatuses), [&](const char* s) { return status == QLatin1String(s); }))
        return DevReply::refuse(400, QStringLiteral("unknown status"));
    // The request names no owner, so each user is tried until one has the ticket. This depends on
    // ticket numbers being unique across users; nextId is asked per kind, not per user.
    for (const DevUser& user : server.store().users()) {
        auto ticket = server.store().document(user.id, kTicketKind, QString::number(*id));
        if (!ticket)
            continue;
        const QString as = textIn(req.body, "as").value_or(QStringLiteral("is_admin"));
        Json message = Json::object();
        message["content"] = content.toStdString();
        message["images"] = Json::array();
        // Exactly one of the two marks is written, so that each way of reading it can be tried by
        // itself. An unknown value of "as" falls to the number 1.
        if (as == QLatin1String("isAdmin"))
            message["isAdmin"] = true;
        else if (as == QLatin1String("is_admin_text"))
            message["is_admin"] = "1";
        else
            message["is_admin"] = 1;
        const QString now = timeText(server.nowMs());
        message["createdAt"] = now.toStdString();
        server.store().transaction([&] {
            if (!content.isEmpty()) {
                addMessage(server, user.id, *id, message);
                (*ticket)["reply"] = content.toStdString();
            }
            if (!status.isEmpty())
                (*ticket)["status"] = status.toStdString();
            (*ticket)["updatedAt"] = now.toStdString();
            server.store().putDocument(user.id, kTicketKind, QString::number(*id), *ticket);
        });
        // The lambda changed the ticket by reference, so the reply shows it with its new status,
        // reply and time.
        return DevReply::ok(*ticket);
    }
    return DevReply::refuse(404, QStringLiteral("工单不存在"));
}

// --- The demo account's tickets ----------------------------------------------------------------------

// A small picture of an app screen (a bar, a side column, cards) in the given accent, as PNG.
QByteArray sampleScreenshot(int w, int h, quint32 accent)
{
    QByteArray raw;
    // Each row is one filter byte and three bytes per pixel: 480 × 300 takes 1441 × 300 = 432300
    // bytes.
    raw.reserve((w * 3 + 1) * h);
    // The left and top edges are inside, the right and bottom ones outside, so rectangles that
    // share an edge do not overlap.
    const auto inRect = [](int x, int y, int x0, int y0, int x1, int y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
    for (int y = 0; y < h; ++y) {
        raw.append('\0'); // no filter
        for (int x = 0; x < w; ++x) {
            // Starts as the background; later tests paint over earlier ones. At width 480 the
            // upper card spans x 110 to 459, and the lower two 110 to 274 and 295 to 459.
            quint32 c = 0xF4F6FA;
            if (y < 36)
                c = accent;
            else if (x < 90)
                c = 0xE3E8F0;
            else if (inRect(x, y, 110, 56, w - 20, 140) || inRect(x, y, 110, 160, (w + 90) / 2 - 10, h - 20)
                     || inRect(x, y, (w + 90) / 2 + 10, 160, w - 20, h - 20))
                c = 0xFFFFFF;
            // A separate test after the cards, because these bars lie on top of them. At width 480
            // the upper one runs from x 126 to 331, as 310 × 2 / 3 is 206.
            if (inRect(x, y, 126, 72, 126 + (w - 170) * 2 / 3, 84) || inRect(x, y, 126, 176, 240, 186))
                c = 0xB8C2D3;
            // Red, green, blue: the cast keeps the low eight bits of each shift, so 0x3B82F6
            // becomes 3B, 82, F6.
            raw.append(char(c >> 16)).append(char(c >> 8)).append(char(c));
        }
    }
    return encodePng(w, h, PngColour::Rgb, raw);
}

// Three tickets, once per demo account: one pending with two screenshots (its `images` a JSON
// text, as older tickets have it), one in progress with the staff's answer, one closed.
void seedDemoTickets(DevServer& server)
{
    const DevUser& demo = server.users().ensureDemo();
    DevStore& store = server.store();
    // The marker is separate from the tickets, so deleting the samples does not bring them back at
    // the next start on the same store.
    if (store.document(demo.id, kSeededKind, QString()))
        return;
    const qint64 now = server.nowMs();
    const qint64 day = 24LL * 3600 * 1000;
    // Uploads, tickets, messages and the marker go in together, so the marker does not stand for a
    // half-filled account.
    store.transaction([&] {
        const ImageKind png{"png", "image/png"};
        const QString shot1 = storeUpload(server, demo.id, sampleScreenshot(480, 300, 0x3B82F6), png);
        const QString shot2 = storeUpload(server, demo.id, sampleScreenshot(420, 300, 0xF59E0B), png);
        // Stores one ticket and returns its id for the messages that follow. The calls below run
        // from the oldest to the newest, 12, 4 and 1 days back, so ids rise with the dates and the
        // list shows the newest first.
        auto ticket = [&](const char* type, const char* title, const char* content, const char* status, qint64 at,
                          const Json& images, const char* reply) {
            const qint64 id = store.nextId(kTicketKind);
            Json t = Json::object();
            t["id"] = id;
            t["type"] = type;
            t["title"] = title;
            t["content"] = content;
            t["contact"] = DevUsers::demoPhone().toStdString();
            t["status"] = status;
            t["reply"] = reply;
            t["images"] = images;
            t["clientType"] = "macOS";
            t["createdAt"] = timeText(at).toStdString();
            t["updatedAt"] = timeText(at).toStdString();
            store.putDocument(demo.id, kTicketKind, QString::number(id), t);
            return id;
        };
        const qint64 closed = ticket("suggestion", "希望自选列表支持按涨跌幅排序",
                                     "自选股较多时找起来不方便，希望列表能按涨跌幅或成交额排序，并记住上次的排序方式。",
                                     "closed", now - 12 * day, Json::array(), "排序功能已在新版本上线，感谢您的建议！");
        // The same text as the ticket's reply, because staffReply keeps the two alike: the latest
        // staff message is also the ticket's reply.
        addMessage(server, demo.id, closed,
                   Json{{"content", "排序功能已在新版本上线，感谢您的建议！"}, {"images", Json::array()}, {"is_admin", 1},
                        {"createdAt", timeText(now - 10 * day).toStdString()}});
        const qint64 progress = ticket("feature", "回测报告能否导出为 Excel", "希望回测结果的交易明细和收益指标可以一键导出为 Excel 表格，方便自己做进一步分析。",
                                       "in_progress", now - 4 * day, Json::array(),
                                       "您好，导出功能已排入开发计划，预计下个版本提供，届时会在此通知您。");
        // The user's own message, one hour after the ticket (3600 × 1000 ms), marked as
        // replyTicket marks it: false and 0.
        addMessage(server, demo.id, progress,
                   Json{{"content", "另外如果能导出持仓变化就更好了。"}, {"images", Json::array()}, {"isAdmin", false},
                        {"is_admin", 0}, {"createdAt", timeText(now - 4 * day + 3600 * 1000).toStdString()}});
        addMessage(server, demo.id, progress,
                   Json{{"content", "您好，导出功能已排入开发计划，预计下个版本提供，届时会在此通知您。"},
                        {"images", Json::array()}, {"is_admin", 1}, {"createdAt", timeText(now - 3 * day).toStdString()}});
        Json images = Json::array({shot1.toStdString(), shot2.toStdString()});
        // The array is turned into text first, so "images" is stored as a string. This keeps a
        // sample of that form for the client and for removeUploadsOf.
        ticket("bug", "K线图切换周期后指标区空白", "在个股页把周期从日线切换到周线后，下方的 MACD 指标区偶尔显示空白，需要重新打开页面才恢复。",
               "pending", now - 1 * day, Json(dumpJson(images).toStdString()), "");
        store.putDocument(demo.id, kSeededKind, QString(), Json{{"at", timeText(now).toStdString()}});
    });
}

} // namespace

// Seeding runs as part of registration, so the server's store, users and clock have to be ready
// before this is called.
void registerTicketRoutes(DevServer& server)
{
    server.addRoute("GET", QStringLiteral("app/ticket/my"), myTickets);
    server.addRoute("GET", QStringLiteral("app/ticket/messages"), ticketMessages);
    server.addRoute("POST", QStringLiteral("app/ticket/create"), createTicket);
    server.addRoute("POST", QStringLiteral("app/ticket/reply"), replyTicket);
    server.addRoute("POST", QStringLiteral("app/ticket/close"), closeTicket);
    server.addRoute("POST", QStringLiteral("app/ticket/delete"), deleteTicket);
    server.addRoute("POST", QStringLiteral("app/ticket/upload"), upload);
    server.addRoute("GET", QStringLiteral("uploads/*"), serveUpload);
    server.addRoute("POST", QStringLiteral("dev/ticket/staff-reply"), staffReply);
    seedDemoTickets(server);
}

} // namespace tavo::dev

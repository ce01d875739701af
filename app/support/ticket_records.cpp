/*
 * Reads the fields of ticket and message JSON for display. fieldOf finds a value and textFormOf
 * turns it into text, and the other readers build on these two, so a missing field or a record
 * that is no object ends in an empty result or a default rather than an error. Nothing is kept
 * between calls except constant patterns and the type table.
 */
#include "support/ticket_records.h"

#include "net/api_client.h"

#include <QRegularExpression>

namespace tavo {

namespace {
// The text form of a value as the screens show it; nothing for null.
std::optional<QString> textFormOf(const Json& v)
{
    return json::asAnyText(v);
}

// Treats an absent key, a null value and a record that is no object alike, as nullptr. The pointer
// leads into record and is valid only while that lives unchanged.
const Json* fieldOf(const Json& record, const char* key)
{
    if (!record.is_object())
        return nullptr;
    const auto it = record.find(key);
    return it == record.end() || it->is_null() ? nullptr : &*it;
}

// "12", " -7 ", "+3": digits with an optional sign and blanks around; nothing else.
std::optional<std::int64_t> parseStandardInteger(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    // The pattern sets no limit on length, so a number beyond 64 bits, such as
    // 9223372036854775808, fails here and gives nothing.
    if (!ok)
        return std::nullopt;
    return std::int64_t(value);
}
} // namespace

std::optional<std::int64_t> ticketIdOf(const Json& ticket)
{
    const Json* id = fieldOf(ticket, "id");
    if (!id)
        return std::nullopt;
    if (id->is_number_integer())
        return id->get<std::int64_t>();
    if (const auto text = textFormOf(*id))
        return parseStandardInteger(*text);
    return std::nullopt;
}

QStringList parseAttachmentList(const Json* images)
{
    if (!images)
        return {};
    const Json* list = images;
    // Owns the parsed array that list then points into, so it has to outlive the loop below.
    std::optional<Json> decoded;
    if (images->is_string()) {
        const QString text = json::qs(images->get<std::string>());
        if (text.isEmpty())
            return {};
        decoded = json::parse(text);
        if (!decoded)
            return {};
        list = &*decoded;
    }
    if (!list->is_array())
        return {};
    QStringList out;
    // An element without a text form is left out, so the result can be shorter than the array.
    for (const Json& e : *list)
        if (const auto path = textFormOf(e))
            out << *path;
    return out;
}

QStringList attachmentsOf(const Json& record)
{
    return parseAttachmentList(fieldOf(record, "images"));
}

QString resolveAttachmentUrl(const QString& path, const QString& baseUrl)
{
    if (path.startsWith(QLatin1String("http")))
        return path;
    QString base = baseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString url = base + QLatin1Char('/') + path;
    // The lookbehind spares the two slashes after a scheme's colon. Base "base/" and path
    // "/up//a.png" join as "base//up//a.png" and end as "base/up/a.png".
    static const QRegularExpression slashes(QStringLiteral("(?<!:)/{2,}"));
    url.replace(slashes, QStringLiteral("/"));
    return url;
}

QString resolveAttachmentUrl(const QString& path)
{
    return resolveAttachmentUrl(path, ApiClient::baseUrl());
}

bool isStaffMessage(const Json& message)
{
    // Only a true value decides here; isAdmin false or of another type still leaves the answer to
    // is_admin.
    if (const Json* a = fieldOf(message, "isAdmin"); a && a->is_boolean() && a->get<bool>())
        return true;
    const Json* b = fieldOf(message, "is_admin");
    if (!b)
        return false;
    if (b->is_boolean())
        return b->get<bool>();
    // Compared as a double, so 1 and 1.0 both count, while the text "1" does not.
    return b->is_number() && b->get<double>() == 1.0;
}

QString ticketText(const Json& record, const char* key)
{
    const Json* v = fieldOf(record, key);
    return v ? textFormOf(*v).value_or(QString()) : QString();
}

QString ticketStatus(const Json& ticket)
{
    // The default is for an absent or null status. An empty text stays empty, though
    // ticketStatusInfo gives it the same label as pending.
    return fieldOf(ticket, "status") ? ticketText(ticket, "status") : QStringLiteral("pending");
}

bool isClosedTicket(const Json& ticket)
{
    return ticketStatus(ticket) == QLatin1String("closed");
}

QString ticketCreatedText(const Json& ticket)
{
    const QString t = ticketText(ticket, "createdAt");
    // Cuts a "yyyy-MM-dd HH:mm:ss" text after the minutes; a shorter text has no such place to cut
    // and is shown whole.
    return t.size() >= 16 ? t.left(16) : t;
}

QString messageTimeText(const Json& message)
{
    QString t = ticketText(message, "createdAt");
    // Tests the field and not the text, so an empty createdAt does not fall back to created_at.
    if (!fieldOf(message, "createdAt"))
        t = ticketText(message, "created_at");
    // Skips the five characters of "yyyy-" and keeps eleven: "yyyy-MM-dd HH:mm:ss" gives "MM-dd
    // HH:mm".
    return t.size() >= 16 ? t.mid(5, 11) : t;
}

TicketStatusInfo ticketStatusInfo(const QString& status)
{
    if (status == QLatin1String("in_progress"))
        return {QStringLiteral("处理中"), TicketStatusFamily::Blue};
    if (status == QLatin1String("resolved"))
        return {QStringLiteral("已解决"), TicketStatusFamily::Green};
    if (status == QLatin1String("closed"))
        return {QStringLiteral("已关闭"), TicketStatusFamily::Grey};
    // Reached by "pending" and by every status not named above, so an unknown one is shown as
    // waiting.
    return {QStringLiteral("待处理"), TicketStatusFamily::Orange};
}

const QList<TicketType>& ticketTypes()
{
    // ticketTypeOf matches these keys exactly, case included, and falls back on "bug", so that key
    // has to stay in the table.
    static const QList<TicketType> types = {
        {QStringLiteral("bug"), QStringLiteral("缺陷反馈"),
         QStringLiteral("请描述问题发生的场景、复现步骤及异常表现，附带截图能帮助我们更快定位与修复..."), "bug_report"},
        {QStringLiteral("feature"), QStringLiteral("功能需求"),
         QStringLiteral("请描述您期望新增的功能、指标或使用场景，我们会认真评估并规划排期..."), "lightbulb_outline"},
        {QStringLiteral("suggestion"), QStringLiteral("体验建议"),
         QStringLiteral("请告诉我们在视觉、交互或操作流程上的改进建议，让产品变得更加好用..."), "chat_bubble_outline"},
        {QStringLiteral("other"), QStringLiteral("其他咨询"),
         QStringLiteral("请详细描述您遇到的疑问或咨询内容，我们将尽快为您解答..."), "help_outline"},
    };
    return types;
}

std::optional<TicketType> ticketTypeOf(const Json& ticket)
{
    // Only a missing type becomes "bug"; an unknown or empty one matches no entry, and the caller
    // has to handle the empty result.
    const QString key = fieldOf(ticket, "type") ? ticketText(ticket, "type") : QStringLiteral("bug");
    for (const TicketType& t : ticketTypes())
        if (t.key == key)
            return t;
    return std::nullopt;
}

} // namespace tavo

#pragma once
// How the support screens read tickets and messages. Both stay JSON maps as the server sends them
// (key order kept); these rules pick out what is shown: the ticket number, the attachments and
// their addresses, the sender of a message, the status and the ticket type.
#include "base/json_reader.h"
#include "widgets/material_icon_name.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace tavo {

// The ticket's `id`: a JSON integer as it is, else its text parsed as a decimal integer (an
// optional sign, blanks around it); nothing when absent or unreadable.
std::optional<std::int64_t> ticketIdOf(const Json& ticket);

// An `images` value: a non-empty text holding a JSON array, or an array, gives the text form of
// each element; anything else gives none.
QStringList parseAttachmentList(const Json* images);
// The attachments of a ticket or message map.
QStringList attachmentsOf(const Json& record);

// An attachment's address: "http…" as it is, else the API base address (trailing slashes
// removed) + "/" + path; runs of slashes that do not follow a colon become one.
QString resolveAttachmentUrl(const QString& path, const QString& baseUrl);
// The same on the API client's base address now.
QString resolveAttachmentUrl(const QString& path);

// A message from the support staff: `isAdmin` true, or `is_admin` the number 1 or true.
bool isStaffMessage(const Json& message);

// The text form of a field (numbers as their digits, booleans as true/false); empty when absent.
QString ticketText(const Json& record, const char* key);
// `status`, "pending" when absent.
QString ticketStatus(const Json& ticket);
bool isClosedTicket(const Json& ticket);
// The first 16 characters of `createdAt` when it has at least 16, else all of it.
QString ticketCreatedText(const Json& ticket);
// `createdAt`, else `created_at`: characters 5 to 15 (month to minute) when it has at least 16,
// else all of it.
QString messageTimeText(const Json& message);

enum class TicketStatusFamily { Orange, Blue, Green, Grey };
struct TicketStatusInfo {
    QString label; // simplified Chinese, shown through localizeText
    TicketStatusFamily family;
};
TicketStatusInfo ticketStatusInfo(const QString& status);

struct TicketType {
    QString key;
    QString label;
    QString hint;
    MaterialIconName icon;
};
// The type catalogue in the order of the type selector; the first is the default.
const QList<TicketType>& ticketTypes();
// The entry whose key is `type` ("bug" when absent); nothing for an unknown key.
std::optional<TicketType> ticketTypeOf(const Json& ticket);

} // namespace tavo

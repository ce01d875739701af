#pragma once
// The signed-in user's record: a plain value, replaced, never changed in place.
#include "foundation/json_reader.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tavo {

struct UserInfo {
    std::int64_t id = 0;
    QString phone;
    QString email;
    QString nickname;
    QString avatarUrl;
    QString createdAt;
    QString feishuWebhook;
    bool feishuEnabled = false;
    QString weworkWebhook;
    bool weworkEnabled = false;
    QString dingtalkWebhook;
    bool dingtalkEnabled = false;
    QString customWebhook;
    bool customEnabled = false;
    QString weworkAppUserid;
    bool weworkAppEnabled = false;
    bool hasPassword = false;
    bool auctionPushEnabled = false;

    static UserInfo fromMap(const Json& map, bool passwordKnown = false);
    // Nothing for empty or unreadable text, or text that is not a JSON object.
    static std::optional<UserInfo> fromJsonText(const QString& text);
    Json toMap() const;
    QString toJsonText() const;

    bool operator==(const UserInfo&) const = default;
};

} // namespace tavo

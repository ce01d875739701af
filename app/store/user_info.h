#pragma once
// The signed-in user's record: a plain value, replaced, never changed in place.
#include "base/json_reader.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tavo {

// The fields UserInfo::copyWith may replace; the others (id, nickname, avatar, creation time,
// auction push) are always copied unchanged.
struct UserInfoChanges {
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> feishuWebhook;
    std::optional<bool> feishuEnabled;
    std::optional<QString> weworkWebhook;
    std::optional<bool> weworkEnabled;
    std::optional<QString> dingtalkWebhook;
    std::optional<bool> dingtalkEnabled;
    std::optional<QString> customWebhook;
    std::optional<bool> customEnabled;
    std::optional<QString> weworkAppUserid;
    std::optional<bool> weworkAppEnabled;
    std::optional<bool> hasPassword;
};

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

    UserInfo copyWith(const UserInfoChanges& changes) const;

    static UserInfo fromMap(const Json& map, bool passwordKnown = false);
    // Nothing for empty or unreadable text, or text that is not a JSON object.
    static std::optional<UserInfo> fromJsonText(const QString& text);
    Json toMap() const;
    QString toJsonText() const;

    bool operator==(const UserInfo&) const = default;
};

} // namespace tavo

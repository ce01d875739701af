/*
 * Converts the user record between JSON and the UserInfo value. Reading goes from text through a
 * parsed object to fromMap, and writing goes through toMap to text, both with the same keys, so a
 * saved record can be read back. A field that cannot be read becomes empty text, false or 0 and
 * does not reject the record; only text that is not a JSON object does.
 */
#include "store/user_info.h"

namespace tavo {

namespace {
QString textField(const JsonReader& r, const char* key)
{
    return r.text(key).value_or(QString());
}

bool boolField(const JsonReader& r, const char* key)
{
    return r.boolean(key).value_or(false);
}
} // namespace

UserInfo UserInfo::fromMap(const Json& map, bool passwordKnown)
{
    JsonReader r(map);
    UserInfo u;
    // An id of 0 therefore means that the map held no usable id.
    u.id = r.integerOrNumericText("id").value_or(0);
    u.phone = textField(r, "phone");
    u.email = textField(r, "email");
    u.nickname = textField(r, "nickname");
    u.avatarUrl = textField(r, "avatarUrl");
    u.createdAt = textField(r, "createdAt");
    u.feishuWebhook = textField(r, "feishuWebhook");
    u.feishuEnabled = boolField(r, "feishuEnabled");
    u.weworkWebhook = textField(r, "weworkWebhook");
    u.weworkEnabled = boolField(r, "weworkEnabled");
    u.dingtalkWebhook = textField(r, "dingtalkWebhook");
    u.dingtalkEnabled = boolField(r, "dingtalkEnabled");
    u.customWebhook = textField(r, "customWebhook");
    u.customEnabled = boolField(r, "customEnabled");
    u.weworkAppUserid = textField(r, "weworkAppUserid");
    u.weworkAppEnabled = boolField(r, "weworkAppEnabled");
    // Three sources in order of priority. A hasPassword key decides alone, and counts as false if
    // it is not a boolean; otherwise a non-empty passwordHash means true; otherwise the caller's
    // passwordKnown is used. A map with hasPassword false and a hash thus gives false.
    if (map.is_object() && map.contains("hasPassword"))
        u.hasPassword = map["hasPassword"].is_boolean() && map["hasPassword"].get<bool>();
    else if (auto hash = r.string("passwordHash"); hash && !hash->isEmpty())
        u.hasPassword = true;
    else
        u.hasPassword = passwordKnown;
    u.auctionPushEnabled = boolField(r, "auctionPushEnabled");
    return u;
}

UserInfo UserInfo::copyWith(const UserInfoChanges& c) const
{
    UserInfo u = *this;
    // An empty optional keeps the old value. An optional holding empty text or false is still a
    // change, which is how a webhook is cleared or switched off.
    auto take = [](auto& field, const auto& change) {
        if (change)
            field = *change;
    };
    take(u.phone, c.phone);
    take(u.email, c.email);
    take(u.feishuWebhook, c.feishuWebhook);
    take(u.feishuEnabled, c.feishuEnabled);
    take(u.weworkWebhook, c.weworkWebhook);
    take(u.weworkEnabled, c.weworkEnabled);
    take(u.dingtalkWebhook, c.dingtalkWebhook);
    take(u.dingtalkEnabled, c.dingtalkEnabled);
    take(u.customWebhook, c.customWebhook);
    take(u.customEnabled, c.customEnabled);
    take(u.weworkAppUserid, c.weworkAppUserid);
    take(u.weworkAppEnabled, c.weworkAppEnabled);
    take(u.hasPassword, c.hasPassword);
    return u;
}

std::optional<UserInfo> UserInfo::fromJsonText(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    auto parsed = json::parse(text);
    // Arrays and bare values have to be refused here, because fromMap always returns a record and
    // cannot report failure.
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    // passwordKnown stays false, so text with neither hasPassword nor passwordHash gives a user
    // without a password.
    return fromMap(*parsed);
}

// Writes each field even when it is empty or false. The hash itself is never kept, so hasPassword
// must be written for fromMap to recover that state.
Json UserInfo::toMap() const
{
    Json m = Json::object();
    m["id"] = id;
    m["phone"] = json::ss(phone);
    m["email"] = json::ss(email);
    m["nickname"] = json::ss(nickname);
    m["avatarUrl"] = json::ss(avatarUrl);
    m["createdAt"] = json::ss(createdAt);
    m["feishuWebhook"] = json::ss(feishuWebhook);
    m["feishuEnabled"] = feishuEnabled;
    m["weworkWebhook"] = json::ss(weworkWebhook);
    m["weworkEnabled"] = weworkEnabled;
    m["dingtalkWebhook"] = json::ss(dingtalkWebhook);
    m["dingtalkEnabled"] = dingtalkEnabled;
    m["customWebhook"] = json::ss(customWebhook);
    m["customEnabled"] = customEnabled;
    m["weworkAppUserid"] = json::ss(weworkAppUserid);
    m["weworkAppEnabled"] = weworkAppEnabled;
    m["hasPassword"] = hasPassword;
    m["auctionPushEnabled"] = auctionPushEnabled;
    return m;
}

QString UserInfo::toJsonText() const
{
    return json::dump(toMap());
}

} // namespace tavo

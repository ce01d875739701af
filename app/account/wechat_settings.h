#pragma once
// Where the WeChat open platform's QR login lives and which application id we sign in with.
// Settings with built-in defaults, read only through here; the development run and tests point
// them at the development server.
#include <QString>
#include <QUrl>

namespace tavo {

struct WechatSettings {
    QString openPlatformBaseUrl; // QR-connect page and QR images; ends with "/"
    QString newLongPollBaseUrl;  // long poll when the page says "usenewdomain"; no trailing "/"
    QString oldLongPollBaseUrl;  // long poll otherwise; no trailing "/"
    QString appId;               // "wx" and 16 lower-case hexadecimal digits

    QUrl qrConnectUrl(const QString& redirectOrigin) const;
    QUrl qrImageUrl(const QString& uuid) const;
    QUrl longPollUrl(bool newDomain, const QString& uuid, qint64 nowMs) const;

    static WechatSettings defaults();
    // Every address below one development server base ("http://127.0.0.1:8082/").
    static WechatSettings forDevelopmentServer(const QString& baseUrl);
    static const WechatSettings& current();
    static void install(const WechatSettings& settings);
    static void reset();
};

// The production API server's origin (scheme and host, no trailing "/"), the redirect of the QR page.
QString productionApiOrigin();

} // namespace tavo

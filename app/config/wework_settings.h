#pragma once
// The maker's WeChat Work app channel: the invitation into its WeChat Work space (shown as a QR
// code) and the API server's page where the user authorises the binding. Settings with built-in
// defaults beside SiteSettings, read only through here; the development run and tests point them at
// the development server.
#include <QString>
#include <QUrl>

namespace tavo {

struct WeworkSettings {
    QString inviteUrl;     // the space's invitation link
    QString authorizePath; // below the API base, no leading "/"

    // The authorisation page of the API server at apiBaseUrl for the session token. It carries the
    // token (the page needs it), so it is opened, never logged.
    QUrl authorizeUrl(const QString& apiBaseUrl, const QString& token) const;

    static WeworkSettings defaults();
    // The invitation as a page of the development server at baseUrl ("http://127.0.0.1:8082/").
    static WeworkSettings forDevelopmentServer(const QString& baseUrl);
    static const WeworkSettings& current();
    static void install(const WeworkSettings& settings);
    static void reset();
};

} // namespace tavo

#pragma once
// The maker's web site: where the update feed, the download page, the legal pages and the webhook
// guide live. A setting with a built-in default, read only through here; the development run and
// tests install their own.
#include <QString>
#include <QUrl>

namespace tavo {

struct SiteSettings {
    QString websiteBaseUrl; // ends with "/"
    QString helpEmail = QStringLiteral("support@tavoquant.cn"); // the maker's help mailbox

    QUrl appcastUrl() const;        // <site>updates/appcast.xml
    QUrl downloadPageUrl() const;   // <site>#download
    QUrl agreementUrl() const;      // <site>agreement
    QUrl privacyUrl() const;        // <site>privacy
    QUrl webhookGuideUrl() const;   // <site>webhook-guide

    static SiteSettings defaults();
    static const SiteSettings& current();
    static void install(const SiteSettings& settings);
    static void reset();
};

} // namespace tavo

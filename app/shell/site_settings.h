#pragma once
// The maker's web site: where the update feed and the download page live. A setting with a
// built-in default, read only through here; the development run and tests install their own.
#include <QString>
#include <QUrl>

namespace tavo {

struct SiteSettings {
    QString websiteBaseUrl; // ends with "/"

    QUrl appcastUrl() const;        // <site>updates/appcast.xml
    QUrl downloadPageUrl() const;   // <site>#download

    static SiteSettings defaults();
    static const SiteSettings& current();
    static void install(const SiteSettings& settings);
    static void reset();
};

} // namespace tavo

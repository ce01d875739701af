/*
 * Builds the web site's page addresses from one base address and holds the settings in force. The
 * process-wide optional is empty until install() fills it or the first current() stores the
 * defaults; after reset() the next current() starts from the defaults again. The reference from
 * current() points into that optional, so it must not be kept across reset().
 */
#include "config/site_settings.h"

#include <optional>

namespace tavo {

namespace {
std::optional<SiteSettings>& installed()
{
    static std::optional<SiteSettings> s;
    return s;
}

// Makes a base with or without the final slash give the same pages.
QString withSlash(QString base)
{
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}
} // namespace

QUrl SiteSettings::appcastUrl() const
{
    return QUrl(withSlash(websiteBaseUrl) + QStringLiteral("updates/appcast.xml"));
}

QUrl SiteSettings::downloadPageUrl() const
{
    return QUrl(withSlash(websiteBaseUrl) + QStringLiteral("#download"));
}

QUrl SiteSettings::agreementUrl() const
{
    return QUrl(withSlash(websiteBaseUrl) + QStringLiteral("agreement"));
}

QUrl SiteSettings::privacyUrl() const
{
    return QUrl(withSlash(websiteBaseUrl) + QStringLiteral("privacy"));
}

QUrl SiteSettings::webhookGuideUrl() const
{
    return QUrl(withSlash(websiteBaseUrl) + QStringLiteral("webhook-guide"));
}

SiteSettings SiteSettings::defaults()
{
    return SiteSettings{QStringLiteral("https://www.tavoquant.cn/")};
}

const SiteSettings& SiteSettings::current()
{
    if (!installed())
        installed() = defaults();
    return *installed();
}

void SiteSettings::install(const SiteSettings& settings)
{
    installed() = settings;
}

void SiteSettings::reset()
{
    installed().reset();
}

} // namespace tavo

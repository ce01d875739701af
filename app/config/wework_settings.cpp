/*
 * Holds the WeChat Work settings in force and builds the authorisation address from them. As long
 * as nothing is installed, current() stores and returns the defaults; reset() empties the shared
 * optional, so a reference from current() must not be kept across it.
 */
#include "config/wework_settings.h"

#include <optional>

namespace tavo {

namespace {
std::optional<WeworkSettings>& installedWework()
{
    static std::optional<WeworkSettings> s;
    return s;
}

QString withTrailingSlash(QString base)
{
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}
} // namespace

QUrl WeworkSettings::authorizeUrl(const QString& apiBaseUrl, const QString& token) const
{
    // Encoding keeps characters such as & and + in the token from being read as query syntax.
    // StrictMode turns a malformed address into an invalid QUrl instead of repairing it.
    return QUrl(withTrailingSlash(apiBaseUrl) + authorizePath + QStringLiteral("?token=") +
                    QString::fromLatin1(QUrl::toPercentEncoding(token)),
                QUrl::StrictMode);
}

WeworkSettings WeworkSettings::defaults()
{
    return WeworkSettings{QStringLiteral("https://work.weixin.qq.com/join/tavoquant-alerts"), QStringLiteral("app/wework/authorize")};
}

WeworkSettings WeworkSettings::forDevelopmentServer(const QString& baseUrl)
{
    WeworkSettings s = defaults();
    // Only the invitation moves; authorizePath is relative to the API base that the caller passes.
    s.inviteUrl = withTrailingSlash(baseUrl) + QStringLiteral("wework-join");
    return s;
}

const WeworkSettings& WeworkSettings::current()
{
    if (!installedWework())
        installedWework() = defaults();
    return *installedWework();
}

void WeworkSettings::install(const WeworkSettings& settings)
{
    installedWework() = settings;
}

void WeworkSettings::reset()
{
    installedWework().reset();
}

} // namespace tavo

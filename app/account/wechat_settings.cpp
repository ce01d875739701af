/*
 * Builds the web addresses of the QR sign-in from one set of settings, plus the origin string used
 * as its redirect. The active settings sit in one process-wide optional, which is filled with the
 * defaults on the first read, replaced by an install and emptied by a reset. The address builders
 * read only the object they are called on, so they work the same on the active set and on a
 * separate one.
 */
#include "account/wechat_settings.h"

#include "store/security_settings.h"

#include <optional>

namespace tavo {

namespace {
std::optional<WechatSettings>& installed()
{
    static std::optional<WechatSettings> s;
    return s;
}

QString withSlash(QString base)
{
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

QString withoutSlash(QString base)
{
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}
} // namespace

QUrl WechatSettings::qrConnectUrl(const QString& redirectOrigin) const
{
    // In this order, as the page expects them; the redirect address is query-encoded.
    const auto enc = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    // One arg call with both values substitutes in a single pass; with chained calls an encoded
    // "%2F" in the first value could be taken for marker %2.
    const QString query = QStringLiteral("appid=%1&redirect_uri=%2&response_type=code&scope=snsapi_login&state=login&f=xml")
                              .arg(enc(appId), enc(redirectOrigin));
    return QUrl(withSlash(openPlatformBaseUrl) + QStringLiteral("connect/qrconnect?") + query, QUrl::StrictMode);
}

QUrl WechatSettings::qrImageUrl(const QString& uuid) const
{
    return QUrl(withSlash(openPlatformBaseUrl) + QStringLiteral("connect/qrcode/") +
                QString::fromLatin1(QUrl::toPercentEncoding(uuid)));
}

QUrl WechatSettings::longPollUrl(bool newDomain, const QString& uuid, qint64 nowMs) const
{
    const QString base = withoutSlash(newDomain ? newLongPollBaseUrl : oldLongPollBaseUrl);
    return QUrl(base + QStringLiteral("/connect/l/qrconnect?uuid=") + QString::fromLatin1(QUrl::toPercentEncoding(uuid)) +
                QStringLiteral("&_=") + QString::number(nowMs));
}

WechatSettings WechatSettings::defaults()
{
    return WechatSettings{QStringLiteral("https://open.weixin.qq.com/"), QStringLiteral("https://lp.open.weixin.qq.com"),
                          QStringLiteral("https://long.open.weixin.qq.com"), QStringLiteral("wx5b2c8d1e9f3a7c60")};
}

WechatSettings WechatSettings::forDevelopmentServer(const QString& baseUrl)
{
    const QString base = withSlash(baseUrl) + QStringLiteral("wechat");
    return WechatSettings{base + QLatin1Char('/'), base, base, defaults().appId};
}

const WechatSettings& WechatSettings::current()
{
    if (!installed())
        installed() = defaults();
    // The reference points into the shared optional, so it must not be kept across a reset.
    return *installed();
}

void WechatSettings::install(const WechatSettings& settings)
{
    installed() = settings;
}

void WechatSettings::reset()
{
    installed().reset();
}

QString productionApiOrigin()
{
    const QUrl url(SecuritySettings::current().productionBaseUrl);
    QString origin = url.scheme() + QStringLiteral("://") + url.host();
    // port() is -1 when the address names none, so only an explicit port such as 8443 is appended.
    if (url.port() > 0)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

} // namespace tavo

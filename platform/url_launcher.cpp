/*
 * Checks an address before Qt hands it to the desktop. launch() repeats the canLaunch() test
 * itself, so a caller that skips the question still cannot open a refused scheme.
 */
#include "platform/url_launcher.h"

#include "platform/facilities.h"
#include "platform/logger.h"

#include <QDesktopServices>

namespace tavo {

namespace {
class NoUrlLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl&) const override { return false; }
    bool launch(const QUrl&) override { return false; }
};
} // namespace

UrlLauncher& UrlLauncher::current()
{
    if (auto* l = Facilities::get<UrlLauncher>())
        return *l;
    static NoUrlLauncher none;
    return none;
}

bool DesktopUrlLauncher::canLaunch(const QUrl& url) const
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mailto address has no host; the recipient is in the path, so the host test below would
    // refuse it.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool DesktopUrlLauncher::launch(const QUrl& url)
{
    if (!canLaunch(url)) {
        // No query or user part: an address may carry a session token.
        Log::error(QStringLiteral("UrlLauncher"),
                   QStringLiteral("refused to open ") +
                       url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment));
        return false;
    }
    // True means that Qt passed the address on, not that a page has loaded.
    return QDesktopServices::openUrl(url);
}

} // namespace tavo

/*
 * Fetches the update feed, compares its build with the local one and publishes the result through
 * a notifier. The start-up call, the updater's schedule, the once-only check and the user's
 * request all end in checkForDesktopUpdate, whose background flag decides whether anything is
 * shown. The installed handlers and the once-only flags share one function-local state. Each path
 * through the finished handler calls done if there is one, with true only after a feed build was
 * compared.
 */
#include "shell/desktop_update_check.h"

#include "net/api_client.h"

#include "base/ui_presenter.h"
#include "net/response_decoding.h"
#include "platform/app_version.h"
#include "platform/logger.h"
#include "platform/updater.h"
#include "shell/appcast_feed.h"
#include "text/localization.h"
#include "config/site_settings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace tavo {

namespace {
const QString kTag = QStringLiteral("Update");
constexpr int kTimeoutMs = 15000;

struct State {
    // Stays set after the check ends, even a failed one, until resetForTests; onceRunning is
    // cleared when the answer is in.
    bool onceStarted = false;
    bool onceRunning = false;
    DesktopUpdateCheck::OfferHandler offer;
    DesktopUpdateCheck::LatestNotice latestNotice;
};

State& state()
{
    static State s;
    return s;
}

void defaultOffer(const QString&)
{
    // The build is not used here: the download page is offered whichever build was found, and a
    // false return leads to the toast.
    if (!Updater::current().offerUpdate(SiteSettings::current().downloadPageUrl()))
        showToast(ToastKind::Info, localizeText(QStringLiteral("无法打开浏览器，请直接复制官网链接")));
}

void fail(const QString& error, const DesktopUpdateCheck::Done& done)
{
    Log::error(kTag, QStringLiteral("桌面端更新检查失败: ") + error);
    if (done)
        done(false);
}
} // namespace

ValueNotifier<bool>& updateAvailableNotifier()
{
    // Allocated once and never deleted, so listeners can still reach it while other statics are
    // destroyed at exit.
    static auto* n = new ValueNotifier<bool>(false);
    return *n;
}

void DesktopUpdateCheck::initDesktopAutoUpdate()
{
    const QUrl feed = SiteSettings::current().appcastUrl();
    // With an invalid address neither the schedule nor the first check is set up.
    if (!feed.isValid()) {
        Log::error(kTag, QStringLiteral("桌面端自动更新初始化失败: ") + feed.errorString());
        return;
    }
    Updater& updater = Updater::current();
    updater.setFeedUrl(feed);
    updater.setScheduledCheckInterval(kScheduledIntervalSeconds);
    updater.setScheduledCheck([] { checkForDesktopUpdate(true); });
    checkForDesktopUpdate(true);
}

void DesktopUpdateCheck::checkForDesktopUpdate(bool background, QObject* context, Done done)
{
    const QString localBuild = AppVersion::current().buildNumber();
    // The screen may be destroyed while the request runs. The pointer then reads null and the
    // notice is skipped.
    QPointer<QObject> screen = context;
    const bool hasContext = context != nullptr;

    // A client of its own: the feed is a plain web resource, not an API call. It stops with the
    // API client's when the program ends.
    auto* network = ApiClient::createNetworkManager();
    QNetworkRequest request(SiteSettings::current().appcastUrl());
    // Qt aborts the reply when no data moves for 15 seconds, so finished, and with it done, still
    // comes.
    request.setTransferTimeout(kTimeoutMs);
    // The feed is read as it arrives (after Qt undid its compression) and refused past the size
    // limit of every answer, so a compressed bomb cannot fill the memory.
    auto body = std::make_shared<QByteArray>();
    // Shared by both handlers, which run after this function has returned. It tells a refusal for
    // size from any other abort.
    auto tooLarge = std::make_shared<bool>(false);
    QNetworkReply* reply = network->get(request);
    QObject::connect(reply, &QNetworkReply::readyRead, network, [reply, body, tooLarge]() {
        if (*tooLarge)
            return;
        *body += reply->readAll();
        // The flag is set before abort(), because abort() can emit finished at once and that
        // handler must already see the reason. A body of exactly kMaxBodyBytes still passes.
        if (body->size() > kMaxBodyBytes) {
            *tooLarge = true;
            body->clear();
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, network, [=]() {
        // Deleted later because this handler runs inside a signal of the reply, which must survive
        // until the call returns.
        network->deleteLater();
        reply->deleteLater();
        if (*tooLarge) {
            fail(bodyTooLargeMessage(), done);
            return;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status code means that no HTTP answer arrived, as when the host cannot be reached.
        if (!status.isValid()) {
            fail(reply->errorString(), done);
            return;
        }
        // Tested before reply->error(), because Qt reports answers such as 404 as errors too, and
        // these take the quieter debug log.
        if (status.toInt() != 200) {
            Log::debug(QStringLiteral("Update feed answered HTTP %1").arg(status.toInt()));
            if (done)
                done(false);
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            // Cut off, or refused by Qt's own check of what the compression unpacks to.
            fail(reply->errorString(), done);
            return;
        }
        *body += reply->readAll();
        const std::optional<QString> serverBuild = AppcastFeed::enclosureBuild(QString::fromUtf8(*body));
        // Like the failures above, a feed without a build leaves the notifier at its last value;
        // only a finished comparison changes it.
        if (!serverBuild) {
            if (done)
                done(false);
            return;
        }
        if (isNewerVersion(*serverBuild, localBuild)) {
            updateAvailableNotifier().setValue(true);
            if (!background)
                offerUpdate(*serverBuild);
        } else {
            updateAvailableNotifier().setValue(false);
            if (!background && hasContext && screen) {
                const QString text = localizeText(QStringLiteral("当前已是最新版本"));
                if (state().latestNotice)
                    state().latestNotice(screen, text);
                else
                    showToast(ToastKind::Info, text);
            }
        }
        if (done)
            done(true);
    });
}

void DesktopUpdateCheck::checkForUpdatesOnce(Done done)
{
    State& s = state();
    // A repeated call returns without calling its done, whether the first check is still running
    // or has ended.
    if (s.onceStarted || s.onceRunning)
        return;
    s.onceStarted = true;
    s.onceRunning = true;
    checkForDesktopUpdate(true, nullptr, [done](bool ok) {
        state().onceRunning = false;
        if (done)
            done(ok);
    });
}

void DesktopUpdateCheck::checkForUpdatesInteractive(QObject* context, Done done)
{
    checkForDesktopUpdate(false, context, std::move(done));
}

void DesktopUpdateCheck::setOfferHandler(OfferHandler handler)
{
    state().offer = std::move(handler);
}

void DesktopUpdateCheck::setLatestNotice(LatestNotice notice)
{
    state().latestNotice = std::move(notice);
}

void DesktopUpdateCheck::offerUpdate(const QString& build)
{
    if (state().offer)
        state().offer(build);
    else
        defaultOffer(build);
}

void DesktopUpdateCheck::resetForTests()
{
    // Drops the installed handlers along with the flags, so the default offer and toast apply
    // again.
    state() = State{};
    updateAvailableNotifier().setValue(false);
}

} // namespace tavo

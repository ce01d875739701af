/*
 * Fetches a code page, takes the uuid out of its text and then asks the platform about that uuid,
 * one request after the other. The path is fetchQrCode(), poll(), handlePollAnswer() and back to
 * poll(), until an answer or the time limit ends it. Each step carries the generation and uuid it
 * was started with; cancelRequests() raises the generation, so callbacks and timers left from an
 * older loop find themselves outdated and stop. Visible changes go through setState(), which emits
 * changed().
 */
#include "account/wechat_qr_login.h"

#include "account/wechat_settings.h"
#include "platform/clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

namespace tavo {

const char* const WechatQrLogin::kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36";

namespace {
// The pattern must have a capture group. The dot also matches line breaks, so a value may span
// lines. A match with an empty group gives an empty string, not nothing, and callers test for
// both.
std::optional<QString> firstGroup(const QString& text, const QString& pattern)
{
    const QRegularExpression re(pattern, QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}
} // namespace

WechatQrLogin::WechatQrLogin(QObject* parent)
    : QObject(parent), m_http(new QNetworkAccessManager(this))
{
}

WechatQrLogin::~WechatQrLogin()
{
    close();
}

QUrl WechatQrLogin::qrImageUrl() const
{
    if (m_uuid.isEmpty())
        return {};
    return WechatSettings::current().qrImageUrl(m_uuid);
}

// Replaces status, message and hint together, so a text not passed again is gone. It emits even
// when nothing differs, and after close() it does nothing.
void WechatQrLogin::setState(WechatQrStatus status, std::optional<QString> errorMessage, std::optional<QString> hint)
{
    if (m_closed)
        return;
    m_status = status;
    m_errorMessage = std::move(errorMessage);
    m_statusHint = std::move(hint);
    Q_EMIT changed();
}

bool WechatQrLogin::current(std::uint64_t generation, const QString& uuid) const
{
    return !m_closed && generation == m_generation && m_uuid == uuid;
}

// The generation goes up before the abort, because abort() runs the finished handler at once; that
// handler must already see an outdated request, or it would report a network failure.
void WechatQrLogin::cancelRequests()
{
    ++m_generation;
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        reply->abort();
    }
}

void WechatQrLogin::close()
{
    if (m_closed)
        return;
    m_closed = true;
    cancelRequests();
}

// Calls done once with the answer or the failure, or not at all if the request was cancelled
// meanwhile. The reply owns the timer, so both go together.
void WechatQrLogin::get(const QUrl& url, std::uint64_t generation, TextDone done)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kUserAgent));
    request.setTransferTimeout(kReceiveTimeoutMs);
    QNetworkReply* reply = m_http->get(request);
    m_reply = reply;
    // No separate connect time-out in Qt: abort when the request is not sent within it.
    auto* connectTimer = new QTimer(reply);
    connectTimer->setSingleShot(true);
    connect(connectTimer, &QTimer::timeout, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::requestSent, connectTimer, &QTimer::stop);
    connectTimer->start(kConnectTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation, done = std::move(done)]() {
        reply->deleteLater();
        // Cleared before done runs, since done may start the next request, which puts its own
        // reply here.
        if (m_reply == reply)
            m_reply = nullptr;
        // A cancelled request (new QR code, closed dialog) ends silently.
        if (m_closed || generation != m_generation)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            done(false, QString());
            return;
        }
        done(true, QString::fromUtf8(reply->readAll()));
    });
}

void WechatQrLogin::fetchQrCode()
{
    if (m_closed)
        return;
    cancelRequests();
    // Read after cancelRequests() has raised it; the earlier value would make this fetch outdated
    // from the start.
    const std::uint64_t generation = m_generation;
    // Cleared before Loading is announced, so listeners already get an empty qrImageUrl().
    m_uuid.clear();
    m_fetchedAtMs.reset();
    m_pollsSent = 0;
    setState(WechatQrStatus::Loading, std::nullopt, std::nullopt);
    const WechatSettings& settings = WechatSettings::current();
    get(settings.qrConnectUrl(productionApiOrigin()), generation, [this, generation](bool ok, const QString& text) {
        if (!ok) {
            setState(WechatQrStatus::Error, QStringLiteral("网络连接异常，请检查网络后重试"), std::nullopt);
            return;
        }
        // For example, <uuid><![CDATA[abc]]></uuid> gives abc. A missing and an empty uuid end
        // alike in the error state.
        const QString uuid = firstGroup(text, QStringLiteral("<uuid><!\\[CDATA\\[(.*?)\\]\\]></uuid>")).value_or(QString());
        if (uuid.isEmpty()) {
            setState(WechatQrStatus::Error, QStringLiteral("获取微信二维码失败，请重试"), std::nullopt);
            return;
        }
        const bool newDomain = text.contains(QLatin1String("<usenewdomain>1</usenewdomain>"));
        // Set before Ready is announced: listeners read the image address from it, and poll()
        // compares against it.
        m_uuid = uuid;
        m_fetchedAtMs = Clock::instance().nowMs();
        setState(WechatQrStatus::Ready, std::nullopt, std::nullopt);
        poll(uuid, newDomain, generation);
    });
}

void WechatQrLogin::poll(const QString& uuid, bool newDomain, std::uint64_t generation)
{
    if (!current(generation, uuid))
        return;
    // The limit is tested before each request: the first poll after it turns the code expired.
    const std::int64_t now = Clock::instance().nowMs();
    // The limit itself counts as expired: a code fetched at 1000 ms is still polled at 300999 and
    // expires at 301000. A request already under way isn't cut short by it.
    if (m_fetchedAtMs && now - *m_fetchedAtMs >= kValidityMs) {
        setState(WechatQrStatus::Expired, std::nullopt, std::nullopt);
        return;
    }
    ++m_pollsSent;
    const QUrl url = WechatSettings::current().longPollUrl(newDomain, uuid, now);
    get(url, generation, [this, uuid, newDomain, generation](bool ok, const QString& text) {
        if (!current(generation, uuid))
            return;
        if (!ok) {
            // Failures never change the status; retried while the code is current.
            Clock::instance().singleShot(kFailurePauseMs, this, [this, uuid, newDomain, generation] {
                poll(uuid, newDomain, generation);
            });
            return;
        }
        handlePollAnswer(uuid, newDomain, generation, text);
    });
}

// Reads the number after wx_errcode= and decides between ending the loop and polling again. A
// missing number, or one too large for an int, counts as expired, as does a code not listed here.
void WechatQrLogin::handlePollAnswer(const QString& uuid, bool newDomain, std::uint64_t generation, const QString& text)
{
    const auto codeText = firstGroup(text, QStringLiteral("wx_errcode=(\\d+)"));
    bool parsed = false;
    const int code = codeText ? codeText->toInt(&parsed) : 0;
    if (!parsed) {
        setState(WechatQrStatus::Expired, std::nullopt, std::nullopt);
        return;
    }
    switch (code) {
    case 402:
        setState(WechatQrStatus::Expired, std::nullopt, std::nullopt);
        return;
    case 403:
        // Back to Ready with a hint, since the same code can still be scanned, and polling goes on
        // after a second.
        setState(WechatQrStatus::Ready, std::nullopt, QStringLiteral("已取消授权，可重新扫码"));
        Clock::instance().singleShot(kDeclinedPauseMs, this, [this, uuid, newDomain, generation] {
            poll(uuid, newDomain, generation);
        });
        return;
    case 404:
        // Announced only once: repeated answers of this kind would otherwise emit changed() each
        // time and restart the dialog's fade.
        if (m_status != WechatQrStatus::Scanned)
            setState(WechatQrStatus::Scanned, std::nullopt, QStringLiteral("已扫码，请在手机微信上确认登录"));
        poll(uuid, newDomain, generation);
        return;
    case 405: {
        const QString authCode = firstGroup(text, QStringLiteral("wx_code='(.*?)'")).value_or(QString());
        // Without a code there is nothing to hand out, so the state stays and polling continues.
        if (authCode.isEmpty()) {
            poll(uuid, newDomain, generation);
            return;
        }
        // The hint is passed on, because setState() would otherwise clear it and the text would
        // jump back to the default.
        setState(WechatQrStatus::Success, std::nullopt, m_statusHint);
        // Success stays visible for 300 ms before the code is handed out. A new fetch or close()
        // within that time drops the code.
        Clock::instance().singleShot(kSuccessPauseMs, this, [this, uuid, generation, authCode] {
            if (current(generation, uuid))
                Q_EMIT confirmed(authCode);
        });
        return;
    }
    case 408:
        // Removes the hint left by a declined scan. Without a hint there is nothing to announce,
        // and a scanned code stays Scanned.
        if (m_status == WechatQrStatus::Ready && m_statusHint)
            setState(WechatQrStatus::Ready, std::nullopt, std::nullopt);
        poll(uuid, newDomain, generation);
        return;
    default:
        setState(WechatQrStatus::Expired, std::nullopt, std::nullopt);
        return;
    }
}

} // namespace tavo

/*
 * Signs outgoing requests and keeps the signing clock close to the server's. onRequest takes a
 * timestamp from the local clock plus m_offset, then signs it with the fingerprint, path and
 * token. onResponse and onError feed the answer's date header back into m_offset, so a correction
 * takes effect from the next signed request. The header helpers shared by requests and answers
 * compare names without regard to case.
 */
#include "net/request_signing.h"

#include "base/json_reader.h"

#include "store/session.h"
#include "store/pinned_fingerprint.h"
#include "platform/clock.h"

#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QTimeZone>

namespace tavo {

namespace {
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
} // namespace

// Gives the first match, and an empty string when there is none; hasHeader tells an absent header
// from an empty one.
QString ApiOutgoing::header(const QString& name) const
{
    for (const auto& h : headers)
        if (sameName(h.first, name))
            return h.second;
    return {};
}

bool ApiOutgoing::hasHeader(const QString& name) const
{
    for (const auto& h : headers)
        if (sameName(h.first, name))
            return true;
    return false;
}

void ApiOutgoing::setHeader(const QString& name, const QString& value)
{
    for (auto& h : headers)
        if (sameName(h.first, name)) {
            // The existing entry keeps its place and the spelling of its name, so setting a header
            // again adds no second one.
            h.second = value;
            return;
        }
    headers.append({name, value});
}

ApiAnswer::~ApiAnswer()
{
    if (body)
        json::release(*body);
}

QByteArray ApiAnswer::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

bool ApiAnswer::hasHeader(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

HeaderPairs buildDefaultHeaders()
{
    return {
        {QStringLiteral("Authorization"), QStringLiteral("Bearer ") + Session::token()},
        // The server knows the desktop client by this value.
        {QStringLiteral("X-Client-Type"), QStringLiteral("macOS")},
    };
}

QString computeRequestSignature(const QByteArray& key, const QString& fingerprint, const QString& timestamp,
                                const QString& path, const QString& token)
{
    // With fingerprint AB, timestamp 100, path /x and no token the message is "AB|100|/x|": the
    // last separator stays.
    const QByteArray message = (fingerprint + QLatin1Char('|') + timestamp + QLatin1Char('|') + path + QLatin1Char('|') + token).toUtf8();
    return QString::fromLatin1(QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toHex());
}

std::optional<QDateTime> parseHttpDate(const QByteArray& raw)
{
    const QString text = QString::fromLatin1(raw).simplified();
    if (text.isEmpty())
        return std::nullopt;
    const QLocale c = QLocale::c();
    static const char* const formats[] = {
        "ddd, dd MMM yyyy HH:mm:ss 'GMT'", // RFC 1123
        "dddd, dd-MMM-yy HH:mm:ss 'GMT'",  // RFC 850
        "ddd MMM d HH:mm:ss yyyy",         // asctime (blanks simplified)
    };
    for (const char* f : formats) {
        QDateTime t = c.toDateTime(text, QString::fromLatin1(f));
        if (t.isValid()) {
            // GMT is quoted literal text in the formats, so Qt reads the time as local; this keeps
            // the clock fields and declares them UTC.
            t.setTimeZone(QTimeZone::utc());
            // Two-digit years of the RFC 850 form mean 19xx to Qt; dates before 1970 make no sense here.
            if (t.date().year() < 1970)
                t = t.addYears(100);
            return t;
        }
    }
    return std::nullopt;
}

QString RequestSigningInterceptor::currentTimestamp() const
{
    const std::int64_t ms = Clock::instance().nowMs() + m_offset * 1000;
    // Whole seconds, the fraction dropped (toward the past also before 1970).
    const std::int64_t s = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    return QString::number(s);
}

void RequestSigningInterceptor::onRequest(ApiOutgoing& request)
{
    // Without a key the request goes out with neither signing header.
    if (m_key.isEmpty())
        return;
    const QString timestamp = currentTimestamp();
    // The percent-encoded path is signed without the query, and an empty path becomes "/".
    QString path = request.url.path(QUrl::FullyEncoded);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    const QString auth = request.header(QStringLiteral("Authorization"));
    // Seven characters are "Bearer "; a header without that prefix is signed with an empty token.
    const QString token = auth.startsWith(QLatin1String("Bearer ")) ? auth.mid(7) : QString();
    request.setHeader(QStringLiteral("X-Client-Timestamp"), timestamp);
    request.setHeader(QStringLiteral("X-Client-Signature"),
                      computeRequestSignature(m_key, signingFingerprint(), timestamp, path, token));
}

void RequestSigningInterceptor::updateClockOffset(const QByteArray& dateHeader)
{
    if (dateHeader.trimmed().isEmpty())
        return;
    const auto server = parseHttpDate(dateHeader);
    if (!server)
        return;
    // Measured against the bare local clock, not the corrected one, so a new offset replaces the
    // old instead of adding to it.
    const std::int64_t diffMs = server->toMSecsSinceEpoch() - Clock::instance().nowMs();
    // 2999 ms becomes 2 and is ignored, 3000 ms becomes 3 and is adopted; -3999 ms becomes -3.
    const std::int64_t diff = diffMs / 1000; // truncated toward zero
    if (diff >= 3 || diff <= -3)
        m_offset = diff;
}

void RequestSigningInterceptor::onResponse(const std::shared_ptr<ApiAnswer>& answer, Next next)
{
    updateClockOffset(answer->header("date"));
    next();
}

void RequestSigningInterceptor::onError(const TransportFailure& failure, Next next)
{
    // An error answer can carry a date as well, so failed requests also correct the offset.
    if (failure.hasAnswer)
        updateClockOffset(failure.header("date"));
    next();
}

} // namespace tavo

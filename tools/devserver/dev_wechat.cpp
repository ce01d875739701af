/*
 * Matches a client's long polls with the phone events for the same QR code. createQr adds an
 * entry, trigger appends a ready-made answer to its queue, and wake passes that on to a parked
 * poll. poll takes a queued answer first and parks its reply otherwise, so an event that comes
 * between two polls is not lost. A confirmation also files an authorisation code, which takeCode
 * removes as it hands back the user id.
 */
#include "tools/devserver/dev_wechat.h"

#include "tools/devserver/dev_png.h"
#include "tools/devserver/dev_server.h"

#include <QTimer>
#include <qrencode.h>

namespace tavo::dev {

namespace {
QByteArray answer(int errcode, const QString& code = QString())
{
    return QStringLiteral("window.wx_errcode=%1;window.wx_code='%2';").arg(errcode).arg(code).toUtf8();
}
} // namespace

std::optional<DevWechat::Event> DevWechat::eventFromName(const QString& name)
{
    if (name == QLatin1String("scanned"))
        return Event::Scanned;
    if (name == QLatin1String("confirmed"))
        return Event::Confirmed;
    if (name == QLatin1String("cancelled") || name == QLatin1String("canceled"))
        return Event::Cancelled;
    if (name == QLatin1String("expired"))
        return Event::Expired;
    return std::nullopt;
}

DevWechat::DevWechat(DevServer& server) : m_server(server) {}

DevWechat::~DevWechat() = default;

QString DevWechat::createQr()
{
    // Both bounds are inclusive: 0 to 61 covers the 62 characters and leaves out the terminating
    // zero.
    std::uniform_int_distribution<quint32> digit(0, 61);
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString uuid;
    for (int i = 0; i < 16; ++i)
        uuid += QLatin1Char(alphabet[digit(m_server.random())]);
    m_qrs.insert(uuid, Qr{});
    m_latest = uuid;
    return uuid;
}

void DevWechat::poll(const QString& uuid, std::function<void(const QByteArray&)> reply)
{
    auto it = m_qrs.find(uuid);
    if (it == m_qrs.end()) {
        reply(answer(402));
        return;
    }
    // A newer poll for the same code replaces a waiting one (the client gave up on it).
    if (it->waiter) {
        // The slot is emptied before the call, so the old reply cannot be called a second time.
        auto old = std::exchange(it->waiter, {});
        old(answer(408));
    }
    // One answer per poll, oldest first: scanned and confirmed queued together give 404 now and
    // 405 on the next poll.
    if (!it->answers.isEmpty()) {
        reply(it->answers.takeFirst());
        return;
    }
    it->waiter = std::move(reply);
    if (!it->hold) {
        it->hold = new QTimer(this);
        it->hold->setSingleShot(true);
        // Looks the entry up again by uuid, because a later insert into the hash may move it.
        connect(it->hold, &QTimer::timeout, this, [this, uuid] {
            auto q = m_qrs.find(uuid);
            if (q == m_qrs.end() || !q->waiter)
                return;
            auto w = std::exchange(q->waiter, {});
            w(answer(408));
        });
    }
    // Restarts a timer that is still running, so a replacing poll gets the full hold time.
    it->hold->start(m_holdMs);
}

bool DevWechat::trigger(const QString& uuidArg, Event event, QString* codeOut)
{
    const QString uuid = uuidArg.isEmpty() ? m_latest : uuidArg;
    auto it = m_qrs.find(uuid);
    if (it == m_qrs.end())
        return false;
    switch (event) {
    case Event::Scanned: it->answers.append(answer(404)); break;
    case Event::Cancelled: it->answers.append(answer(403)); break;
    case Event::Expired: it->answers.append(answer(402)); break;
    case Event::Confirmed: {
        // The counter runs across all QR codes, so confirming the same one twice gives two codes,
        // ending in _1 and _2 for instance.
        const QString code = QStringLiteral("devwx_%1_%2").arg(uuid).arg(++m_counter);
        m_codes.insert(code, m_server.users().ensureDemo().id);
        it->answers.append(answer(405, code));
        if (codeOut)
            *codeOut = code;
        break;
    }
    }
    // Comes last because the reply may run at once, and by then the code must be ready for
    // takeCode.
    wake(uuid);
    return true;
}

void DevWechat::wake(const QString& uuid)
{
    auto it = m_qrs.find(uuid);
    if (it == m_qrs.end() || !it->waiter || it->answers.isEmpty())
        return;
    if (it->hold)
        it->hold->stop();
    auto w = std::exchange(it->waiter, {});
    w(it->answers.takeFirst());
}

std::optional<qint64> DevWechat::takeCode(const QString& code)
{
    const auto it = m_codes.find(code);
    if (it == m_codes.end())
        return std::nullopt;
    const qint64 id = *it;
    m_codes.erase(it);
    return id;
}

int DevWechat::waitingPolls() const
{
    int n = 0;
    for (const Qr& q : m_qrs)
        n += q.waiter ? 1 : 0;
    return n;
}

QByteArray DevWechat::qrPayload(const QString& uuid)
{
    return QByteArrayLiteral("https://open.weixin.qq.com/connect/confirm?uuid=") + uuid.toUtf8();
}

QByteArray DevWechat::qrPng(const QByteArray& payload)
{
    // Version 0 lets the library pick the smallest symbol that fits; the final 1 keeps upper and
    // lower case apart.
    QRcode* qr = QRcode_encodeString(payload.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!qr)
        return {};
    constexpr int scale = 8;
    constexpr int quiet = 2;
    const int modules = qr->width;
    // With 37 modules, for example, the side is (37 + 2 * 2) * 8 = 328 pixels.
    const int size = (modules + 2 * quiet) * scale;
    // 8-bit greyscale rows, each led by the filter byte 0.
    QByteArray raw;
    raw.reserve((size + 1) * size);
    for (int y = 0; y < size; ++y) {
        raw.append(char(0));
        // Rows 0 to 15 give -2 and -1, the quiet zone; row 16 is the first of module row 0.
        const int my = y / scale - quiet;
        for (int x = 0; x < size; ++x) {
            const int mx = x / scale - quiet;
            const bool dark = my >= 0 && my < modules && mx >= 0 && mx < modules && (qr->data[my * modules + mx] & 1);
            raw.append(dark ? char(0) : char(0xFF));
        }
    }
    QRcode_free(qr);
    return encodePng(size, size, PngColour::Grey, raw);
}

} // namespace tavo::dev

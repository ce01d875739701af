#pragma once
// The direct test of a user's own alert endpoint: a sample alert posted to the address by a plain
// HTTP client of its own (no API header, token or signing, 10 s time-outs, no redirects followed),
// the answer in words, and the format samples the settings show and copy. The address is outside
// input that may hold a key: it goes only to https, or plain http on this machine, and nothing
// here logs it or the answer.
#include "base/json_reader.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace tavo {

struct WebhookTestOutcome {
    bool delivered = false;
    int status = 0;     // the answer's status (200 when it had none)
    QString answerText; // delivered: the answer's body as the result shows it
    QString failure;    // not delivered: the detail after "测试请求失败: " (localised)
};

// https, or plain http to a loopback host (a receiver on this machine).
bool isWebhookTestAddressAllowed(const QUrl& url);

// The sample alert: {title, content, type, time}, the texts localised, the time local to the second.
Json webhookTestMessage(const QDateTime& localTime);
// The format dialog's sample: the test's title and type, the content without its closing note,
// the time 2026-09-24 18:15:35; two-space indentation.
QString webhookFormatSample();
// A small receiver to copy: one POST route on /webhook that prints the alert and answers success.
QString webhookReceiverSample();

// The answer body as text: JSON objects and arrays indented by two spaces, other JSON values in
// their text form, anything else (or an encoding that fails) as the body's text; empty without body.
QString webhookAnswerText(const QByteArray& body, const QByteArray& contentType);

// Posts the sample alert (at the clock's local time) to the trimmed address. A status outside 200
// to 299 fails with the answer's body, else the client's message, else "未知错误".
void testCustomWebhook(const QString& address, std::function<void(WebhookTestOutcome)> done);

} // namespace tavo

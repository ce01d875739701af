/*
 * Splits the decoding of an answer in two: the worker gets only its own copies of the bytes, the
 * encoding and the expected form, and the finished handler alone writes to the answer. next waits
 * for that handler, so the hooks behind it find parsedData, body or decodeError already set.
 */
#include "net/response_decoding_interceptor.h"

#include "net/response_decoding.h"
#include "platform/logger.h"

#include <QFutureWatcher>
#include <QtConcurrent>

namespace tavo {

void ResponseDecodingInterceptor::onResponse(const std::shared_ptr<ApiAnswer>& answer, Next next)
{
    // An answer that already carries a result goes on at once, within this call.
    if (answer->body || answer->parsedData) {
        next();
        return;
    }
    const QByteArray bytes = answer->rawBody;
    const std::optional<ApiExpect> parsed = answer->request ? answer->request->readsParsedData : std::nullopt;
    const QString encoding = QString::fromLatin1(answer->header("content-encoding")).toLower();
    auto* watcher = new QFutureWatcher<DecodedBody>(m_context.data());
    QObject::connect(watcher, &QFutureWatcher<DecodedBody>::finished, watcher, [watcher, answer, next]() {
        watcher->deleteLater();
        DecodedBody result;
        try {
            result = watcher->future().takeResult(); // moved out, not copied on the UI thread
        } catch (const std::exception& e) { // e.g. out of memory in the worker
            result.error = QString::fromUtf8(e.what());
        } catch (...) {
            result.error = QStringLiteral("decoder failed");
        }
        // parsedData wins over body, so ok() is asked only when there is none.
        if (result.parsedData) {
            answer->parsedData = std::move(result.parsedData);
        } else if (result.ok()) {
            answer->body = std::move(result.value);
        } else {
            answer->decodeError = result.error;
            answer->tooLarge = result.tooLarge;
            Log::error(QStringLiteral("HTTP"), QStringLiteral("Response 解析或解压失败: ") + result.error);
        }
        next();
    });
    // Set after the connect, so that a worker that ends quickly can't finish unheard.
    watcher->setFuture(QtConcurrent::run([bytes, encoding, parsed]() {
        return parsed ? decodeResponseData(bytes, encoding, *parsed) : decodeResponseBytes(bytes, encoding);
    }));
}

} // namespace tavo

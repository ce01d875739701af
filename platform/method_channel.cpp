/*
 * Carries calls between the two sides of a named channel through one process-wide handler table. A
 * call is posted to the event loop, looks up the peer's handler there, and the reply is posted
 * once more before the caller's callback runs.
 */
#include "platform/method_channel.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

namespace tavo {

namespace {
struct Entry {
    MethodChannel::Handler handler;
    QPointer<QObject> context;
    bool hasContext = false;
};

QHash<QString, Entry>& handlers()
{
    static QHash<QString, Entry> h;
    return h;
}

// Swaps the side prefix: a call made on "app:x" looks for the handler of "host:x". A name with
// neither prefix calls its own handler.
QString peerName(const QString& name)
{
    if (name.startsWith(QLatin1String("host:")))
        return QStringLiteral("app:") + name.mid(5);
    if (name.startsWith(QLatin1String("app:")))
        return QStringLiteral("host:") + name.mid(4);
    return name;
}
} // namespace

MethodChannel::MethodChannel(QString name)
    : m_name(std::move(name))
{
}

void MethodChannel::setMethodCallHandler(Handler handler, QObject* context)
{
    if (!handler) {
        handlers().remove(m_name);
        return;
    }
    // Replaces any earlier handler of the same name, even one set through another MethodChannel
    // object.
    handlers().insert(m_name, Entry{std::move(handler), context, context != nullptr});
}

void MethodChannel::invokeMethod(const QString& method, const QVariant& arguments, Reply onResult,
                                 QObject* context) const
{
    const QString target = peerName(m_name);
    QPointer<QObject> replyContext = context;
    const bool hasReplyContext = context != nullptr;
    MethodCall call{method, arguments};
    // Deliver on the next turn of the loop, as a channel between two engines would.
    QTimer::singleShot(0, QCoreApplication::instance(), [target, call, onResult, replyContext, hasReplyContext]() {
        auto reply = [onResult, replyContext, hasReplyContext](MethodResult result) {
            if (!onResult || (hasReplyContext && !replyContext))
                return;
            QTimer::singleShot(0, QCoreApplication::instance(), [onResult, replyContext, hasReplyContext, result]() {
                // Checked again because the context may have died between the reply and this turn
                // of the loop.
                if (hasReplyContext && !replyContext)
                    return;
                onResult(result);
            });
        };
        // Looked up at delivery, so a handler installed just after invokeMethod() returns can
        // still answer.
        auto it = handlers().find(target);
        if (it == handlers().end() || (it->hasContext && !it->context)) {
            reply(MethodResult::notImplemented());
            return;
        }
        // Copied out of the table, because the handler may replace or remove itself while it runs.
        Handler handler = it->handler;
        handler(call, reply);
    });
}

void MethodChannel::resetAllForTests()
{
    handlers().clear();
}

} // namespace tavo

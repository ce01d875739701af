#pragma once
// Named channels between the host program and the application library. Values are copied
// (QVariant), neither side owns the other's objects. Answers always arrive later on the event loop.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

namespace tavo {

struct MethodResult {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    QVariant value;
    QString errorCode;
    QString errorMessage;

    static MethodResult success(QVariant v = {}) { return {Kind::Success, std::move(v), {}, {}}; }
    static MethodResult error(QString code, QString message = {}) { return {Kind::Error, {}, std::move(code), std::move(message)}; }
    static MethodResult notImplemented() { return {}; }
    bool ok() const { return kind == Kind::Success; }
};

struct MethodCall {
    QString method;
    QVariant arguments;
};

class MethodChannel {
public:
    using Reply = std::function<void(MethodResult)>;
    using Handler = std::function<void(const MethodCall&, Reply)>;

    explicit MethodChannel(QString name);

    const QString& name() const { return m_name; }

    // Installs the handler that answers calls made on this channel name from the other side.
    // A context object ends the handler's life with it. An empty handler removes it.
    void setMethodCallHandler(Handler handler, QObject* context = nullptr);

    // Calls the handler of the other side. Without a handler the answer is "not implemented".
    // The callback is dropped when the context object is gone by the time the answer comes.
    void invokeMethod(const QString& method, const QVariant& arguments = {}, Reply onResult = {},
                      QObject* context = nullptr) const;

    // Both directions of one name: the host listens on "host:<name>", the app on "app:<name>".
    static MethodChannel hostSide(const QString& name) { return MethodChannel(QStringLiteral("host:") + name); }
    static MethodChannel appSide(const QString& name) { return MethodChannel(QStringLiteral("app:") + name); }

    static void resetAllForTests();

private:
    QString m_name;
};

} // namespace tavo

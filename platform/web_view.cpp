#include "platform/web_view.h"

#include "platform/facilities.h"
#include "platform/logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>
#include <QWidget>
#include <dlfcn.h>

namespace tavo {

namespace {
class NoWebView : public WebViewFactory {
public:
    bool isAvailable() override { return false; }
    std::unique_ptr<WebView> create(const QUrl&, const WebViewOptions&, QWidget*) override { return nullptr; }
};

// The folder this library was loaded from; the module is installed beside it.
QString ownDirectory()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ownDirectory), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QString();
}
} // namespace

WebViewFactory& WebViewFactory::current()
{
    if (auto* f = Facilities::get<WebViewFactory>())
        return *f;
    static NoWebView none;
    return none;
}

WebEngineViewFactory::CreateFn WebEngineViewFactory::resolve()
{
    if (m_tried)
        return m_create;
    m_tried = true;
    // Without shared GL contexts from before the application object, the engine crashes when it
    // starts; the host leaves them off for a fast start, so pages open in the browser instead.
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
        Log::debug(QStringLiteral("Web engine off: the application runs without shared GL contexts"));
        return nullptr;
    }
    QLibrary module(QDir(ownDirectory()).filePath(QStringLiteral("libTavoWebView.so")));
    auto fn = reinterpret_cast<CreateFn>(module.resolve("tavoCreateWebPage"));
    if (!fn)
        Log::error(QStringLiteral("WebView"), QStringLiteral("web engine unavailable: ") + module.errorString());
    m_create = fn;
    return m_create;
}

bool WebEngineViewFactory::isAvailable()
{
    return resolve() != nullptr;
}

namespace {
// The module's view, reached through Qt's meta-object system so this library does not link the
// engine: invokable canGoBack(), goBack() and currentUrl().
class ModuleWebView : public WebView {
public:
    explicit ModuleWebView(QWidget* view) : m_view(view) {}
    QWidget* widget() const override { return m_view; }
    bool canGoBack() const override
    {
        bool can = false;
        if (m_view)
            QMetaObject::invokeMethod(m_view, "canGoBack", Qt::DirectConnection, Q_RETURN_ARG(bool, can));
        return can;
    }
    void goBack() override
    {
        if (m_view)
            QMetaObject::invokeMethod(m_view, "goBack", Qt::DirectConnection);
    }
    QUrl url() const override
    {
        QUrl u;
        if (m_view)
            QMetaObject::invokeMethod(m_view, "currentUrl", Qt::DirectConnection, Q_RETURN_ARG(QUrl, u));
        return u;
    }

private:
    QPointer<QWidget> m_view;
};
} // namespace

std::unique_ptr<WebView> WebEngineViewFactory::create(const QUrl& url, const WebViewOptions& options, QWidget* parent)
{
    CreateFn fn = resolve();
    if (!fn)
        return nullptr;
    QWidget* view = fn(url, options.userAgent, options.javaScript, options.onResourceError, options.onOtherLink, parent);
    if (!view)
        return nullptr;
    return std::make_unique<ModuleWebView>(view);
}

} // namespace tavo

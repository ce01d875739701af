#include "platform/web_view.h"

#include "platform/facilities.h"
#include "platform/logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <dlfcn.h>

namespace tavo {

namespace {
class NoWebView : public WebViewFactory {
public:
    bool isAvailable() override { return false; }
    QWidget* create(const QUrl&, QWidget*) override { return nullptr; }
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
    auto fn = reinterpret_cast<CreateFn>(module.resolve("tavoCreateWebView"));
    if (!fn)
        Log::error(QStringLiteral("WebView"), QStringLiteral("web engine unavailable: ") + module.errorString());
    m_create = fn;
    return m_create;
}

bool WebEngineViewFactory::isAvailable()
{
    return resolve() != nullptr;
}

QWidget* WebEngineViewFactory::create(const QUrl& url, QWidget* parent)
{
    CreateFn fn = resolve();
    return fn ? fn(url, parent) : nullptr;
}

} // namespace tavo

#pragma once
// Embedded web pages. The engine is large, so it is loaded only when the first page is opened,
// and a missing engine leaves the caller to open the address in the browser instead.
#include <QUrl>

class QWidget;

namespace tavo {

class WebViewFactory {
public:
    virtual ~WebViewFactory() = default;
    virtual bool isAvailable() = 0;
    // A widget showing url, owned by parent; nullptr when no engine is available.
    virtual QWidget* create(const QUrl& url, QWidget* parent) = 0;

    // The registered factory, or one without an engine.
    static WebViewFactory& current();
};

// Qt WebEngine, from the TavoWebView module next to the platform library. It needs
// Qt::AA_ShareOpenGLContexts set before the application object exists; without it the factory
// reports no engine.
class WebEngineViewFactory : public WebViewFactory {
public:
    bool isAvailable() override;
    QWidget* create(const QUrl& url, QWidget* parent) override;

private:
    using CreateFn = QWidget* (*)(const QUrl&, QWidget*);
    CreateFn resolve();
    CreateFn m_create = nullptr;
    bool m_tried = false;
};

} // namespace tavo

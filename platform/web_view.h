#pragma once
// Embedded web pages. The engine is large, so it is loaded only when the first page is opened,
// and a missing engine leaves the caller to open the address in the browser instead.
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

namespace tavo {

struct WebViewOptions {
    QString userAgent;   // empty: the engine's own
    bool javaScript = true;
    // A page or one of its resources failed to load; the engine's description (may be empty).
    std::function<void(const QString& description)> onResourceError;
    // The page opens only web addresses itself; any other link the user follows (mailto:, ssh:,
    // smb:, a custom scheme) comes here instead, and is never handed to the desktop's default
    // program by the engine.
    std::function<void(const QUrl& url)> onOtherLink;
};

// One live page: its widget and its own history.
class WebView {
public:
    virtual ~WebView() = default;
    virtual QWidget* widget() const = 0; // owned by the parent given at creation
    virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;
    virtual QUrl url() const = 0;
};

class WebViewFactory {
public:
    virtual ~WebViewFactory() = default;
    virtual bool isAvailable() = 0;
    // A page loading url with a plain GET, its widget owned by parent; nullptr without an engine.
    virtual std::unique_ptr<WebView> create(const QUrl& url, const WebViewOptions& options, QWidget* parent) = 0;

    // The registered factory, or one without an engine.
    static WebViewFactory& current();
};

// Qt WebEngine, from the TavoWebView module next to the platform library. The engine needs
// Qt::AA_ShareOpenGLContexts set before the application object exists (see prepareWebEngine);
// without it the factory reports no engine.
class WebEngineViewFactory : public WebViewFactory {
public:
    bool isAvailable() override;
    std::unique_ptr<WebView> create(const QUrl& url, const WebViewOptions& options, QWidget* parent) override;

private:
    using CreateFn = QWidget* (*)(const QUrl&, const QString& userAgent, bool javaScript,
                                  std::function<void(const QString&)> onResourceError,
                                  std::function<void(const QUrl&)> onOtherLink, QWidget* parent);
    CreateFn resolve();
    CreateFn m_create = nullptr;
    bool m_tried = false;
};

} // namespace tavo

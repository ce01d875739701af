// The TavoWebView module: loaded by WebEngineViewFactory on first use, so that the web engine's
// libraries do not slow down every start.
#include <QUrl>
#include <QWebEngineView>

extern "C" __attribute__((visibility("default"))) QWidget* tavoCreateWebView(const QUrl& url, QWidget* parent)
{
    auto* view = new QWebEngineView(parent);
    view->setUrl(url);
    return view;
}

// The TavoWebView module: loaded by WebEngineViewFactory on first use, so that the web engine's
// libraries do not slow down every start.
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <functional>

namespace {
// The view as the platform library reaches it: by name, without linking the engine.
class ModuleView : public QWebEngineView {
    Q_OBJECT
public:
    ModuleView(const QString& userAgent, bool javaScript, std::function<void(const QString&)> onError, QWidget* parent)
        : QWebEngineView(parent), m_onError(std::move(onError))
    {
        // An own off-the-record profile: the user agent is per profile and nothing is kept on disk.
        auto* profile = new QWebEngineProfile(this);
        if (!userAgent.isEmpty())
            profile->setHttpUserAgent(userAgent);
        auto* page = new QWebEnginePage(profile, this);
        page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, javaScript);
        setPage(page);
        connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
            if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && m_onError)
                m_onError(info.errorString());
        });
    }

    ~ModuleView() override
    {
        // The page goes before its profile.
        delete page();
    }

    Q_INVOKABLE bool canGoBack() const { return history()->canGoBack(); }
    Q_INVOKABLE void goBack() { back(); }
    Q_INVOKABLE QUrl currentUrl() const { return url(); }

private:
    std::function<void(const QString&)> m_onError;
};
} // namespace

extern "C" __attribute__((visibility("default"))) QWidget* tavoCreateWebPage(const QUrl& url, const QString& userAgent,
                                                                           bool javaScript,
                                                                           std::function<void(const QString&)> onError,
                                                                           QWidget* parent)
{
    auto* view = new ModuleView(userAgent, javaScript, std::move(onError), parent);
    view->load(url);
    return view;
}

#include "web_view_module.moc"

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
// Web addresses open in the page. The engine hands a link of any other scheme to the desktop's
// default program (xdg-open) once the page accepts it: those are refused here and go to the
// owner, which decides what, if anything, opens them.
class ModulePage : public QWebEnginePage {
public:
    ModulePage(QWebEngineProfile* profile, std::function<void(const QUrl&)> onOtherLink, QObject* parent)
        : QWebEnginePage(profile, parent), m_onOtherLink(std::move(onOtherLink))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            return true;
        // A frame's own inline documents stay inside the engine.
        if (!isMainFrame && (scheme == QLatin1String("about") || scheme == QLatin1String("data")
                             || scheme == QLatin1String("blob")))
            return true;
        if (m_onOtherLink)
            m_onOtherLink(url);
        return false;
    }

private:
    std::function<void(const QUrl&)> m_onOtherLink;
};

// The view as the platform library reaches it: by name, without linking the engine.
class ModuleView : public QWebEngineView {
    Q_OBJECT
public:
    ModuleView(const QString& userAgent, bool javaScript, std::function<void(const QString&)> onError,
               std::function<void(const QUrl&)> onOtherLink, QWidget* parent)
        : QWebEngineView(parent), m_onError(std::move(onError))
    {
        // An own off-the-record profile: the user agent is per profile and nothing is kept on disk.
        auto* profile = new QWebEngineProfile(this);
        if (!userAgent.isEmpty())
            profile->setHttpUserAgent(userAgent);
        auto* page = new ModulePage(profile, std::move(onOtherLink), this);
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
                                                                           std::function<void(const QUrl&)> onOtherLink,
                                                                           QWidget* parent)
{
    auto* view = new ModuleView(userAgent, javaScript, std::move(onError), std::move(onOtherLink), parent);
    view->load(url);
    return view;
}

#include "web_view_module.moc"

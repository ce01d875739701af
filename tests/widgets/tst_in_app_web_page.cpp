// The in-app web page with the real web engine, offscreen (its sandbox is off in this test only):
// the page's user agent, back through the page's own history before the page closes, the load
// error line; and the way addresses open where no engine runs in the process.
#include "base/refresh_hub.h"
#include "platform/facilities.h"
#include "platform/logger.h"
#include "platform/url_launcher.h"
#include "platform/web_page_window.h"
#include "platform/web_view.h"
#include "recording_presenter.h"
#include "test_env.h"
#include "test_server.h"
#include "ui_test_helpers.h"
#include "widgets/ui/in_app_web_page.h"
#include "widgets/ui/page_navigator.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QtTest>

using namespace tavo;
using namespace tavo::test;

namespace {
class RecordingLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl& url) const override { return url.scheme().startsWith(QLatin1String("http")); }
    bool launch(const QUrl& url) override
    {
        launched << url;
        return canLaunch(url);
    }
    QList<QUrl> launched;
};

class FailingWindow : public WebPageWindow {
public:
    void open(const QUrl& url, const QString&, bool, std::function<void(bool)> done) override
    {
        opened << url;
        done(false);
    }
    QList<QUrl> opened;
};

// Stands in for the desktop's default programs: QDesktopServices hands these schemes here
// instead of to xdg-open.
class DesktopCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void handle(const QUrl& url) { urls << url; }
};

QByteArray linkPage(const QByteArray& target)
{
    return "<html><head><title>link</title></head><body style=\"margin:0\"><a href=\"" + target
        + "\" style=\"display:block;position:fixed;inset:0\">link</a></body></html>";
}

class NoEngine : public WebViewFactory {
public:
    bool isAvailable() override { return false; }
    std::unique_ptr<WebView> create(const QUrl&, const WebViewOptions&, QWidget*) override { return nullptr; }
};
} // namespace

class TstInAppWebPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void backWalksHistoryFirst();
    void loadFailureOnlyLogs();
    void linksOfOtherSchemes_data();
    void linksOfOtherSchemes();
    void withoutEngineInProcess();

private:
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<TestServer> m_server;
    QList<QPointer<QWidget>> m_pushed;
    int m_popped = 0;
};

void TstInAppWebPage::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->start());
    // The first page goes on to the second once; going back to it stays there.
    m_server->route("GET", QStringLiteral("one"), [this](const HttpRequest&) {
        // A link over the whole page: the user follows it with a click.
        HttpResponse r = HttpResponse::text(200,
                                            "<html><head><title>one</title></head><body style=\"margin:0\"><a href=\"/two\" "
                                            "style=\"display:block;position:fixed;inset:0\">one</a></body></html>",
                                            "text/html; charset=utf-8");
        r.setHeader("Cache-Control", "no-store");
        return r;
    });
    m_server->route("GET", QStringLiteral("two"),
                    HttpResponse::text(200, "<html><head><title>two</title></head><body>two</body></html>", "text/html; charset=utf-8"));
    PageNavigator::install(this, {[this](QWidget* page) {
                                      m_pushed << page;
                                      page->resize(900, 640);
                                      page->show();
                                  },
                                  [this](QWidget* page) {
                                      ++m_popped;
                                      m_pushed.removeAll(page);
                                      page->deleteLater();
                                  },
                                  [] {}});
}

void TstInAppWebPage::cleanup()
{
    Facilities::remove<UrlLauncher>();
    Facilities::remove<WebPageWindow>();
    Facilities::remove<WebViewFactory>();
    Log::setSink({});
    RecordingPresenter::uninstall();
    for (const auto& p : m_pushed)
        delete p.data();
    m_pushed.clear();
    m_popped = 0;
}

void TstInAppWebPage::backWalksHistoryFirst()
{
    Facilities::set<WebViewFactory>(std::make_shared<WebEngineViewFactory>());
    QVERIFY(WebViewFactory::current().isAvailable());
    const QUrl one(m_server->baseUrl() + QStringLiteral("one"));
    openInAppWebPage(one, QStringLiteral("用户服务协议"));
    QCOMPARE(m_pushed.size(), 1);
    auto* page = qobject_cast<InAppWebPage*>(m_pushed.first().data());
    QVERIFY(page && page->webView());
    QTRY_COMPARE_WITH_TIMEOUT(page->webView()->url().path(), QStringLiteral("/one"), 20000);
    QWidget* view = page->webView()->widget();
    QTRY_VERIFY_WITH_TIMEOUT(view->focusProxy() != nullptr, 10000);
    QTest::qWait(500);
    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, view->focusProxy()->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(page->webView()->url().path() == QLatin1String("/two"), 20000);
    // Sent with a plain GET and the page's user agent.
    QCOMPARE(m_server->lastRequest(QStringLiteral("/one")).header("User-Agent"), QByteArray(InAppWebPage::kUserAgent));
    QTRY_VERIFY(page->webView()->canGoBack());
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(page->webView()->url().path() == QLatin1String("/one"), 10000);
    QCOMPARE(m_popped, 0);
    QTRY_VERIFY(!page->webView()->canGoBack());
    // The system's back action behaves as the button: on the first document it closes the page.
    QTest::keyClick(page, Qt::Key_Escape);
    QCOMPARE(m_popped, 1);
    // Opening again loads afresh, with no history from before.
    const int loads = m_server->requestCount(QStringLiteral("/one"));
    openInAppWebPage(one, QStringLiteral("用户服务协议"));
    QCOMPARE(m_pushed.size(), 1);
    auto* again = qobject_cast<InAppWebPage*>(m_pushed.first().data());
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(QStringLiteral("/one")), loads + 1, 20000);
    QTRY_COMPARE(again->webView()->url().path(), QStringLiteral("/one"));
    QVERIFY(!again->webView()->canGoBack());
    saveScreenshot(again, QStringLiteral("in-app-web-page"));
}

void TstInAppWebPage::loadFailureOnlyLogs()
{
    Facilities::set<WebViewFactory>(std::make_shared<WebEngineViewFactory>());
    QStringList lines;
    Log::setSink([&](Log::Level, const QString&, const QString& line) { lines << line; });
    auto presenter = RecordingPresenter::install();
    openInAppWebPage(QUrl(QStringLiteral("http://127.0.0.1:9/nothing")), QStringLiteral("隐私政策"));
    QCOMPARE(m_pushed.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!lines.filter(QStringLiteral("WebView Error: ")).isEmpty(), 20000);
    QVERIFY(presenter->toasts().isEmpty());
    QCOMPARE(m_popped, 0);
}

void TstInAppWebPage::linksOfOtherSchemes_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("mail"); // handed to the launcher
    QTest::newRow("ssh") << "ssh://admin@10.0.0.1/" << false;
    QTest::newRow("smb") << "smb://fileserver/share" << false;
    QTest::newRow("custom scheme") << "tavo-evil:run?x=1" << false;
    QTest::newRow("mailto") << "mailto:service@example.test" << true;
}

void TstInAppWebPage::linksOfOtherSchemes()
{
    QFETCH(QString, target);
    QFETCH(bool, mail);
    // The page opens web addresses itself and hands only mail addresses outside, through the
    // launcher; nothing reaches the desktop's default programs from the engine.
    DesktopCatcher catcher;
    const QString scheme = QUrl(target).scheme();
    QDesktopServices::setUrlHandler(scheme, &catcher, "handle");
    auto launcher = std::make_shared<RecordingLauncher>();
    Facilities::set<UrlLauncher>(launcher);
    Facilities::set<WebViewFactory>(std::make_shared<WebEngineViewFactory>());
    QStringList lines;
    Log::setSink([&](Log::Level, const QString&, const QString& line) { lines << line; });
    m_server->route("GET", QStringLiteral("link"), HttpResponse::text(200, linkPage(target.toUtf8()), "text/html; charset=utf-8"));

    openInAppWebPage(QUrl(m_server->baseUrl() + QStringLiteral("link")), QStringLiteral("用户服务协议"));
    QCOMPARE(m_pushed.size(), 1);
    auto* page = qobject_cast<InAppWebPage*>(m_pushed.first().data());
    QVERIFY(page && page->webView());
    QTRY_COMPARE_WITH_TIMEOUT(page->webView()->url().path(), QStringLiteral("/link"), 20000);
    QWidget* view = page->webView()->widget();
    QTRY_VERIFY_WITH_TIMEOUT(view->focusProxy() != nullptr, 10000);
    QTest::qWait(500);
    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, view->focusProxy()->rect().center());
    if (mail) {
        QTRY_COMPARE_WITH_TIMEOUT(launcher->launched, QList<QUrl>{QUrl(target)}, 10000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!lines.filter(QStringLiteral("link not opened: ") + scheme + QLatin1Char(':')).isEmpty(), 10000);
        QVERIFY(launcher->launched.isEmpty());
    }
    QTest::qWait(300);
    QCOMPARE(catcher.urls, QList<QUrl>{});
    QCOMPARE(page->webView()->url().path(), QStringLiteral("/link")); // the page stays where it was
    QDesktopServices::unsetUrlHandler(scheme);
}

void TstInAppWebPage::withoutEngineInProcess()
{
    auto presenter = RecordingPresenter::install();
    auto launcher = std::make_shared<RecordingLauncher>();
    Facilities::set<UrlLauncher>(launcher);
    Facilities::set<WebViewFactory>(std::make_shared<NoEngine>());
    // No helper window either: the browser, and a toast saying so.
    const QUrl url(QStringLiteral("https://www.example.test/agreement"));
    openInAppWebPage(url, QStringLiteral("用户服务协议"));
    QVERIFY(m_pushed.isEmpty());
    QCOMPARE(launcher->launched, QList<QUrl>{url});
    QCOMPARE(presenter->toasts(), QStringList{QStringLiteral("页面已在浏览器中打开")});
    // A helper window that cannot come up falls back to the browser the same way.
    auto window = std::make_shared<FailingWindow>();
    Facilities::set<WebPageWindow>(window);
    openInAppWebPage(url, QStringLiteral("用户服务协议"));
    QCOMPARE(window->opened, QList<QUrl>{url});
    QCOMPARE(launcher->launched.size(), 2);
    // Only web addresses open at all.
    openInAppWebPage(QUrl(QStringLiteral("file:///etc/passwd")), QStringLiteral("x"));
    QCOMPARE(window->opened.size(), 1);
    QCOMPARE(launcher->launched.size(), 2);
    // A page made without an engine says where the address went.
    InAppWebPage page(url, QStringLiteral("用户服务协议"));
    QVERIFY(page.openedInBrowser());
    page.resize(700, 300);
    saveScreenshot(&page, QStringLiteral("in-app-web-page-no-engine"));
}

int main(int argc, char** argv)
{
    // As the helper process does: shared GL contexts before the application object. The engine's
    // sandbox cannot run as root or in containers, so it is off here (tests only).
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TstInAppWebPage t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_in_app_web_page.moc"

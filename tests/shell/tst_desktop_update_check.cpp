/*
 * Runs the desktop update check against a local HTTP server that plays the update feed, then looks
 * at what a user or caller would notice: the update mark, calls to the offer handler, toasts and
 * log lines. init() gives each test a fresh server and points the site settings at it, so a test
 * first calls serve() and then check(), which turns the callback into a plain bool. The version
 * and enclosure tables call the comparison and the parser directly, without a request. Two tests
 * swap the address behind the settings: one for a server that is gone, one for the development
 * server.
 */
#include "base/ui_presenter.h"
#include "platform/app_version.h"
#include "platform/facilities.h"
#include "platform/logger.h"
#include "platform/updater.h"
#include "platform/url_launcher.h"
#include "shell/appcast_feed.h"
#include "shell/desktop_update_check.h"
#include "config/site_settings.h"
#include "recording_presenter.h"
#include "test_env.h"
#include "test_server.h"
#include "tools/devserver/dev_server.h"

#include <QtTest>

using namespace tavo;

namespace {
// The enclosures are pasted in unescaped, so callers pass finished XML. The sparkle prefix is not
// declared in the document, so the parser has to accept it undeclared.
QByteArray feed(const QByteArray& enclosures)
{
    return "<?xml version=\"1.0\"?>\n<rss>"
           "<channel><item><title>Tavo</title>" + enclosures + "</item></channel></rss>";
}

// Build 104 is the baseline: a feed with 105 is newer, one with 104 is current. Comparing the
// feed's 104 with "1.0.4" instead would call it newer (104 against 1), so the equal-build tests
// also show that the build number is what counts.
class Version : public AppVersion {
public:
    QString version() const override { return "1.0.4"; }
    QString buildNumber() const override { return build; }
    QString build = "104";
};

// Records the address even when works is false, so opened lists attempts, not successes.
class Launcher : public UrlLauncher {
public:
    bool canLaunch(const QUrl&) const override { return true; }
    bool launch(const QUrl& url) override { opened << url; return works; }
    QList<QUrl> opened;
    bool works = true;
};

} // namespace

// QtTest runs the private slots in the order declared here, with init() and cleanup() around every
// row of a _data table, so rows share nothing but m_env and process-wide state.
class TstDesktopUpdateCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void newerVersion_data();
    void newerVersion();
    void enclosure_data();
    void enclosure();

    void newerBuildIsOfferedInTheForeground();
    void newestInstalledIsAnnouncedOnlyInTheForeground();
    void unreadableFeedChangesNothing_data();
    void unreadableFeedChangesNothing();
    void transportFailureIsLogged();
    void oversizedFeedIsRefused_data();
    void oversizedFeedIsRefused();
    void onceCheckRunsOncePerProcess();
    void dailyCheckRunsOnTheClock();
    void defaultOfferOpensTheDownloadPage();
    void developmentServerServesTheFeed();

private:
    // May be called again within a test to change the next answer. The request count goes on
    // across calls: dailyCheckRunsOnTheClock() expects 1 and then 2.
    void serve(const QByteArray& body, int status = 200)
    {
        m_server->route("GET", "updates/appcast.xml", dev::HttpResponse::text(status, body, "application/xml"));
    }
    int feedRequests() const { return m_server->requestCount("updates/appcast.xml"); }
    bool check(bool background, QObject* context = nullptr);

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<test::TestServer> m_server;
    std::shared_ptr<Version> m_version;
    std::shared_ptr<Launcher> m_launcher;
    std::shared_ptr<test::RecordingPresenter> m_presenter;
    QStringList m_offers;
    QStringList m_log;
};

void TstDesktopUpdateCheck::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
    // Set once for the whole run. init() empties m_log, so a test finds only the lines logged
    // since its own start.
    Log::setSink([this](Log::Level, const QString&, const QString& line) { m_log << line; });
}

void TstDesktopUpdateCheck::init()
{
    m_server = std::make_unique<test::TestServer>();
    // The server must be up before the next line, which copies its address into the settings.
    QVERIFY(m_server->start());
    SiteSettings::install(SiteSettings{m_server->baseUrl()});
    m_version = std::make_shared<Version>();
    m_launcher = std::make_shared<Launcher>();
    Facilities::set<AppVersion>(m_version);
    Facilities::set<UrlLauncher>(m_launcher);
    m_presenter = test::RecordingPresenter::install();
    // The check keeps state for the whole process, such as whether the once-only check has run.
    // Without this, the result of one test would depend on those before it.
    DesktopUpdateCheck::resetForTests();
    m_offers.clear();
    m_log.clear();
    // Set again for each test because defaultOfferOpensTheDownloadPage() puts an empty handler in
    // its place.
    DesktopUpdateCheck::setOfferHandler([this](const QString& build) { m_offers << build; });
}

void TstDesktopUpdateCheck::cleanup()
{
    Facilities::remove<AppVersion>();
    Facilities::remove<UrlLauncher>();
    // Only two tests set an Updater. It is removed here as well because a failing QVERIFY returns
    // from the test at once, before any removal at its end.
    Facilities::remove<Updater>();
    test::RecordingPresenter::uninstall();
    SiteSettings::reset();
    m_server.reset();
}

// Spins the event loop until the callback fires. True means the feed was read, whether or not it
// holds a newer build; false means a reported failure or no answer within five seconds.
bool TstDesktopUpdateCheck::check(bool background, QObject* context)
{
    std::optional<bool> result;
    DesktopUpdateCheck::checkForDesktopUpdate(background, context, [&](bool ok) { result = ok; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000))
        return false;
    return *result;
}

void TstDesktopUpdateCheck::newerVersion_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("local");
    QTest::addColumn<bool>("newer");
    QTest::newRow("build 105 > 104") << "105" << "104" << true;
    QTest::newRow("same build") << "104" << "104" << false;
    QTest::newRow("older build") << "99" << "104" << false;
    // As text, "1.2.10" would sort before "1.2.9"; as numbers the third piece decides, 10 against
    // 9.
    QTest::newRow("pieces compare as numbers") << "1.2.10" << "1.2.9" << true;
    QTest::newRow("older by pieces") << "1.2.9" << "1.2.10" << false;
    QTest::newRow("missing piece counts 0") << "1.2" << "1.2.0" << false;
    QTest::newRow("extra piece") << "1.2.0.1" << "1.2" << true;
    QTest::newRow("build suffix") << "1.2.3+7" << "1.2.3+5" << true;
    QTest::newRow("build suffix as number") << "1.2.3+10" << "1.2.3+9" << true;
    // The part after the plus sign counts only when both sides have one, so this is 1.2.3 against
    // 1.2.3, a tie, and a tie is not newer.
    QTest::newRow("only one side has a build") << "1.2.3+7" << "1.2.3" << false;
    QTest::newRow("version beats build") << "1.2.4+1" << "1.2.3+9" << true;
    // Reads as 1.0.5 against 1.0.4.
    QTest::newRow("non-number piece counts 0") << "1.x.5" << "1.0.4" << true;
    QTest::newRow("integer against dotted") << "2" << "1.9" << true;
}

void TstDesktopUpdateCheck::newerVersion()
{
    QFETCH(QString, server);
    QFETCH(QString, local);
    QFETCH(bool, newer);
    QCOMPARE(isNewerVersion(server, local), newer);
}

void TstDesktopUpdateCheck::enclosure_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("build");
    // The macOS entry comes first and has the higher number, so taking the first or the highest
    // enclosure would give 200.
    QTest::newRow("linux enclosure") << QString::fromLatin1(feed(
        "<enclosure url=\"https://x/a.dmg\" sparkle:os=\"macos\" sparkle:version=\"200\"/>"
        "<enclosure url=\"https://x/a.tar.gz\" sparkle:os=\"linux\" sparkle:version=\"105\" length=\"1\"/>"))
                                     << "105";
    QTest::newRow("version before os") << QString::fromLatin1(
        feed("<enclosure sparkle:version=\"1.2.3+7\" url=\"https://x/a\" sparkle:os=\"linux\" />"))
                                       << "1.2.3+7";
    // Document order decides, not the number: 106 is expected although 107 follows.
    QTest::newRow("first linux enclosure wins") << QString::fromLatin1(
        feed("<enclosure sparkle:os=\"linux\" sparkle:version=\"106\"/><enclosure sparkle:os=\"linux\" sparkle:version=\"107\"/>"))
                                                << "106";
    QTest::newRow("only other platforms") << QString::fromLatin1(
        feed("<enclosure sparkle:os=\"macos\" sparkle:version=\"200\"/>")) << QString();
    // The search stops at the first linux enclosure. One without a version gives no build, with no
    // fall back to the 107 after it.
    QTest::newRow("first linux enclosure without version") << QString::fromLatin1(
        feed("<enclosure sparkle:os=\"linux\" url=\"https://x\"/><enclosure sparkle:os=\"linux\" sparkle:version=\"107\"/>"))
                                                           << QString();
    QTest::newRow("not a feed") << "<html>oops</html>" << QString();
}

void TstDesktopUpdateCheck::enclosure()
{
    QFETCH(QString, body);
    QFETCH(QString, build);
    const auto got = AppcastFeed::enclosureBuild(body);
    QCOMPARE(got.value_or(QString()), build);
    // Tells "no build" from an empty build: value_or() alone would give the same empty string for
    // both.
    QCOMPARE(got.has_value(), !build.isEmpty());
}

void TstDesktopUpdateCheck::newerBuildIsOfferedInTheForeground()
{
    serve(feed("<enclosure sparkle:os=\"linux\" sparkle:version=\"105\"/>"));
    QObject screen;
    // In the background a newer build only sets the mark; the foreground check below also calls
    // the offer handler.
    QVERIFY(check(true, &screen));
    QVERIFY(updateAvailableNotifier().value());
    QVERIFY(m_offers.isEmpty());

    QVERIFY(check(false, &screen));
    QCOMPARE(m_offers, QStringList{"105"});
    QVERIFY(m_presenter->events.isEmpty());
}

void TstDesktopUpdateCheck::newestInstalledIsAnnouncedOnlyInTheForeground()
{
    serve(feed("<enclosure sparkle:os=\"linux\" sparkle:version=\"104\"/>"));
    // Set by hand so that the check has to clear it; a mark that was false from the start would
    // prove nothing.
    updateAvailableNotifier().setValue(true);
    QVERIFY(check(true));
    QVERIFY(!updateAvailableNotifier().value());
    QVERIFY(m_presenter->events.isEmpty());

    // Kept on the heap so that it can be destroyed below while a request is under way.
    auto screen = std::make_unique<QObject>();
    std::optional<bool> result;
    DesktopUpdateCheck::checkForUpdatesInteractive(screen.get(), [&](bool ok) { result = ok; });
    QTRY_VERIFY(result);
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("当前已是最新版本")});
    QCOMPARE(m_presenter->events[0].kind, ToastKind::Info);

    // The screen that asked is gone by the time the answer comes: nothing is shown.
    result.reset();
    DesktopUpdateCheck::checkForUpdatesInteractive(screen.get(), [&](bool ok) { result = ok; });
    screen.reset();
    // The callback runs even without the screen, so it tells when the answer has been handled. The
    // one toast counted next is from the first call.
    QTRY_VERIFY(result);
    QCOMPARE(m_presenter->toasts().size(), 1);
    QVERIFY(m_offers.isEmpty());
}

void TstDesktopUpdateCheck::unreadableFeedChangesNothing_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("not found") << 404 << QByteArray("missing");
    // The body is a good feed with a newer build, so the status alone must cause the refusal.
    QTest::newRow("server error with a feed") << 500 << feed("<enclosure sparkle:os=\"linux\" sparkle:version=\"105\"/>");
    QTest::newRow("redirect without location") << 302 << QByteArray();
    QTest::newRow("no linux enclosure") << 200 << feed("<enclosure sparkle:os=\"macos\" sparkle:version=\"900\"/>");
    QTest::newRow("linux enclosure without version") << 200 << feed("<enclosure sparkle:os=\"linux\"/>");
}

void TstDesktopUpdateCheck::unreadableFeedChangesNothing()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    serve(body, status);
    // Both starting values are tried, so a failure that set the mark would show up as well as one
    // that cleared it.
    for (bool before : {true, false}) {
        updateAvailableNotifier().setValue(before);
        QObject screen;
        // A foreground check with a live screen, where offers and toasts are possible, so the
        // empty lists below mean something.
        QVERIFY(!check(false, &screen));
        QCOMPARE(updateAvailableNotifier().value(), before);
    }
    QVERIFY(m_presenter->events.isEmpty());
    QVERIFY(m_offers.isEmpty());
}

void TstDesktopUpdateCheck::transportFailureIsLogged()
{
    // Copied first, because m_server is null after the next line.
    const QString base = m_server->baseUrl();
    m_server.reset(); // nothing listens there any more
    SiteSettings::install(SiteSettings{base});
    updateAvailableNotifier().setValue(true);
    QVERIFY(!check(true));
    QVERIFY(updateAvailableNotifier().value());
    QVERIFY(!m_log.filter(QStringLiteral("桌面端更新检查失败: ")).isEmpty());
}

void TstDesktopUpdateCheck::oversizedFeedIsRefused_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::newRow("plain") << QByteArray();
    QTest::newRow("gzip-bomb") << QByteArray("gzip");
}

void TstDesktopUpdateCheck::oversizedFeedIsRefused()
{
    QFETCH(QByteArray, encoding);
    // A newer build announced after 70 MB of padding: refused, not read to the end.
    dev::HttpResponse r = dev::HttpResponse::text(
        200, feed(QByteArray(70 * 1024 * 1024, ' ') + R"(<enclosure url="x" sparkle:os="linux" sparkle:version="999"/>)"),
        "application/xml");
    r.contentEncoding = encoding;
    m_server->route("GET", "updates/appcast.xml", r);
    std::optional<bool> result;
    DesktopUpdateCheck::checkForDesktopUpdate(false, nullptr, [&](bool ok) { result = ok; });
    // Waits here instead of through check(), which gives up after five seconds and returns the
    // same false for a timeout as for a refusal.
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 30000);
    QVERIFY(!*result);
    QVERIFY(m_offers.isEmpty());
    QVERIFY(!updateAvailableNotifier().value());
    // Joined because QStringList::contains() would look for a whole line equal to this text, not a
    // line containing it.
    QVERIFY(m_log.join(QString()).contains(QStringLiteral("桌面端更新检查失败")));
}

void TstDesktopUpdateCheck::onceCheckRunsOncePerProcess()
{
    serve(feed("<enclosure sparkle:os=\"linux\" sparkle:version=\"105\"/>"));
    int finished = 0;
    DesktopUpdateCheck::checkForUpdatesOnce([&](bool) { ++finished; });
    // Made while the first request is still open: it sends nothing and its callback is dropped.
    // The third call shows the same after the first has finished.
    DesktopUpdateCheck::checkForUpdatesOnce([&](bool) { ++finished; });
    QTRY_COMPARE(finished, 1);
    DesktopUpdateCheck::checkForUpdatesOnce([&](bool) { ++finished; });
    // Gives an unwanted second request time to arrive before it is counted.
    QTest::qWait(100);
    QCOMPARE(finished, 1);
    QCOMPARE(feedRequests(), 1);
    QVERIFY(updateAvailableNotifier().value());
    QVERIFY(m_offers.isEmpty());
}

void TstDesktopUpdateCheck::dailyCheckRunsOnTheClock()
{
    // Installed before the schedule starts, so that advance() below can move it.
    ManualClock& clock = m_env->useManualClock();
    auto updater = std::make_shared<BrowserUpdater>();
    Facilities::set<Updater>(updater);
    serve(feed("<enclosure sparkle:os=\"linux\" sparkle:version=\"104\"/>"));
    DesktopUpdateCheck::initDesktopAutoUpdate();
    QCOMPARE(updater->feedUrl(), QUrl(m_server->baseUrl() + "updates/appcast.xml"));
    QCOMPARE(updater->scheduledCheckInterval(), std::int64_t(86400));
    QTRY_COMPARE(feedRequests(), 1);

    serve(feed("<enclosure sparkle:os=\"linux\" sparkle:version=\"105\"/>"));
    // One second short of the 86400-second interval, so nothing may be requested yet; the further
    // 1000 ms makes the check due.
    clock.advance(86399 * 1000LL);
    QTest::qWait(50);
    QCOMPARE(feedRequests(), 1);
    clock.advance(1000);
    QTRY_COMPARE(feedRequests(), 2);
    QTRY_VERIFY(updateAvailableNotifier().value());
    QVERIFY(m_offers.isEmpty()); // scheduled checks only set the mark
    Facilities::remove<Updater>();
    // cleanup() does not touch the clock, so the manual one is taken out here.
    Clock::install(nullptr);
}

void TstDesktopUpdateCheck::defaultOfferOpensTheDownloadPage()
{
    Facilities::set<Updater>(std::make_shared<BrowserUpdater>());
    // With an empty handler the built-in offer runs, which opens the site's download section
    // through the launcher.
    DesktopUpdateCheck::setOfferHandler({});
    serve(feed("<enclosure sparkle:os=\"linux\" sparkle:version=\"105\"/>"));
    QObject screen;
    QVERIFY(check(false, &screen));
    QCOMPARE(m_launcher->opened, QList<QUrl>{QUrl(m_server->baseUrl() + "#download")});
    QVERIFY(m_presenter->events.isEmpty());

    // No browser: the user is told to copy the address instead.
    m_launcher->works = false;
    // Still true: the result speaks of the feed, not of whether a browser opened.
    QVERIFY(check(false, &screen));
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("无法打开浏览器，请直接复制官网链接")});
}

void TstDesktopUpdateCheck::developmentServerServesTheFeed()
{
    dev::DevServer::Options options = dev::DevServer::defaultOptions();
    options.logRequests = false;
    dev::DevServer server(options);
    // Port 0 lets the system pick a free port, so baseUrl() is asked only after this.
    QVERIFY(server.listen(0));
    SiteSettings::install(SiteSettings{server.baseUrl()});
    updateAvailableNotifier().setValue(true);
    QObject screen;
    QVERIFY(check(false, &screen)); // unsigned, and the build this checkout builds
    QVERIFY(!updateAvailableNotifier().value());
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("当前已是最新版本")});
}

QTEST_MAIN(TstDesktopUpdateCheck)
#include "tst_desktop_update_check.moc"

/*
 * Tests how the answer to an update offer and the result of an interactive update check reach the
 * user. The data-driven part clicks one button of the offer dialog and compares the pages a
 * recording launcher was asked to open and the toasts a recording presenter collected. The other
 * part runs a check against a local development server and follows the snack bar on a manual
 * clock. Both go through process-wide registrations (site settings, facilities, presenter), so
 * these are installed before the code under test runs and taken out again in cleanup.
 */
#include "widgets/ui/confirm_dialog.h"
#include "platform/facilities.h"
#include "platform/updater.h"
#include "platform/url_launcher.h"
#include "recording_presenter.h"
#include "config/site_settings.h"
#include "shell/ui/update_offer_dialog.h"
#include "shell/desktop_update_check.h"
#include "support/test_env.h"
#include "tools/devserver/dev_server.h"
#include "widgets/ui/snack_bar.h"
#include "support/ui_test_helpers.h"
#include "theme/ui/app_theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QtTest>

using namespace tavo;

namespace {
class Launcher : public UrlLauncher {
public:
    // Claims that a browser is available, so a failure can come only from launch().
    bool canLaunch(const QUrl&) const override { return true; }
    // Records the address before reporting the result, so a failed attempt counts as well: the "no
    // browser" row expects one opened page and a toast.
    bool launch(const QUrl& url) override { opened << url; return works; }
    QList<QUrl> opened;
    bool works = true;
};
} // namespace

class TstUpdateOfferDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void answer_data();
    void answer();
    void newestBuildShowsTheSnackBar();
};

void TstUpdateOfferDialog::init()
{
    SiteSettings::install(SiteSettings{QStringLiteral("https://www.example.test/")});
    // The offer and the check look up their updater through Facilities, so it has to be in place
    // before a test body starts.
    Facilities::set<Updater>(std::make_shared<BrowserUpdater>());
    AppTheme::instance().install();
}

void TstUpdateOfferDialog::cleanup()
{
    // QtTest runs this after a failed check too, so an early return from a test does not leave its
    // launcher or presenter to the next one.
    Facilities::remove<Updater>();
    Facilities::remove<UrlLauncher>();
    SiteSettings::reset();
    test::RecordingPresenter::uninstall();
}

void TstUpdateOfferDialog::answer_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("browserWorks");
    QTest::addColumn<int>("pagesOpened");
    QTest::addColumn<QStringList>("toasts");
    QTest::newRow("go to the download page") << true << true << 1 << QStringList();
    QTest::newRow("later") << false << true << 0 << QStringList();
    QTest::newRow("no browser") << true << false << 1 << QStringList{QStringLiteral("无法打开浏览器，请直接复制官网链接")};
}

void TstUpdateOfferDialog::answer()
{
    QFETCH(bool, confirm);
    QFETCH(bool, browserWorks);
    QFETCH(int, pagesOpened);
    QFETCH(QStringList, toasts);
    auto launcher = std::make_shared<Launcher>();
    launcher->works = browserWorks;
    Facilities::set<UrlLauncher>(launcher);
    auto presenter = test::RecordingPresenter::install();

    QWidget host;
    host.resize(900, 600);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    ConfirmDialog* dialog = offerUpdateWithDialog(QStringLiteral("105"), &host);
    QVERIFY(dialog);
    // Waits for the opening transition to end, so the labels are read and the button is clicked at
    // its final place.
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    bool mentionsBuild = false;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        mentionsBuild = mentionsBuild || label->text().contains(QStringLiteral("105"));
    QVERIFY(mentionsBuild);
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("前往下载"));
    if (confirm)
        dialog->grab().save(test::screenshotPath(QStringLiteral("update_offer_dialog")));
    QTest::mouseClick(confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
    QTRY_COMPARE(launcher->opened.size(), pagesOpened);
    // The guard keeps first() off the empty list of the "later" row.
    if (pagesOpened)
        QCOMPARE(launcher->opened.first(), QUrl(QStringLiteral("https://www.example.test/#download")));
    QTRY_COMPARE(presenter->toasts(), toasts);
}

void TstUpdateOfferDialog::newestBuildShowsTheSnackBar()
{
    test::TestEnv env;
    ManualClock& clock = env.useManualClock();
    auto presenter = test::RecordingPresenter::install();
    // The development server's feed names the build this checkout builds.
    dev::DevServer::Options options = dev::DevServer::defaultOptions();
    options.logRequests = false;
    dev::DevServer server(options);
    // Port 0 lets the system pick a free port, so baseUrl() is known only after this call; it then
    // replaces the address set by init().
    QVERIFY(server.listen(0));
    SiteSettings::install(SiteSettings{server.baseUrl()});
    // The check keeps state between calls, so it is reset before this run and again at the end.
    DesktopUpdateCheck::resetForTests();
    installUpdateOfferDialog();
    QWidget window;
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Empty until the callback runs, which tells "no answer yet" from a check that answered false.
    std::optional<bool> ok;
    DesktopUpdateCheck::checkForUpdatesInteractive(&window, [&](bool r) { ok = r; });
    QTRY_VERIFY_WITH_TIMEOUT(ok.has_value(), 10000);
    QVERIFY(*ok);
    // A QPointer turns null when the bar is destroyed, and the expiry check below relies on that.
    QPointer<SnackBar> bar = SnackBar::current();
    QVERIFY(bar);
    QCOMPARE(bar->parentWidget(), &window);
    QCOMPARE(bar->text(), QStringLiteral("当前已是最新版本"));
    QVERIFY(bar->isVisible());
    // 280 wide (plus its shadow room), centred near the bottom; not a toast.
    QCOMPARE(bar->width() - 16, 280);
    QCOMPARE(bar->geometry().center().x(), window.rect().center().x());
    QVERIFY(bar->geometry().bottom() > window.height() - 40);
    QVERIFY(presenter->toasts().isEmpty());
    QImage shot = window.grab().toImage();
    QVERIFY(shot.save(test::screenshotPath(QStringLiteral("update_latest_snack_bar"))));
    // The bar lives for 4000 ms of the manual clock: it must survive 3999 and go with one more.
    clock.advance(3999);
    QApplication::processEvents();
    QVERIFY(bar);
    clock.advance(1);
    QTRY_VERIFY(bar.isNull());
    DesktopUpdateCheck::resetForTests();
}

QTEST_MAIN(TstUpdateOfferDialog)
#include "tst_update_offer_dialog.moc"

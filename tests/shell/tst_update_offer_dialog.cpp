#include "widgets/ui/confirm_dialog.h"
#include "platform/facilities.h"
#include "platform/updater.h"
#include "platform/url_launcher.h"
#include "recording_presenter.h"
#include "config/site_settings.h"
#include "shell/ui/update_offer_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QtTest>

using namespace tavo;

namespace {
class Launcher : public UrlLauncher {
public:
    bool canLaunch(const QUrl&) const override { return true; }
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
};

void TstUpdateOfferDialog::init()
{
    SiteSettings::install(SiteSettings{QStringLiteral("https://www.example.test/")});
    Facilities::set<Updater>(std::make_shared<BrowserUpdater>());
}

void TstUpdateOfferDialog::cleanup()
{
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
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    bool mentionsBuild = false;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        mentionsBuild = mentionsBuild || label->text().contains(QStringLiteral("105"));
    QVERIFY(mentionsBuild);
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("前往下载"));
    if (confirm)
        dialog->grab().save("/tmp/tst_update_offer_dialog.png");
    QTest::mouseClick(confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
    QTRY_COMPARE(launcher->opened.size(), pagesOpened);
    if (pagesOpened)
        QCOMPARE(launcher->opened.first(), QUrl(QStringLiteral("https://www.example.test/#download")));
    QTRY_COMPARE(presenter->toasts(), toasts);
}

QTEST_MAIN(TstUpdateOfferDialog)
#include "tst_update_offer_dialog.moc"

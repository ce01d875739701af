// The support centre's form as a user fills it, on the development server over a real socket:
// the contact prefilled, the picker asked for what is left and duplicates skipped, the title and
// description checks, uploads one after another with a failing one and the user's choice, the
// created ticket, the success dialog and "完成" closing the support centre with true; signed out,
// the sign-in card and the way back; the shell opening the dialog.
#include "account/ui/login_page.h"
#include "config/site_settings.h"
#include "net/api_client.h"
#include "platform/app_version.h"
#include "platform/facilities.h"
#include "platform/file_selector.h"
#include "recording_presenter.h"
#include "shell/ui/main_shell_pages.h"
#include "store/session.h"
#include "support/ticket_image_cache.h"
#include "support/ticket_records.h"
#include "support/ui/icon_segment_bar.h"
#include "support/ui/image_preview_dialog.h"
#include "support/ui/staged_screenshot_strip.h"
#include "support/ui/submit_success_dialog.h"
#include "support/ui/support_center.h"
#include "support/ui/support_center_dialog.h"
#include "support/ui/support_login_prompt.h"
#include "support/ui/support_page.h"
#include "support/ui/ticket_submit_button.h"
#include "test_env.h"
#include "tickets/ticket_server_fixture.h"
#include "tickets/ticket_ui_fixture.h"
#include "text/language_controller.h"
#include "tools/devserver/dev_server.h"
#include "ui_test_helpers.h"
#include "widgets/ui/blurred_backdrop_card.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/dialog_header.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/overlay_host.h"
#include "widgets/ui/page_navigator.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavo;
using namespace tavo::test;

namespace {

// Lists the keys in the order in which the object yields them. The caller compares with a list
// starting "type", "title", which is not alphabetical, so it also requires Json to keep the order
// of insertion.
QStringList keysOf(const Json& map)
{
    QStringList out;
    for (auto it = map.begin(); it != map.end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

} // namespace

// initTestCase and cleanupTestCase run once around the suite; init and cleanup run around each
// test, and around each row of a data-driven one. Server, host window, presenter and file chooser
// are therefore new every time, while the environment, the script preference and the picture
// folder last for the whole run.
class TstSupportPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void startPrefillsTheForm();
    void pickerAsksForWhatIsLeft();
    void duplicatePickSkipped();
    void failedPickFallsBackToOne();
    void formChecks_data();
    void formChecks();
    void counterAndLimits();
    void partialUploadFailure_data();
    void partialUploadFailure();
    void successKeepsContactAndType();
    void doneClosesTheCentreWithTrue();
    void closeButtonGivesNoResult();
    void signedOutPromptAndTheWayBack();
    void previewOpensFromAThumbnail();
    void shellOpensTheCentre();
    void screenshots();

private:
    SupportPage* showPage(bool embedded = false, int tab = 0);
    QStringList stageThrough(SupportPage* page, const QStringList& files);
    void fill(SupportPage* page, const QString& title, const QString& description);
    QString picture(const QString& name, const QColor& color);
    void waitIdle(SupportPage* page);

    std::unique_ptr<TestEnv> m_env;
    std::shared_ptr<RecordingPresenter> m_presenter;
    // Shared with Facilities: the page asks this object for files while the test queues its
    // answers and reads back the requests.
    std::shared_ptr<ScriptedFileSelector> m_files;
    test::TicketServerFixture m_server;
    std::unique_ptr<QWidget> m_host;
    // Pages pushed through the navigator. They belong to the host window, so QPointer turns an
    // entry to null when its page is destroyed, instead of leaving it dangling.
    QList<QPointer<QWidget>> m_pushed;
    // Holds the source pictures of the whole run. A later test that reuses a name overwrites the
    // file.
    QTemporaryDir m_dir;
};

void TstSupportPage::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_dir.isValid());
    // The expected texts are written in Simplified characters, so the script is fixed here for the
    // suite. A test that changes it has to put it back, because init does not.
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
}

void TstSupportPage::cleanupTestCase()
{
    m_env.reset();
}

void TstSupportPage::init()
{
    m_files = std::make_shared<ScriptedFileSelector>();
    Facilities::set<FileSelector>(m_files);
    // The fixed version and build number are what the expected texts "v1.2.0+34" and "1.2.0+34"
    // rest on.
    Facilities::set<AppVersion>(std::make_shared<FixedAppVersion>());
    // Signs in the demo account with a phone number, which the form then offers as the contact. A
    // failure here, such as a server that cannot listen, keeps the test function from running.
    QVERIFY(startTicketScreens(this, m_server, m_presenter, m_host, QStringLiteral("13800138000")));
    m_pushed.clear();
    // Stands in for the shell's page stack: a pushed page becomes a child filling the host window
    // and is recorded, so a test can see what was opened. The third callback has nothing to do
    // here.
    PageNavigator::install(m_host.get(), {[this](QWidget* page) {
                                              page->setParent(m_host.get());
                                              page->setGeometry(m_host->rect());
                                              page->show();
                                              m_pushed << page;
                                          },
                                          [this](QWidget* page) {
                                              // The entry goes at once, so the recorded count is
                                              // right immediately; the page itself is deleted from
                                              // the event loop, as its own code may still be
                                              // running.
                                              m_pushed.removeAll(page);
                                              page->deleteLater();
                                          },
                                          [] {}});
}

void TstSupportPage::cleanup()
{
    // Dialogs, pages and server go first, while the facilities they may use are still registered.
    endTicketScreens(m_server, m_host);
    Facilities::remove<FileSelector>();
    Facilities::remove<AppVersion>();
    // The opener outlives a single test, so it is emptied here to keep one test's setting from
    // reaching the next.
    setSupportCenterOpener({});
}

// The host window owns the page, so no test deletes it; it goes when cleanup resets the host. The
// geometry centres 540 × 740 in the 1440 × 900 window, leaving 450 at either side and 80 above and
// below.
SupportPage* TstSupportPage::showPage(bool embedded, int tab)
{
    auto* page = new SupportPage(embedded, tab, m_host.get());
    page->setGeometry(QRect(450, 80, 540, 740));
    page->show();
    return page;
}

// The suffix of the name decides the file format. Pictures are 640 × 400 by default, the
// proportion the preview test reckons with, and the result is empty when writing fails.
QString TstSupportPage::picture(const QString& name, const QColor& color)
{
    return writePicture(m_dir.filePath(name), color);
}

// Runs one pick from start to finish and returns everything staged afterwards, not just the new
// copies. If the pick changes nothing, the call waits out its 10 s and returns the old list, so
// use it for picks that should add something.
QStringList TstSupportPage::stageThrough(SupportPage* page, const QStringList& files)
{
    const QStringList before = page->stagedScreenshots();
    // One answer is queued per pick. A pick refused before the chooser is asked would leave it in
    // the queue for the next one.
    m_files->answers << files;
    page->pickScreenshots();
    // The copies are made on a worker, which a loaded machine can keep waiting: the chooser's answer
    // is taken at once, so only the staged list itself says the copies have come.
    QDeadlineTimer deadline(10000);
    while (page->stagedScreenshots() == before && !deadline.hasExpired())
        QTest::qWait(20);
    // The loop ends at the first change; the short wait lets anything still arriving from the same
    // pick join the list.
    QTest::qWait(100);
    return page->stagedScreenshots();
}

// Sets the texts from code, without key events. Tests about typing send keys to the fields
// instead.
void TstSupportPage::fill(SupportPage* page, const QString& title, const QString& description)
{
    page->titleField()->setText(title);
    page->descriptionField()->setPlainText(description);
}

void TstSupportPage::waitIdle(SupportPage* page)
{
    // On a timeout the macro records the failure and leaves this helper, not the test that called
    // it, so the caller's next lines still run.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isSubmitting(), 15000);
}

void TstSupportPage::startPrefillsTheForm()
{
    SupportPage* page = showPage();
    QCOMPARE(page->tab(), 0);
    // The number given to the session user in init.
    QCOMPARE(page->contactField()->text(), QStringLiteral("13800138000"));
    QCOMPARE(page->systemInfoText(), QStringLiteral("macOS · v1.2.0+34"));
    QCOMPARE(page->systemInfoNote()->text(), QStringLiteral("将自动附加环境信息：macOS · v1.2.0+34"));
    QVERIFY(page->systemInfoNote()->isVisible());
    QCOMPARE(page->descriptionCounter()->text(), QStringLiteral("0/500"));
    QCOMPARE(page->screenshotCounter()->text(), QStringLiteral("0/4"));
    QCOMPARE(page->descriptionField()->placeholderText(), ticketTypes()[0].hint);
    // Dimmed and disabled are separate states. An incomplete form only dims the button, so a press
    // still arrives and can answer with what is missing.
    QVERIFY(page->submitButton()->isDimmed());
    QVERIFY(page->submitButton()->isEnabled());
    QVERIFY(!page->formLoginPrompt()->isVisible());
    // The type chooser: the hint follows the type.
    page->selectType(2);
    QCOMPARE(page->typeSelector()->selected(), 2);
    QCOMPARE(page->descriptionField()->placeholderText(), ticketTypes()[2].hint);
    // The note's address is copied by a click.
    QTest::mouseClick(page->emailNote(), Qt::LeftButton);
    // The copied address is compared with the current site settings, so the test holds for any
    // configured address.
    QCOMPARE(QGuiApplication::clipboard()->text(), SiteSettings::current().helpEmail);
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("官方支持邮箱已复制")});
}

void TstSupportPage::pickerAsksForWhatIsLeft()
{
    SupportPage* page = showPage();
    const QStringList three = {picture(QStringLiteral("p1.png"), Qt::red), picture(QStringLiteral("p2.jpg"), Qt::green),
                               picture(QStringLiteral("p3.png"), Qt::blue)};
    QCOMPARE(stageThrough(page, three).size(), 3);
    // The request carries the free places, 4 less what is staged: 4 for an empty strip and,
    // further down, 1 with three staged.
    QCOMPARE(m_files->asked.last().maxCount, 4);
    QVERIFY(m_files->asked.last().multiple);
    QCOMPARE(page->screenshotCounter()->text(), QStringLiteral("3/4"));
    // With three staged, one more is asked for; a chooser that gives more has the rest dropped.
    const QStringList more = {picture(QStringLiteral("p4.png"), Qt::cyan), picture(QStringLiteral("p5.png"), Qt::magenta)};
    // Two files come back for one free place, so the first is kept and the second dropped: 3 + 1 =
    // 4.
    QCOMPARE(stageThrough(page, more).size(), 4);
    QCOMPARE(m_files->asked.last().maxCount, 1);
    // At four the add tile is gone, and a pick that still comes is refused without asking.
    QVERIFY(!page->screenshotStrip()->addTile());
    // The count before the call shows that the refusal happens without opening the chooser.
    const qsizetype askedBefore = m_files->asked.size();
    page->pickScreenshots();
    QCOMPARE(m_files->asked.size(), askedBefore);
    // The whole list is compared, so this also shows that dropping the surplus picture above gave
    // no message of its own.
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("最多只支持上传 4 张截图")});
    // The staged copies are within 1920 × 1920 and lie in the private folder, never the originals.
    for (const QString& path : page->stagedScreenshots()) {
        // Uploading from copies means that the user's own files can be moved or changed after the
        // pick. The formats are mixed above, PNG and JPG, so both go through the copying.
        QVERIFY(!three.contains(path) && !more.contains(path));
        const QImage staged(path);
        QVERIFY(!staged.isNull());
        QVERIFY(staged.width() <= 1920 && staged.height() <= 1920);
    }
    // The "×" of the second takes it off.
    QTest::mouseClick(page->screenshotStrip()->removeButton(1), Qt::LeftButton);
    QCOMPARE(page->stagedScreenshots().size(), 3);
    // With a place free again, the add tile has to come back.
    QVERIFY(page->screenshotStrip()->addTile());
}

void TstSupportPage::duplicatePickSkipped()
{
    SupportPage* page = showPage();
    const QString a = picture(QStringLiteral("dup-a.png"), Qt::darkRed);
    const QString b = picture(QStringLiteral("dup-b.png"), Qt::darkGreen);
    QCOMPARE(stageThrough(page, {a}).size(), 1);
    // The first picture is offered again with a new one, and the list grows from 1 to 2, not 3.
    // The repeat is recognised although the strip holds a copy under another path.
    const QStringList after = stageThrough(page, {a, b});
    QCOMPARE(after.size(), 2);
    QCOMPARE(after.first(), page->stagedScreenshots().first());
    // A large picture is scaled into the limits.
    const QString big = writePicture(m_dir.filePath(QStringLiteral("big.jpg")), Qt::gray, QSize(3000, 1500));
    const QStringList three = stageThrough(page, {big});
    // The longer side sets the factor: 1920 / 3000 is 0.64, and 1500 × 0.64 is 960, so the shape
    // is kept. New copies join at the end of the list, hence last().
    QCOMPARE(QImage(three.last()).size(), QSize(1920, 960));
}

void TstSupportPage::failedPickFallsBackToOne()
{
    SupportPage* page = showPage();
    // The name promises a PNG but the content is text, so the chooser can return the file and the
    // decoding has to fail.
    QFile junk(m_dir.filePath(QStringLiteral("junk.png")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    // Closing writes out the buffered bytes, so the picker reads the full content.
    junk.close();
    // Nothing readable among several: one picture is asked for instead, and that fails too.
    m_files->answers << QStringList{junk.fileName()} << QStringList{junk.fileName()};
    // Called directly instead of through stageThrough, which waits for a staged picture and would
    // sit out its 10 s here.
    page->pickScreenshots();
    QTRY_COMPARE_WITH_TIMEOUT(m_presenter->toasts(), QStringList{QStringLiteral("选择图片失败，请检查相册或文件访问权限")}, 10000);
    // One pick leads to exactly two requests, the first for several files and the second for one,
    // and to a single message after both have failed.
    QCOMPARE(m_files->asked.size(), 2);
    QVERIFY(m_files->asked[0].multiple);
    QVERIFY(!m_files->asked[1].multiple);
    QVERIFY(page->stagedScreenshots().isEmpty());
}

// Lengths count after trimming, and each failing row breaks one rule while the other field is long
// enough, so the message shows which check spoke.
void TstSupportPage::formChecks_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("toast"); // empty: the ticket is created
    QTest::newRow("title of one character") << QStringLiteral(" 卡 ") << QStringLiteral("十二个字的详细描述内容")
                                            << QStringLiteral("请输入工单标题 (至少2个字符)");
    // Eight characters as entered, but four once the spaces are gone, one short of the five
    // required.
    QTest::newRow("description of four") << QStringLiteral("闪退") << QStringLiteral("  打开就退  ").left(8)
                                         << QStringLiteral("请详细描述具体内容 (至少5个字符)");
    // Both fields sit exactly on their lower limits, two and five characters after trimming, so a
    // check that is one too strict fails here.
    QTest::newRow("two characters and five") << QStringLiteral("闪退") << QStringLiteral(" 打开就闪退 ") << QString();
}

void TstSupportPage::formChecks()
{
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QString, toast);
    SupportPage* page = showPage();
    fill(page, title, description);
    QCOMPARE(page->isFormComplete(), toast.isEmpty());
    QCOMPARE(page->submitButton()->isDimmed(), !toast.isEmpty());
    // Dimmed or not, the button takes the press.
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    // An empty toast column marks the row that has to succeed; the others stop here, after making
    // sure that no create request reached the server.
    if (!toast.isEmpty()) {
        QCOMPARE(m_presenter->toasts(), QStringList{toast});
        QCOMPARE(m_server.served.value(QStringLiteral("app/ticket/create")), 0);
        return;
    }
    // The request crosses a real socket, so the answer needs the event loop. Once the dialog
    // shows, the server has recorded the body read below.
    QTRY_VERIFY_WITH_TIMEOUT(shownDialog<SubmitSuccessDialog>(), 15000);
    const Json sent = m_server.lastBody.value(QStringLiteral("app/ticket/create"));
    // The spaces around the text are removed before sending, not just ignored by the length check.
    QCOMPARE(QString::fromStdString(sent["title"].get<std::string>()), title.trimmed());
    QCOMPARE(QString::fromStdString(sent["content"].get<std::string>()), description.trimmed());
}

void TstSupportPage::counterAndLimits()
{
    SupportPage* page = showPage();
    page->descriptionField()->setPlainText(QStringLiteral("  ab  "));
    // The counter counts the raw text, two spaces, two letters and two spaces making 6, while the
    // form check looks at the trimmed text.
    QCOMPARE(page->descriptionCounter()->text(), QStringLiteral("6/500"));
    QVERIFY(page->submitButton()->isDimmed());
    page->descriptionField()->setFocus();
    // Keys are typed after the 6 characters already there, so the limit is crossed while typing:
    // 494 are taken and the remaining 26 have no effect.
    QTest::keyClicks(page->descriptionField(), QString(520, QLatin1Char('x')));
    QCOMPARE(page->descriptionField()->toPlainText().size(), 500);
    QCOMPARE(page->descriptionCounter()->text(), QStringLiteral("500/500"));
    // Inserting 60 characters at once has to be cut to 50, as a paste would be. The character lies
    // outside Latin and still counts as one.
    page->titleField()->insert(QString(60, QChar(0x95EE)));
    QCOMPARE(page->titleField()->text().size(), 50);
    // The field starts with the phone number, which would take up part of the 50.
    page->contactField()->clear();
    QTest::keyClicks(page->contactField(), QString(60, QLatin1Char('9')));
    QCOMPARE(page->contactField()->text().size(), 50);
}

// The row names are the labels of the two buttons in the question, the first going on without the
// lost picture and the second going back.
void TstSupportPage::partialUploadFailure_data()
{
    QTest::addColumn<bool>("goOn");
    QTest::newRow("继续提交") << true;
    QTest::newRow("取消") << false;
}

void TstSupportPage::partialUploadFailure()
{
    QFETCH(bool, goOn);
    SupportPage* page = showPage();
    const QStringList staged = stageThrough(page, {picture(QStringLiteral("ok.png"), Qt::yellow),
                                                   picture(QStringLiteral("lost.png"), Qt::darkBlue)});
    QCOMPARE(staged.size(), 2);
    // The second copy is gone by the time it is sent.
    QVERIFY(QFile::remove(staged[1]));
    fill(page, QStringLiteral("图表空白"), QStringLiteral("切换周期后指标区空白"));
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    // Checked straight after the click, before the event loop runs: the button must be disabled by
    // then, or a quick second click could send the form twice.
    QVERIFY(page->isSubmitting());
    QVERIFY(!page->submitButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(shownDialog<ConfirmDialog>(), 15000);
    ConfirmDialog* ask = shownDialog<ConfirmDialog>();
    // The label holds rich text. The > and < around the sentence require it to fill the whole
    // stretch between two tags, so extra words beside it would fail.
    QVERIFY2(ask->contentLabel()->text().contains(QStringLiteral(">1 张截图上传失败，是否仍要提交工单？<")),
             qPrintable(ask->contentLabel()->text()));
    // One upload, not two: the missing file is noticed before a request is made for it.
    QCOMPARE(m_server.served.value(QStringLiteral("app/ticket/upload")), 1);
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("选择的截图文件已失效，请重新选择")});
    QTest::mouseClick(goOn ? ask->confirmButton() : ask->cancelButton(), Qt::LeftButton);
    if (goOn) {
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog<SubmitSuccessDialog>(), 15000);
        const Json sent = m_server.lastBody.value(QStringLiteral("app/ticket/create"));
        // The ticket names just the picture that arrived, by the path the server gave it, not by
        // the local file name.
        QCOMPARE(sent["images"].size(), std::size_t(1));
        QVERIFY(QString::fromStdString(sent["images"][0].get<std::string>()).startsWith(QLatin1String("uploads/")));
        QVERIFY(page->stagedScreenshots().isEmpty());
    } else {
        waitIdle(page);
        QCOMPARE(m_server.served.value(QStringLiteral("app/ticket/create")), 0);
        // Going back must lose nothing. The list still holds both paths, even the one whose file
        // is gone, and the typed title stays.
        QCOMPARE(page->stagedScreenshots(), staged);
        QCOMPARE(page->titleField()->text(), QStringLiteral("图表空白"));
        QVERIFY(page->submitButton()->isEnabled());
        QCOMPARE(page->progressText(), QString());
    }
}

void TstSupportPage::successKeepsContactAndType()
{
    SupportPage* page = showPage();
    page->selectType(1);
    // Replaces the prefilled phone number, so that a field which is kept can be told from one that
    // is filled in again after sending.
    page->contactField()->setText(QStringLiteral("wx: tavo_user"));
    stageThrough(page, {picture(QStringLiteral("s1.png"), Qt::darkCyan), picture(QStringLiteral("s2.png"), Qt::darkMagenta)});
    fill(page, QStringLiteral("导出报告"), QStringLiteral("希望回测报告可以导出为表格"));
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    // The click starts the first upload synchronously, so the text is compared without waiting;
    // letting the event loop run could already move it on.
    QCOMPARE(page->progressText(), QStringLiteral("正在上传截图 (1/2)..."));
    QTRY_VERIFY_WITH_TIMEOUT(shownDialog<SubmitSuccessDialog>(), 15000);
    // Uploaded strictly one after another, then the ticket in the body's order.
    QCOMPARE(m_server.served.value(QStringLiteral("app/ticket/upload")), 2);
    const Json sent = m_server.lastBody.value(QStringLiteral("app/ticket/create"));
    // QStringList compares element by element, so a missing, added or moved key fails the test.
    QCOMPARE(keysOf(sent), (QStringList{QStringLiteral("type"), QStringLiteral("title"), QStringLiteral("content"),
                                        QStringLiteral("contact"), QStringLiteral("images"), QStringLiteral("clientType"),
                                        QStringLiteral("appVersion"), QStringLiteral("deviceInfo")}));
    // The type goes out as a word: the chooser's index 1, counted from 0, is sent as "feature".
    QCOMPARE(sent["type"].get<std::string>(), std::string("feature"));
    QCOMPARE(sent["contact"].get<std::string>(), std::string("wx: tavo_user"));
    QCOMPARE(sent["images"].size(), std::size_t(2));
    QCOMPARE(sent["appVersion"].get<std::string>(), std::string("1.2.0+34"));
    QVERIFY(m_presenter->overlayEvents().size() >= 1);
    // Title, description and pictures are cleared for the next ticket, while contact and type stay
    // as the user chose them.
    QCOMPARE(page->titleField()->text(), QString());
    QCOMPARE(page->descriptionField()->toPlainText(), QString());
    QVERIFY(page->stagedScreenshots().isEmpty());
    QCOMPARE(page->contactField()->text(), QStringLiteral("wx: tavo_user"));
    QCOMPARE(page->selectedType(), 1);
    QVERIFY(!page->isSubmitting());

    // The dialog stays through a click beside it; "查看工单" goes to the list and loads it.
    SubmitSuccessDialog* done = shownDialog<SubmitSuccessDialog>();
    // The point lies near the corner of the window, well away from the dialog's card. The short
    // wait after it gives a wrongly started closing time to show.
    QTest::mouseClick(done->barrier(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::qWait(50);
    QVERIFY(shownDialog<SubmitSuccessDialog>());
    QTest::mouseClick(done->viewTicketsButton(), Qt::LeftButton);
    QCOMPARE(page->tab(), 1);
    // The tab switches at once but the list comes from the server, so it is waited for. The new
    // ticket must stand first among the four.
    QTRY_COMPARE_WITH_TIMEOUT(page->tickets().size(), 4, 10000);
    QCOMPARE(ticketText(page->tickets().first(), "title"), QStringLiteral("导出报告"));
}

void TstSupportPage::doneClosesTheCentreWithTrue()
{
    // The outer optional tells whether the callback ran, the inner one what it was given. A plain
    // optional<bool> could not tell "not closed yet" from "closed without a result".
    std::optional<std::optional<bool>> result;
    showSupportCenterDialog(m_host.get(), [&result](std::optional<bool> r) { result = r; });
    SupportCenterDialog* dialog = shownDialog<SupportCenterDialog>();
    QVERIFY(dialog);
    SupportPage* page = dialog->page();
    QVERIFY(page->isEmbedded());
    fill(page, QStringLiteral("登录失败"), QStringLiteral("输入正确密码仍提示错误"));
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(shownDialog<SubmitSuccessDialog>(), 15000);
    QTest::mouseClick(shownDialog<SubmitSuccessDialog>()->doneButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
    QCOMPARE(*result, std::optional<bool>(true));
    // The result can arrive while the dialog is still on its way out, so its disappearance is
    // awaited separately.
    QTRY_VERIFY_WITH_TIMEOUT(!shownDialog<SupportCenterDialog>(), 5000);
}

void TstSupportPage::closeButtonGivesNoResult()
{
    std::optional<std::optional<bool>> result;
    showSupportCenterDialog(m_host.get(), [&result](std::optional<bool> r) { result = r; });
    SupportCenterDialog* dialog = shownDialog<SupportCenterDialog>();
    QVERIFY(dialog);
    QTest::mouseClick(dialog->page()->header()->closeButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
    // Closing by the button must report an empty result, which is neither true nor false. The wait
    // above has made sure the callback ran at all.
    QCOMPARE(*result, std::optional<bool>());
}

void TstSupportPage::signedOutPromptAndTheWayBack()
{
    // Removes the token but leaves the session's user, whose phone number is needed further down.
    Session::setToken(QString());
    SupportPage* page = showPage(false, 1);
    QVERIFY(page->formLoginPrompt());
    QCOMPARE(m_server.served.value(QStringLiteral("app/ticket/my")), 0); // nothing to load signed out
    page->selectTab(0);
    QVERIFY(page->formLoginPrompt()->isVisible());
    QVERIFY(!page->submitButton()->isVisible());
    // Emptied so that the refill after signing in can be seen; the refill concerns an empty field.
    page->contactField()->clear();
    page->pickScreenshots();
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("上传截图需先登录账号")});
    QTRY_COMPARE(m_pushed.size(), 1);
    QVERIFY(qobject_cast<LoginPage*>(m_pushed.first().data()));
    // The sign-in check comes before the chooser, so no file request may have been made.
    QVERIFY(m_files->asked.isEmpty());
    // The user signs in there and comes back: the phone fills the empty contact field, the list
    // that is open loads, the form shows.
    page->selectTab(1);
    // Stands in for filling in the sign-in page: the token is set directly, and popping the page
    // is what tells the support page that the user is back.
    Session::setToken(m_server.dev->users().issueToken(m_server.demoId));
    PageNavigator::pop(m_pushed.first());
    QTRY_COMPARE_WITH_TIMEOUT(page->contactField()->text(), QStringLiteral("13800138000"), 5000);
    // Exactly one load: opening the list while signed out, which happened twice above, must not
    // have sent a request.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.served.value(QStringLiteral("app/ticket/my")), 1, 10000);
    page->selectTab(0);
    QVERIFY(!page->formLoginPrompt()->isVisible());
    QVERIFY(page->submitButton()->isVisible());

    // Inside the support centre the dialog gives way to the sign-in page.
    Session::setToken(QString());
    showSupportCenterDialog(m_host.get());
    SupportCenterDialog* dialog = shownDialog<SupportCenterDialog>();
    QVERIFY(dialog->page()->formLoginPrompt()->isVisible());
    QTest::mouseClick(dialog->page()->formLoginPrompt()->loginButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!shownDialog<SupportCenterDialog>(), 5000);
    // The first sign-in page left the list when it was popped, so the one entry is the page opened
    // from the dialog.
    QTRY_COMPARE(m_pushed.size(), 1);
}

void TstSupportPage::previewOpensFromAThumbnail()
{
    SupportPage* page = showPage();
    stageThrough(page, {picture(QStringLiteral("view.png"), Qt::darkYellow)});
    // Thumbnails are loaded in the background, so the click waits until the picture is there.
    QTRY_VERIFY_WITH_TIMEOUT(page->screenshotStrip()->thumbs().first()->isLoaded(), 10000);
    QTest::mouseClick(page->screenshotStrip()->thumbs().first(), Qt::LeftButton);
    ImagePreviewDialog* preview = shownDialog<ImagePreviewDialog>();
    QVERIFY(preview);
    QTRY_VERIFY_WITH_TIMEOUT(preview->isLoaded(), 10000);
    // The preview covers the whole window; the picture inside it is measured separately below.
    QCOMPARE(preview->geometry().size(), m_host->size());
    // Fitted inside the window with its shape kept.
    const QRectF shown = preview->imageRect();
    QVERIFY(shown.width() <= m_host->width() && shown.height() <= m_host->height());
    // picture() writes 640 × 400, a ratio of 1.6; the small margin allows for rounding of the
    // fitted size.
    QVERIFY(qAbs(shown.width() / shown.height() - 640.0 / 400.0) < 0.01);
    QCOMPARE(preview->closeButton()->geometry().top(), 40);
    // QRect::right() is left + width − 1, so one more is taken off to get the true gap of 20
    // pixels.
    QCOMPARE(m_host->width() - preview->closeButton()->geometry().right() - 1, 20);
    // Waiting for the end of the transition keeps the saved picture from showing a half-faded
    // preview.
    QTRY_COMPARE(preview->transitionProgress(), 1.0);
    preview->grab().save(screenshotPath(QStringLiteral("support_image_preview")));
    // A click beside the close button closes it too.
    QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(200, 200));
    QTRY_VERIFY_WITH_TIMEOUT(!shownDialog<ImagePreviewDialog>(), 5000);
}

void TstSupportPage::shellOpensTheCentre()
{
    bool closed = false;
    MainShellPages::instance().supportCenter(m_host.get(), [&closed] { closed = true; });
    SupportCenterDialog* dialog = shownDialog<SupportCenterDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->width(), 540);
    QCOMPARE(dialog->height(), 740); // clamp(0.88 × 900, 520, 740)
    // 0.88 × 700 is 616, which lies between the two bounds and is used as it is.
    QCOMPARE(SupportCenterDialog::maxHeightFor(700), 616);
    // The lower bound, and never taller than the window itself.
    QCOMPARE(SupportCenterDialog::maxHeightFor(580), 520);
    // 0.88 × 530 is 466.4, which the lower bound would raise to 520. The window leaves less than
    // that, so the height stops at 514, 16 short of the window.
    QCOMPARE(SupportCenterDialog::maxHeightFor(530), 514);
    QCOMPARE(SupportCenterDialog::maxHeightFor(1200), 740);
    QCOMPARE(dialog->card()->currentFill(), QColor(255, 255, 255, 242));
    // The blurred picture behind the card is made after the dialog opens, so it is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->card()->hasBackdrop(), 5000);
    QCOMPARE(dialog->page()->tab(), 0);
    QVERIFY(dialog->page()->header()->isVisible());
    // Black at 60 % behind, a 250 ms pop-in, and a click there closes it.
    QCOMPARE(dialog->options().color, QColor(0, 0, 0, 153));
    QCOMPARE(dialog->options().transitionMs, 250);
    QVERIFY(dialog->options().scaleCurve.has_value());
    QVERIFY(dialog->options().scaleCurve->valueForProgress(0.6) > 1.0); // it overshoots
    // The click on the barrier is sent once the opening has finished, so that it meets the dialog
    // in its final state.
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    QTest::mouseClick(dialog->barrier(), Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY_WITH_TIMEOUT(closed, 5000);
}

// Makes pictures for a person to look at, the filled form and the success dialog in both themes
// and the signed-out card in Traditional characters. Their content is not compared; the test fails
// if a state is not reached in time.
void TstSupportPage::screenshots()
{
    // A window behind with something to blur.
    auto* behind = new QLabel(QStringLiteral("Tavo量化 · 自选 · 市场 · 策略"), m_host.get());
    behind->setGeometry(m_host->rect());
    behind->setAlignment(Qt::AlignCenter);
    behind->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #dbeafe, stop:1 #fde68a);"
                                         " font-size: 64px; color: #1e3a8a;"));
    behind->show();
    for (const bool dark : {false, true}) {
        // Set before the dialog is built, so it opens in the theme of this round.
        setTestTheme(dark);
        showSupportCenterDialog(m_host.get());
        SupportCenterDialog* dialog = shownDialog<SupportCenterDialog>();
        QTRY_VERIFY_WITH_TIMEOUT(dialog->card()->hasBackdrop(), 5000);
        SupportPage* page = dialog->page();
        page->selectType(1);
        fill(page, QStringLiteral("回测报告导出"), QStringLiteral("希望回测结果的交易明细和收益指标可以一键导出为 Excel 表格。"));
        stageThrough(page, {picture(QStringLiteral("shot-a.png"), QColor(0x3B82F6)), picture(QStringLiteral("shot-b.png"), QColor(0xF59E0B))});
        // The emptiness check has to come first, because last() needs at least one thumbnail.
        QTRY_VERIFY_WITH_TIMEOUT(!page->screenshotStrip()->thumbs().isEmpty() && page->screenshotStrip()->thumbs().last()->isLoaded(), 10000);
        // Time for running transitions to end, so they do not show in the picture.
        QTest::qWait(400);
        saveComposed(m_host.get(), dark ? QStringLiteral("support_form_dark") : QStringLiteral("support_form_light"));
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog<SubmitSuccessDialog>(), 15000);
        QTest::qWait(600);
        saveComposed(m_host.get(), dark ? QStringLiteral("support_success_dark") : QStringLiteral("support_success_light"));
        // Removes the form and the success dialog together, so that shownDialog finds the new ones
        // in the next round.
        deleteTopLevel<BarrierDialog>();
    }
    setTestTheme(false);
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    Session::setToken(QString());
    showSupportCenterDialog(m_host.get());
    QTest::qWait(400);
    saveComposed(m_host.get(), QStringLiteral("support_signed_out_traditional"));
    // The language controller is a singleton that init leaves alone, so tests running after this
    // one would otherwise see Traditional texts.
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
}

// As the class is declared in this .cpp file, its moc output is included below it.
QTEST_MAIN(TstSupportPage)
#include "tst_support_page.moc"

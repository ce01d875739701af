// A ticket's conversation on the development server over a real socket: the load (the server's
// ticket in place of the list's, entries that are no messages left out, a failed load keeping what
// is shown, nothing asked without a usable number), the staff's and the user's bubbles, the lock on
// a closed ticket, and replies: the rules for text and screenshots with failing uploads, a failed
// reply keeping everything, at most four screenshots, the Enter key, and the list reloaded after a
// reply sent from the dialog the list opened.
#include "net/api_client.h"
#include "platform/facilities.h"
#include "recording_presenter.h"
#include "store/session.h"
#include "support/ticket_image_cache.h"
#include "support/ticket_records.h"
#include "support/ui/staged_screenshot_strip.h"
#include "support/ui/support_page.h"
#include "support/ui/ticket_card.h"
#include "support/ui/ticket_chips.h"
#include "support/ui/ticket_conversation_dialog.h"
#include "support/ui/ticket_detail_page.h"
#include "support/ui/ticket_list_view.h"
#include "test_env.h"
#include "text/language_controller.h"
#include "tickets/ticket_server_fixture.h"
#include "tickets/ticket_ui_fixture.h"
#include "tools/devserver/dev_server.h"
#include "ui_test_helpers.h"
#include "widgets/ui/dialog_header.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/overlay_host.h"

#include <QImageReader>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavo;
using namespace tavo::test;

// Every test gets a server, host widget, presenter and file selector prepared in init() and ended
// in cleanup(), while the environment and the temporary folder last for the whole run. A test
// builds a page in the host, lets the event loop run until isLoading() or isSending() goes false,
// then judges the outcome by what the page shows, by the toasts and by what the server counted in
// `served` and kept in `lastBody`.
class TstTicketConversation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void bubblesFollowTheSender();
    void serverTicketReplacesTheListCopy();
    void nothingAskedWithoutANumber_data();
    void nothingAskedWithoutANumber();
    void entriesThatAreNoMessagesSkipped();
    void failedLoadKeepsWhatIsShown();
    void loadShowsASpinnerThenTheEnd();
    void sendRules_data();
    void sendRules();
    void failedReplyKeepsEverything();
    void atMostFourScreenshots();
    void pickedScreenshotLimits();
    void enterSendsShiftEnterBreaksTheLine();
    void replyReloadsTheList();
    void screenshots();

private:
    // Returns at once, with the load still running if the ticket has a usable number. Faults meant
    // for that first load must therefore be added before the call, and checks on loaded content
    // must wait for isLoading() to go false.
    TicketDetailPage* showPage(const Json& ticket, std::function<void()> onChanged = {});
    Json ticketWith(const QString& status);
    qint64 putTicket(Json ticket);
    void stage(TicketDetailPage* page, const QStringList& files);
    QString picture(const QString& name, const QColor& color, QSize size = QSize(640, 400));
    // How often the server answered a path. A path with no entry gives 0, so a test can check that
    // something was never asked for.
    int served(const char* path) const { return m_server.served.value(QString::fromLatin1(path)); }

    std::unique_ptr<TestEnv> m_env;
    std::shared_ptr<RecordingPresenter> m_presenter;
    // Shared with Facilities, so the page asks the same object the tests script: `answers` holds
    // the files for the coming picks and `asked` records each time the chooser was opened.
    std::shared_ptr<ScriptedFileSelector> m_files;
    test::TicketServerFixture m_server;
    std::unique_ptr<QWidget> m_host;
    QTemporaryDir m_dir;
};

// The expected strings in this class are literals in simplified characters, so the script is fixed
// before the first test. screenshots() changes it for a while and has to put it back, because
// nothing sets it again between tests.
void TstTicketConversation::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_dir.isValid());
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
}

void TstTicketConversation::cleanupTestCase()
{
    m_env.reset();
}

// Qt Test runs this before each data row as well as each plain test, so the rows of sendRules()
// share no page and no scripted answers. The new selector starts with nothing asked, which
// atMostFourScreenshots() relies on when it expects exactly four.
void TstTicketConversation::init()
{
    m_files = std::make_shared<ScriptedFileSelector>();
    Facilities::set<FileSelector>(m_files);
    QVERIFY(startTicketScreens(this, m_server, m_presenter, m_host));
}

// Goes backwards through init(): the screens end first, and only then is the selector removed that
// their pages ask for files.
void TstTicketConversation::cleanup()
{
    endTicketScreens(m_server, m_host);
    Facilities::remove<FileSelector>();
}

TicketDetailPage* TstTicketConversation::showPage(const Json& ticket, std::function<void()> onChanged)
{
    auto* page = new TicketDetailPage(ticket, std::move(onChanged), m_host.get());
    page->setGeometry(QRect(430, 160, 580, 640));
    page->show();
    return page;
}

// Writes straight into the server's store, so no request is made and no count in `served` moves.
// The ticket is taken by value because the new id is written into it; a caller that wants the id
// in its own copy has to set it from the result.
qint64 TstTicketConversation::putTicket(Json ticket)
{
    dev::DevStore& store = m_server.dev->store();
    const qint64 id = store.nextId(QStringLiteral("ticket"));
    ticket["id"] = id;
    store.putDocument(m_server.demoId, QStringLiteral("ticket"), QString::number(id), ticket);
    return id;
}

// A ticket of the demo account, as the list hands it over.
Json TstTicketConversation::ticketWith(const QString& status)
{
    Json t{{"type", "bug"}, {"title", "行情页卡顿"}, {"content", "切换自选分组时界面卡顿两三秒"},
           {"status", status.toStdString()}, {"createdAt", "2026-12-01 09:30:00"}};
    // The stored document already has this id, but the local copy does not. Without it the page
    // would have no number to load or reply with. The ticket starts without messages, so the tests
    // can count bubbles from zero.
    t["id"] = putTicket(t);
    return t;
}

// The file lands in the temporary folder under the given name, so a test that needs several
// pictures at once must name them differently.
QString TstTicketConversation::picture(const QString& name, const QColor& color, QSize size)
{
    return writePicture(m_dir.filePath(name), color, size);
}

// Stages the files one by one, because each pick takes a single answer and finishes later. The
// answer has to be queued before the pick, and waiting for the count to rise by one keeps the
// pictures in the given order. On a timeout the macro leaves only this helper, so the calling test
// carries on, already marked as failed.
void TstTicketConversation::stage(TicketDetailPage* page, const QStringList& files)
{
    for (const QString& file : files) {
        const qsizetype before = page->stagedScreenshots().size();
        m_files->answers << QStringList{file};
        page->pickReplyScreenshot();
        // The copy is made on a worker.
        QTRY_COMPARE_WITH_TIMEOUT(page->stagedScreenshots().size(), before + 1, 10000);
    }
}

void TstTicketConversation::bubblesFollowTheSender()
{
    // The demo's feature request: the user's note (is_admin 0), then the staff's answer (is_admin 1).
    qint64 id = 0;
    // The server hands out the ids, so the ticket is found by its status. The id stays 0 if there
    // is none, and the check after the loop stops the test there.
    for (const dev::DevDocument& d : m_server.dev->store().documents(m_server.demoId, QStringLiteral("ticket")))
        if (d.body.value("status", std::string()) == "in_progress")
            id = d.body.value("id", qint64(0));
    QVERIFY(id > 0);
    // An answer without a code reads as -1 and so cannot pass for the 0 of a success.
    QCOMPARE(m_server.devPost(QStringLiteral("dev/ticket/staff-reply"),
                              Json{{"ticketId", id}, {"content", "标记为官方"}, {"as", "isAdmin"}})
                 .value("code", -1),
             0);
    // The same kind of reply, but with the flag as text. The list expected below ends in false for
    // it: a textual one does not make a bubble the staff's, while the flag named isAdmin in the
    // reply before does.
    QCOMPARE(m_server.devPost(QStringLiteral("dev/ticket/staff-reply"),
                              Json{{"ticketId", id}, {"content", "文字的一"}, {"as", "is_admin_text"}})
                 .value("code", -1),
             0);
    // Only the number and the status are handed over, so the title checked further down can only
    // have come from the server.
    TicketDetailPage* page = showPage(Json{{"id", id}, {"status", "in_progress"}});
    QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 5000);
    QList<bool> staff;
    for (TicketMessageBubble* b : page->bubbles())
        staff << b->isStaff();
    QCOMPARE(staff, (QList<bool>{false, true, true, false}));
    QCOMPARE(page->bubbles().at(2)->contentLabel()->text(), QStringLiteral("标记为官方"));
    // Month to minute of the message's time.
    const QString created = ticketText(page->messages().at(1), "createdAt");
    // For a time written like 2026-12-01 09:30:00, mid(5, 11) skips the year and its dash and
    // gives 12-01 09:30, without the seconds.
    QCOMPARE(page->bubbles().at(1)->timeLabel()->text(), created.mid(5, 11));
    // The server's copy of the ticket heads the conversation.
    QCOMPARE(page->headerCard()->titleLabel()->text(), QStringLiteral("回测报告能否导出为 Excel"));
    QCOMPARE(page->headerCard()->statusChip()->color(), ticketHeaderStatusColor(QStringLiteral("in_progress")));
    QVERIFY(page->composer()->isVisible());
    QVERIFY(!page->lockNotice()->isVisible());
}

void TstTicketConversation::serverTicketReplacesTheListCopy()
{
    // This copy keeps saying pending for the rest of the test, whatever happens on the server. A
    // closed page after the load therefore proves that the server's ticket was taken over.
    const Json listed = ticketWith(QStringLiteral("pending"));
    // Closed on the server after the list was loaded.
    QCOMPARE(m_server.devPost(QStringLiteral("dev/ticket/staff-reply"),
                              Json{{"ticketId", listed["id"]}, {"content", ""}, {"status", "closed"}})
                 .value("code", -1),
             0);
    TicketDetailPage* page = showPage(listed);
    QVERIFY(page->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 5000);
    QVERIFY(page->isClosed());
    QVERIFY(page->lockNotice()->isVisible());
    QVERIFY(!page->composer()->isVisible());
    // The closing reply had empty content and left no message behind, so the hint for an empty
    // conversation is there even though the ticket is closed. The pointer is checked before its
    // text is read.
    QVERIFY(page->emptyHint());
    QCOMPARE(page->emptyHint()->text(), QStringLiteral("官方客服正在处理中，您可随时在下方补充更多线索..."));
}

void TstTicketConversation::nothingAskedWithoutANumber_data()
{
    QTest::addColumn<Json>("id");
    QTest::newRow("zero") << Json(0);
    QTest::newRow("negative") << Json(-3);
    QTest::newRow("not a number") << Json("abc");
    // A null value stands for the absent field: the test then leaves "id" out of the ticket
    // instead of writing null into it.
    QTest::newRow("missing") << Json();
}

void TstTicketConversation::nothingAskedWithoutANumber()
{
    QFETCH(Json, id);
    Json ticket{{"title", "离线工单"}, {"status", "pending"}};
    if (!id.is_null())
        ticket["id"] = id;
    TicketDetailPage* page = showPage(ticket);
    QVERIFY(!page->isLoading());
    // A request that must not happen cannot be waited for, so the event loop runs for a moment.
    // One sent by mistake would have time to reach the server and be counted.
    QTest::qWait(100);
    QCOMPARE(served("app/ticket/messages"), 0);
    QCOMPARE(page->headerCard()->titleLabel()->text(), QStringLiteral("离线工单"));
    // No reply can go anywhere: nothing is uploaded or sent.
    page->replyField()->setPlainText(QStringLiteral("还在吗"));
    page->sendReply();
    // Compared without waiting, so the refusal has to come from within sendReply() itself and be
    // the only toast.
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("回复发送失败，请稍后重试")});
    QCOMPARE(served("app/ticket/reply"), 0);
}

void TstTicketConversation::entriesThatAreNoMessagesSkipped()
{
    qint64 closedId = 0;
    for (const dev::DevDocument& d : m_server.dev->store().documents(m_server.demoId, QStringLiteral("ticket")))
        if (d.body.value("status", std::string()) == "closed")
            closedId = d.body.value("id", qint64(0));
    // Added before the page exists, since building the page starts the load this fault is to hit.
    // Of the spoiled answer a single entry is still a message, the staff's, and the page has to
    // show that one instead of giving up the whole load.
    m_server.dev->addFault(dev::DevServer::Fault::WrongType, 1, 0, QStringLiteral("app/ticket/messages"));
    TicketDetailPage* page = showPage(Json{{"id", closedId}, {"status", "closed"}});
    QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 5000);
    QCOMPARE(page->messages().size(), 1);
    QCOMPARE(page->bubbles().size(), 1);
    QVERIFY(page->bubbles().first()->isStaff());
}

void TstTicketConversation::failedLoadKeepsWhatIsShown()
{
    const Json listed = ticketWith(QStringLiteral("pending"));
    m_server.devPost(QStringLiteral("dev/ticket/staff-reply"), Json{{"ticketId", listed["id"]}, {"content", "请提供截图"}});
    TicketDetailPage* page = showPage(listed);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 5000);
    QCOMPARE(page->messages().size(), 1);
    // Added only after the first load has succeeded, so there is a message on show that the
    // failing second load could wrongly clear.
    m_server.dev->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/ticket/messages"));
    page->loadConversation();
    QVERIFY(page->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 5000);
    QCOMPARE(m_presenter->toasts().size(), 1);
    QCOMPARE(page->messages().size(), 1);
    QCOMPARE(ticketStatus(page->ticket()), QStringLiteral("pending"));
    QCOMPARE(page->bubbles().size(), 1);
}

void TstTicketConversation::loadShowsASpinnerThenTheEnd()
{
    const Json listed = ticketWith(QStringLiteral("in_progress"));
    // Eight long messages make the conversation taller than its view; without that the scroll bar
    // would have no range and the check for the end would prove nothing. The number is filled in
    // before the text is repeated, so the first message says its "第 1 条" six times.
    for (int i = 0; i < 8; ++i)
        m_server.devPost(QStringLiteral("dev/ticket/staff-reply"),
                         Json{{"ticketId", listed["id"]}, {"content", QStringLiteral("第 %1 条说明，").arg(i + 1).repeated(6).toStdString()}});
    // The slow answer keeps the load open, so the state with the conversation still hidden can be
    // observed.
    m_server.dev->addFault(dev::DevServer::Fault::Slow, 1, 300, QStringLiteral("app/ticket/messages"));
    TicketDetailPage* page = showPage(listed);
    QVERIFY(page->isLoading());
    QVERIFY(!page->conversation()->isVisible());
    // Set up before the event loop runs again, so the one signal at the end of the load cannot be
    // missed.
    QSignalSpy shown(page, &TicketDetailPage::conversationShown);
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 5000);
    QScrollBar* bar = page->conversation()->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // Scrolled to the last message over 260 ms.
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), 2000);
}

void TstTicketConversation::sendRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("failing"); // the first uploads that fail
    QTest::addColumn<bool>("sent");
    // What the reply has to carry: the text without the blanks around it, or a fixed line when
    // there is no text but at least one picture got through. It is empty where no reply may be
    // sent.
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("images");
    QTest::addColumn<QString>("toast"); // the last toast
    QTest::newRow("text only") << "已重装仍然卡顿" << 0 << 0 << true << "已重装仍然卡顿" << 0 << "回复已发送";
    QTest::newRow("a picture only") << "" << 1 << 0 << true << "【发送了截图附件】" << 1 << "回复已发送";
    // With text to send, the reply goes out even though both pictures are lost, and the toast
    // counts the losses.
    QTest::newRow("text, both pictures fail") << "  补充说明  " << 2 << 2 << true << "补充说明" << 0
                                              << "2 张截图上传失败，已发送成功部分";
    QTest::newRow("one of two fails") << "" << 2 << 1 << true << "【发送了截图附件】" << 1
                                      << "1 张截图上传失败，已发送成功部分";
    // Without text and without a single uploaded picture nothing is left to send, so no reply is
    // made.
    QTest::newRow("every picture fails, no text") << "" << 2 << 2 << false << "" << 0 << "截图上传失败，请重试";
    // Three blanks count as no text, yet the field has to keep them, since a refused send changes
    // nothing that was entered.
    QTest::newRow("nothing to send") << "   " << 0 << 0 << false << "" << 0 << "请输入回复内容或添加图片";
}

// Runs one row from staging to the final state. In "one of two fails", two pictures are staged and
// the first upload fails: one upload is counted as served, one server error is toasted, and one
// reply goes out with one image and the fixed line as its content. The list's callback then runs
// once and the conversation is loaded once more.
void TstTicketConversation::sendRules()
{
    QFETCH(QString, text);
    QFETCH(int, pictures);
    QFETCH(int, failing);
    QFETCH(bool, sent);
    QFETCH(QString, content);
    QFETCH(int, images);
    QFETCH(QString, toast);
    const Json listed = ticketWith(QStringLiteral("pending"));
    int changed = 0;
    TicketDetailPage* page = showPage(listed, [&changed] { ++changed; });
    QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 5000);
    QStringList files;
    for (int i = 0; i < pictures; ++i)
        files << picture(QStringLiteral("send%1.png").arg(i), QColor::fromHsv(40 * i, 200, 220));
    stage(page, files);
    page->replyField()->setPlainText(text);
    if (failing > 0)
        m_server.dev->addFault(dev::DevServer::Fault::ErrorEnvelope, failing, 0, QStringLiteral("app/ticket/upload"), QString());
    // Read before the click, so that the reload after a sent reply shows as exactly one more.
    const int loads = served("app/ticket/messages");
    QTest::mouseClick(page->sendButton(), Qt::LeftButton);
    // Uploading already counts as sending, so the page is busy even in the row where every picture
    // fails and no reply follows. Only the row with nothing to send is refused without a busy
    // phase.
    if (pictures > 0 || sent) {
        QVERIFY(page->isSending());
        QVERIFY(!page->sendButton()->isEnabled());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!page->isSending(), 10000);
    // value() gives an empty string while there is no toast yet, where last() on an empty list
    // would not be allowed. The check can thus be repeated until the toast arrives.
    QTRY_COMPARE_WITH_TIMEOUT(m_presenter->toasts().value(m_presenter->toasts().size() - 1), toast, 5000);
    // One after another: the failing ones first (their answers are the server's failures).
    QCOMPARE(served("app/ticket/upload"), pictures - failing);
    // Each failed upload is reported with the server's own message, in addition to the closing
    // toast of the send.
    QCOMPARE(m_presenter->toasts().count(QStringLiteral("[500] 业务处理失败")), failing);
    QCOMPARE(served("app/ticket/reply"), sent ? 1 : 0);
    if (sent) {
        const Json body = m_server.lastBody.value(QStringLiteral("app/ticket/reply"));
        QCOMPARE(QString::fromStdString(body["content"].get<std::string>()), content);
        QCOMPARE(int(body["images"].size()), images);
        QCOMPARE(body["ticketId"], listed["id"]);
        // Everything entered is gone, the list hears of it and the conversation shows the reply.
        QVERIFY(page->replyField()->toPlainText().isEmpty());
        QVERIFY(page->stagedScreenshots().isEmpty());
        QCOMPARE(changed, 1);
        // Both conditions are needed: before the reload starts the page is not loading either, and
        // once the server has counted the request the page may still be waiting for the answer.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && served("app/ticket/messages") == loads + 1, 5000);
        QCOMPARE(page->bubbles().size(), 1);
        QCOMPARE(page->bubbles().first()->contentLabel()->text(), content);
        QCOMPARE(page->bubbles().first()->thumbs().size(), images);
        QVERIFY(!page->bubbles().first()->isStaff());
    } else {
        QCOMPARE(page->stagedScreenshots().size(), pictures);
        QCOMPARE(page->replyField()->toPlainText(), text);
        QCOMPARE(changed, 0);
        // The button has to work again, so the user can try once more with what was kept.
        QVERIFY(page->sendButton()->isEnabled());
    }
}

// The picture uploads without trouble and only the reply itself is refused. Text and staged files
// must survive that, and the list must not hear of a change.
void TstTicketConversation::failedReplyKeepsEverything()
{
    const Json listed = ticketWith(QStringLiteral("pending"));
    int changed = 0;
    TicketDetailPage* page = showPage(listed, [&changed] { ++changed; });
    QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 5000);
    stage(page, {picture(QStringLiteral("keep.png"), Qt::darkGreen)});
    const QStringList staged = page->stagedScreenshots();
    page->replyField()->setPlainText(QStringLiteral("请看截图"));
    m_server.dev->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/ticket/reply"),
                           QStringLiteral("回复服务维护中"));
    page->sendReply();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isSending(), 10000);
    // The order counts: first the server's message with its code, then the page's own advice to
    // try again.
    QCOMPARE(m_presenter->toasts(),
             (QStringList{QStringLiteral("[500] 回复服务维护中"), QStringLiteral("回复发送失败，请稍后重试")}));
    QCOMPARE(page->replyField()->toPlainText(), QStringLiteral("请看截图"));
    QCOMPARE(page->stagedScreenshots(), staged);
    QCOMPARE(changed, 0);
}

void TstTicketConversation::atMostFourScreenshots()
{
    TicketDetailPage* page = showPage(ticketWith(QStringLiteral("pending")));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 5000);
    QVERIFY(!page->stagedStrip()->isVisible());
    QCOMPARE(page->addImageButton()->toolTip(), QStringLiteral("添加截图附件 (最多4张)"));
    QStringList files;
    for (int i = 0; i < 4; ++i)
        files << picture(QStringLiteral("four%1.png").arg(i), QColor::fromHsv(60 * i, 180, 200));
    stage(page, files);
    QVERIFY(page->stagedStrip()->isVisible());
    QCOMPARE(page->stagedStrip()->thumbs().first()->width(), 52);
    // The button is off at four, and a click on it would do nothing. The fifth attempt below
    // therefore calls pickReplyScreenshot() directly, which has to hold the limit by itself.
    QVERIFY(!page->addImageButton()->isEnabled());
    // One picture a time, whatever was chosen.
    QCOMPARE(m_files->asked.size(), 4);
    QVERIFY(!m_files->asked.first().multiple);
    // A fifth is refused before the chooser opens.
    page->pickReplyScreenshot();
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("最多添加 4 张截图附件")});
    // Still four, so the chooser was not opened for the refused attempt.
    QCOMPARE(m_files->asked.size(), 4);
    // The red "×" takes one off again.
    QTest::mouseClick(page->stagedStrip()->removeButton(1), Qt::LeftButton);
    QCOMPARE(page->stagedScreenshots().size(), 3);
    QVERIFY(page->addImageButton()->isEnabled());
    // A file that is no picture.
    QFile junk(m_dir.filePath(QStringLiteral("notes.png")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("just text");
    junk.close();
    m_files->answers << QStringList{junk.fileName()};
    // Goes through the button this time, which also shows that it works again after one picture
    // was removed.
    QTest::mouseClick(page->addImageButton(), Qt::LeftButton);
    // The file is judged after the click has returned, hence the wait. The first of the two toasts
    // is the one about the limit.
    QTRY_COMPARE_WITH_TIMEOUT(m_presenter->toasts().size(), 2, 10000);
    QCOMPARE(m_presenter->toasts().last(), QStringLiteral("选择图片失败"));
    QCOMPARE(page->stagedScreenshots().size(), 3);
}

void TstTicketConversation::pickedScreenshotLimits()
{
    TicketDetailPage* page = showPage(ticketWith(QStringLiteral("pending")));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 5000);
    // At most 1600 wide, and no height limit.
    stage(page, {picture(QStringLiteral("wide.png"), Qt::red, QSize(2400, 600)),
                 picture(QStringLiteral("tall.png"), Qt::blue, QSize(800, 3000))});
    // The staged file is a reduced copy: 2400 x 600 is brought to a width of 1600, and the height
    // follows in proportion, 600 * 1600 / 2400 = 400. The tall picture is narrower than 1600 and
    // keeps its size.
    QCOMPARE(QImageReader(page->stagedScreenshots().at(0)).size(), QSize(1600, 400));
    QCOMPARE(QImageReader(page->stagedScreenshots().at(1)).size(), QSize(800, 3000));
}

void TstTicketConversation::enterSendsShiftEnterBreaksTheLine()
{
    TicketDetailPage* page = showPage(ticketWith(QStringLiteral("pending")));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 5000);
    TicketReplyField* field = page->replyField();
    field->setFocus();
    field->insertPlainText(QStringLiteral("第一行"));
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    field->insertPlainText(QStringLiteral("第二行"));
    QCOMPARE(field->toPlainText(), QStringLiteral("第一行\n第二行"));
    QCOMPARE(served("app/ticket/reply"), 0);
    // Enter sends; while that send runs, Enter does nothing more.
    m_server.dev->addFault(dev::DevServer::Fault::Slow, 1, 400, QStringLiteral("app/ticket/reply"));
    // The slow answer holds this send open while the second Enter and the click on the button
    // arrive. The single reply counted afterwards shows that both were ignored.
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(page->isSending());
    // Key_Enter is the key of the number pad and Key_Return the main one; the field has to treat
    // both alike.
    QTest::keyClick(field, Qt::Key_Enter);
    QTest::mouseClick(page->sendButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isSending(), 5000);
    QCOMPARE(served("app/ticket/reply"), 1);
    QCOMPARE(QString::fromStdString(m_server.lastBody.value(QStringLiteral("app/ticket/reply"))["content"].get<std::string>()),
             QStringLiteral("第一行\n第二行"));
    // The field grows with its lines, up to 100.
    const int oneLine = [&] {
        field->setPlainText(QStringLiteral("一"));
        return field->height();
    }();
    field->setPlainText(QStringLiteral("一\n二\n三"));
    // Only growth is asked for, since the height of a line depends on the font.
    QTRY_VERIFY(field->height() > oneLine);
    field->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"));
    QTRY_COMPARE(field->height(), TicketReplyField::kMaxHeight);
}

void TstTicketConversation::replyReloadsTheList()
{
    auto* support = new SupportPage(false, 1, m_host.get());
    support->setGeometry(QRect(450, 80, 540, 740));
    support->show();
    QTRY_COMPARE_WITH_TIMEOUT(support->listView()->state(), TicketListView::State::List, 5000);
    TicketCard* card = nullptr;
    // The card is chosen by its status, so the test does not depend on the order of the list.
    for (TicketCard* c : support->listView()->cards())
        if (ticketStatus(c->ticket()) == QLatin1String("pending"))
            card = c;
    QVERIFY(card);
    QTest::mouseClick(card->actionButtons().at(0), Qt::LeftButton);
    TicketConversationDialog* dialog = shownDialog<TicketConversationDialog>();
    QVERIFY(dialog);
    // Checked before the load is waited for, because the load puts the server's ticket in place of
    // the card's.
    QCOMPARE(dialog->page()->ticket(), card->ticket());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->page()->isLoading(), 5000);
    // The pending bug report's two screenshots in the header, 60 px.
    QCOMPARE(dialog->page()->headerCard()->thumbs().size(), 2);
    QCOMPARE(dialog->page()->headerCard()->thumbs().first()->width(), 60);
    // Read just before the reply, so the list's first load is not mistaken for the reload.
    const int lists = served("app/ticket/my");
    dialog->page()->replyField()->setPlainText(QStringLiteral("补充：只在周线出现"));
    QTest::mouseClick(dialog->page()->sendButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(served("app/ticket/my"), lists + 1, 10000);
    // The conversation reloads with a request of its own, separate from the list's, so it is
    // waited for separately.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->page()->bubbles().size(), 1, 5000);
    // The header's close button closes it without an answer.
    QTest::mouseClick(dialog->header()->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!shownDialog<TicketConversationDialog>());
}

// Saves pictures of the open and the closed conversation in both themes, and of the open one in
// traditional characters. Each is taken only after the load and the opening transition are over,
// as a half-faded dialog would make the pictures differ between runs.
void TstTicketConversation::screenshots()
{
    qint64 progressId = 0;
    qint64 closedId = 0;
    for (const dev::DevDocument& d : m_server.dev->store().documents(m_server.demoId, QStringLiteral("ticket"))) {
        if (d.body.value("status", std::string()) == "in_progress")
            progressId = d.body.value("id", qint64(0));
        if (d.body.value("status", std::string()) == "closed")
            closedId = d.body.value("id", qint64(0));
    }
    for (const bool dark : {false, true}) {
        setTestTheme(dark);
        TicketConversationDialog* dialog = showTicketConversationDialog(m_host.get(), Json{{"id", progressId}}, {});
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->page()->isLoading(), 5000);
        stage(dialog->page(), {picture(QStringLiteral("shot.png"), QColor(0x3B82F6))});
        dialog->page()->replyField()->setPlainText(QStringLiteral("另外能否导出每日持仓？"));
        QTRY_COMPARE(dialog->transitionProgress(), 1.0);
        // The thumbnail is loaded in the background and would otherwise be missing from the
        // picture.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->page()->stagedStrip()->thumbs().first()->isLoaded(), 10000);
        // Gives the scroll to the last message, which takes 260 ms, time to finish.
        QTest::qWait(400);
        saveComposed(m_host.get(), dark ? QStringLiteral("ticket_conversation_dark") : QStringLiteral("ticket_conversation_light"));
        // The dialog has to go before the next one is shown, or both would be in the next picture.
        deleteTopLevel<BarrierDialog>();
        dialog = showTicketConversationDialog(m_host.get(), Json{{"id", closedId}}, {});
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->page()->isLoading(), 5000);
        QTRY_COMPARE(dialog->transitionProgress(), 1.0);
        QTest::qWait(300);
        saveComposed(m_host.get(), dark ? QStringLiteral("ticket_closed_dark") : QStringLiteral("ticket_closed_light"));
        deleteTopLevel<BarrierDialog>();
    }
    // Theme and script are shared by the whole program, so both are put back to what the other
    // tests expect.
    setTestTheme(false);
    // In traditional characters.
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    TicketConversationDialog* dialog = showTicketConversationDialog(m_host.get(), Json{{"id", progressId}}, {});
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->page()->isLoading(), 5000);
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    QTest::qWait(300);
    // The hint is drawn in the field's own font.
    QCOMPARE(dialog->page()->replyField()->viewport()->font(), dialog->page()->replyField()->font());
    saveComposed(m_host.get(), QStringLiteral("ticket_conversation_traditional"));
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
}

// Supplies main() with the application object that widgets need. The class with Q_OBJECT is
// defined in a source file, so its generated moc code has to be included after it.
QTEST_MAIN(TstTicketConversation)
#include "tst_ticket_conversation.moc"

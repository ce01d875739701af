// The "我的工单记录" tab on the development server over a real socket: its four states, the type and
// status chips, the reply box, the actions each status offers, closing and deleting with their
// questions and toasts (a refused delete leaves the list as it was), a ticket without a usable
// id, pulling the list down, and the screenshots of a ticket.
#include "net/api_client.h"
#include "platform/facilities.h"
#include "recording_presenter.h"
#include "store/session.h"
#include "support/ticket_image_cache.h"
#include "support/ticket_records.h"
#include "support/ui/icon_segment_bar.h"
#include "support/ui/image_preview_dialog.h"
#include "support/ui/staged_screenshot_strip.h"
#include "support/ui/support_center.h"
#include "support/ui/support_center_dialog.h"
#include "support/ui/support_login_prompt.h"
#include "support/ui/support_page.h"
#include "support/ui/ticket_card.h"
#include "support/ui/ticket_chips.h"
#include "support/ui/ticket_conversation_dialog.h"
#include "support/ui/ticket_list_view.h"
#include "test_env.h"
#include "text/language_controller.h"
#include "theme/theme_tokens.h"
#include "tickets/ticket_server_fixture.h"
#include "tickets/ticket_ui_fixture.h"
#include "tools/devserver/dev_server.h"
#include "ui_test_helpers.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/overlay_host.h"
#include "widgets/ui/pull_refresh_area.h"

#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QtTest>

using namespace tavo;
using namespace tavo::test;

// Drives the ticket page against a running development server and checks both what the cards show
// and what the server was asked. Tests that need other data than the demo account's tickets
// rewrite the server's store first; then the page is opened, its list view is awaited in a given
// state, and the mouse does the rest. Results come from the widgets, from the toasts kept by the
// presenter and from the server's request counters. The tests count on init() for the three demo
// tickets, for counters at zero and for an empty toast list, so none depends on what an earlier
// one closed or deleted.
class TstTicketList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test gives these four names a special role: the TestCase pair runs once around the whole
    // class, while init() and cleanup() run around each test and, for a test with a table, around
    // each of its rows.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void statesInOrder();
    // A slot ending in _data fills the table for the slot of the same name without the ending; the
    // names must stay in step.
    void typeChips_data();
    void typeChips();
    void actionsFollowTheStatus_data();
    void actionsFollowTheStatus();
    void resolvedTicketCanBeClosed();
    void closedTicketIsDeleted();
    void refusedDeleteKeepsTheList();
    void unusableIdAsksNothing();
    void screenshotsOfATicket();
    void pullingDownReloads();
    void replyBoxOpensTheConversation();
    void screenshots();

private:
    SupportPage* showList();
    qint64 putTicket(Json ticket);
    void clearTickets();
    TicketCard* cardTitled(SupportPage* page, const QString& title);
    // An endpoint nobody has asked for reads as 0. Tests that expect a reload take this count
    // after the first list has arrived, so that the opening request is already in it.
    int listRequests() const { return m_server.served.value(QStringLiteral("app/ticket/my")); }

    std::unique_ptr<TestEnv> m_env;
    // Set up through startTicketScreens(). Its toasts are compared by position, so the order in
    // which they were raised matters.
    std::shared_ptr<RecordingPresenter> m_presenter;
    test::TicketServerFixture m_server;
    // Parent for the page and the dialogs, and the widget that saveComposed() is given for the
    // pictures.
    std::unique_ptr<QWidget> m_host;
};

void TstTicketList::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    // The labels are compared with simplified Chinese literals, so the script is fixed here and
    // not left to the machine's setting. It is set once for the run; a test that changes it has to
    // put it back.
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
}

void TstTicketList::cleanupTestCase()
{
    m_env.reset();
}

void TstTicketList::init()
{
    // QVERIFY only leaves the function it stands in. Here that is enough, because Qt Test skips
    // the test itself when init() has failed.
    QVERIFY(startTicketScreens(this, m_server, m_presenter, m_host, QStringLiteral("13800138000")));
}

void TstTicketList::cleanup()
{
    endTicketScreens(m_server, m_host);
}

SupportPage* TstTicketList::showList()
{
    // The 1 selects the list tab; the form is tab 0, as the end of statesInOrder() shows. The page
    // reads the session when it is built, so a test sets the token and the tickets before calling
    // this.
    auto* page = new SupportPage(false, 1, m_host.get());
    page->setGeometry(QRect(450, 80, 540, 740));
    page->show();
    return page;
}

// Stores a ticket for the demo account and returns the key it is stored under. That key is also
// the ticket's id, unless the caller brought an id of its own.
qint64 TstTicketList::putTicket(Json ticket)
{
    dev::DevStore& store = m_server.dev->store();
    const qint64 key = store.nextId(QStringLiteral("ticket"));
    // Asks whether the field is present, not whether it is usable: an id of "abc" or null stays as
    // given, which unusableIdAsksNothing() depends on.
    if (!ticket.contains("id"))
        ticket["id"] = key;
    store.putDocument(m_server.demoId, QStringLiteral("ticket"), QString::number(key), ticket);
    return key;
}

void TstTicketList::clearTickets()
{
    // Replaces the demo account's tickets with an empty set in the store only. A page that is
    // already open keeps its cards until it loads again.
    m_server.dev->store().replaceDocuments(m_server.demoId, QStringLiteral("ticket"), {});
}

// Finds the first card with exactly this title, or nullptr, which callers check before use. A
// reload rebuilds the cards, so a pointer from here must be fetched anew afterwards.
TicketCard* TstTicketList::cardTitled(SupportPage* page, const QString& title)
{
    for (TicketCard* card : page->listView()->cards())
        if (card->titleLabel()->text() == title)
            return card;
    return nullptr;
}

void TstTicketList::statesInOrder()
{
    // Signed out: the sign-in card with the list's own title.
    Session::setToken(QString());
    SupportPage* page = showList();
    TicketListView* list = page->listView();
    // Compared at once, without waiting: being signed out is settled locally, and the request
    // count of 0 below confirms that the server was not asked.
    QCOMPARE(list->state(), TicketListView::State::SignedOut);
    QVERIFY(list->loginPrompt()->isVisible());
    QVERIFY(list->loginPrompt()->findChild<QLabel*>() != nullptr);
    QCOMPARE(listRequests(), 0);
    // Each stage builds a new page, so the state seen next comes from a fresh start and not from a
    // change of the old page.
    delete page;

    // Signed in, the answer held back: the spinner; then the list under its header.
    Session::setToken(m_server.dev->users().issueToken(m_server.demoId));
    // Without the delay the answer could arrive before the Loading state is looked at, and the
    // comparison right after showList() would depend on timing.
    m_server.dev->addFault(dev::DevServer::Fault::Slow, 1, 400, QStringLiteral("app/ticket/my"));
    page = showList();
    list = page->listView();
    QCOMPARE(list->state(), TicketListView::State::Loading);
    QTRY_COMPARE_WITH_TIMEOUT(list->state(), TicketListView::State::List, 5000);
    QCOMPARE(list->cards().size(), 3); // the demo account's tickets
    QCOMPARE(list->countLabel()->text(), QStringLiteral("共 3 条工单记录"));
    QVERIFY(list->countLabel()->isVisible());
    // The server's order: newest first.
    QCOMPARE(list->cards().first()->titleLabel()->text(), QStringLiteral("K线图切换周期后指标区空白"));
    delete page;

    // No tickets: the empty state without the header, and its button leads to the form.
    clearTickets();
    page = showList();
    list = page->listView();
    QTRY_COMPARE_WITH_TIMEOUT(list->state(), TicketListView::State::Empty, 5000);
    QVERIFY(!list->countLabel()->isVisible());
    QVERIFY(list->cards().isEmpty());
    // The button is expected to switch tabs within the click itself, so the tab is compared
    // directly.
    QTest::mouseClick(list->emptyActionButton(), Qt::LeftButton);
    QCOMPARE(page->tab(), 0);
}

// Pins the fallbacks of the chips: a missing type counts as a bug report, an unknown type gets the
// general "工单", and an unknown status is shown as pending.
void TstTicketList::typeChips_data()
{
    QTest::addColumn<Json>("ticket");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("status");
    QTest::newRow("no type") << Json{{"title", "无类型"}, {"status", "pending"}} << QStringLiteral("缺陷反馈")
                             << QStringLiteral("待处理");
    QTest::newRow("unknown type") << Json{{"title", "未知类型"}, {"type", "unknown"}, {"status", "in_progress"}}
                                  << QStringLiteral("工单") << QStringLiteral("处理中");
    QTest::newRow("feature") << Json{{"title", "功能"}, {"type", "feature"}, {"status", "resolved"}}
                             << QStringLiteral("功能需求") << QStringLiteral("已解决");
    QTest::newRow("odd status") << Json{{"title", "奇怪状态"}, {"type", "other"}, {"status", "reviewing"}}
                                << QStringLiteral("其他咨询") << QStringLiteral("待处理");
}

void TstTicketList::typeChips()
{
    QFETCH(Json, ticket);
    QFETCH(QString, label);
    QFETCH(QString, status);
    clearTickets();
    putTicket(ticket);
    SupportPage* page = showList();
    QTRY_COMPARE_WITH_TIMEOUT(page->listView()->state(), TicketListView::State::List, 5000);
    // value(0) yields a null pointer for an empty list where first() would assert, so a missing
    // card ends as a plain test failure.
    TicketCard* card = page->listView()->cards().value(0);
    QVERIFY(card);
    QCOMPARE(card->typeChip()->text(), label);
    QCOMPARE(card->typeChip()->color(), ThemeTokens::current().primary);
    QCOMPARE(card->statusChip()->text(), status);
    // The expected colour is worked out from the ticket through the same tables the records test
    // pins down. This line therefore checks that the chip follows the status family, while the
    // label above is compared with a literal.
    QCOMPARE(card->statusChip()->color(), ticketStatusColor(ticketStatusInfo(ticketStatus(ticket)).family, false));
}

// The reply decides about the box and the status about the rest: "closed" offers deleting, the
// other two closing. The hint inside the box appears for the resolved ticket but not for the
// closed one.
void TstTicketList::actionsFollowTheStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("second");   // the action after "沟通记录"
    QTest::addColumn<bool>("replyBox");
    QTest::addColumn<bool>("appendHint");
    QTest::newRow("closed") << "closed" << "已处理" << "删除记录" << true << false;
    QTest::newRow("resolved") << "resolved" << "已修复" << "关闭工单" << true << true;
    QTest::newRow("pending, no reply") << "pending" << "" << "关闭工单" << false << false;
}

void TstTicketList::actionsFollowTheStatus()
{
    QFETCH(QString, status);
    QFETCH(QString, reply);
    QFETCH(QString, second);
    QFETCH(bool, replyBox);
    QFETCH(bool, appendHint);
    clearTickets();
    // The reply is always written, even when empty. The pending row thereby shows that an empty
    // reply counts as none and brings no box.
    putTicket(Json{{"title", "状态"}, {"type", "bug"}, {"status", status.toStdString()}, {"reply", reply.toStdString()}});
    SupportPage* page = showList();
    QTRY_COMPARE_WITH_TIMEOUT(page->listView()->state(), TicketListView::State::List, 5000);
    TicketCard* card = page->listView()->cards().value(0);
    QVERIFY(card);
    QCOMPARE(card->actionButtons().size(), 2);
    QCOMPARE(card->actionButtons().at(0)->text(), QStringLiteral("沟通记录"));
    QCOMPARE(card->actionButtons().at(1)->text(), second);
    QCOMPARE(card->replyBox() != nullptr, replyBox);
    // The hint lives inside the reply box, so it can only be asked for when there is one.
    if (card->replyBox()) {
        QCOMPARE(card->replyBox()->appendHint() != nullptr, appendHint);
        QCOMPARE(card->replyBox()->replyLabel()->text(), reply);
    }
}

void TstTicketList::resolvedTicketCanBeClosed()
{
    // The staff marks the demo's feature request resolved; the user closes it from the list.
    const qint64 id = [&] {
        for (const dev::DevDocument& d : m_server.dev->store().documents(m_server.demoId, QStringLiteral("ticket")))
            if (d.body.value("status", std::string()) == "in_progress")
                return d.body.value("id", qint64(0));
        return qint64(0);
    }();
    QVERIFY(id > 0);
    // Sent before the page is opened, so the first load already brings the new status and the
    // reply.
    const Json staff = m_server.devPost(QStringLiteral("dev/ticket/staff-reply"),
                                        Json{{"ticketId", id}, {"content", "已在新版本修复"}, {"status", "resolved"}});
    QCOMPARE(staff.value("code", -1), 0);
    SupportPage* page = showList();
    QTRY_COMPARE_WITH_TIMEOUT(page->listView()->state(), TicketListView::State::List, 5000);
    TicketCard* card = cardTitled(page, QStringLiteral("回测报告能否导出为 Excel"));
    QVERIFY(card);
    QCOMPARE(card->statusChip()->text(), QStringLiteral("已解决"));
    QCOMPARE(card->replyBox()->replyLabel()->text(), QStringLiteral("已在新版本修复"));
    // Taken only now that the first load is counted; the close must add exactly one request to it.
    const int before = listRequests();
    QTest::mouseClick(card->actionButtons().at(1), Qt::LeftButton);
    ConfirmDialog* ask = shownDialog<ConfirmDialog>();
    QVERIFY(ask);
    QCOMPARE(ask->confirmButton()->text(), QStringLiteral("确认关闭"));
    QVERIFY(ask->findChild<QWidget*>(QStringLiteral("confirmIcon")));
    QVERIFY(ask->contentLabel()->text().contains(QStringLiteral("管理员将不再继续跟进此问题")));
    // The click waits until the dialog has finished opening, so that it meets a button at rest.
    QTRY_COMPARE(ask->transitionProgress(), 1.0);
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    // value(0) gives an empty text while there is no toast yet, so the comparison can be repeated
    // until the first one arrives.
    QTRY_COMPARE_WITH_TIMEOUT(m_presenter->toasts().value(0), QStringLiteral("工单已成功关闭"), 5000);
    // Compares the whole body: a further field in the request would fail here just like a wrong
    // id.
    QCOMPARE(m_server.lastBody.value(QStringLiteral("app/ticket/close")), (Json{{"id", id}}));
    // Reloaded: now it can only be deleted.
    QTRY_COMPARE_WITH_TIMEOUT(listRequests(), before + 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(page->listView()->state(), TicketListView::State::List, 5000);
    // The card from before the reload may be gone, so it is looked up again before its buttons are
    // read.
    card = cardTitled(page, QStringLiteral("回测报告能否导出为 Excel"));
    QVERIFY(card);
    QCOMPARE(card->actionButtons().at(1)->text(), QStringLiteral("删除记录"));
    QVERIFY(!card->replyBox()->appendHint());
}

void TstTicketList::closedTicketIsDeleted()
{
    SupportPage* page = showList();
    QTRY_COMPARE_WITH_TIMEOUT(page->listView()->state(), TicketListView::State::List, 5000);
    TicketCard* card = cardTitled(page, QStringLiteral("希望自选列表支持按涨跌幅排序"));
    QVERIFY(card);
    // "取消" asks nothing of the server.
    QTest::mouseClick(card->actionButtons().at(1), Qt::LeftButton);
    ConfirmDialog* ask = shownDialog<ConfirmDialog>();
    QVERIFY(ask);
    QCOMPARE(ask->confirmButton()->text(), QStringLiteral("确认删除"));
    // Ends the question with the result of a refusal, without going through the button.
    ask->closeWithResult(QDialog::Rejected);
    // The old question must be gone before the next one is opened, or shownDialog() could hand
    // back the wrong one. The card itself can be reused, since nothing was reloaded.
    QTRY_VERIFY(!shownDialog<ConfirmDialog>());
    QCOMPARE(m_server.served.value(QStringLiteral("app/ticket/delete")), 0);

    QTest::mouseClick(card->actionButtons().at(1), Qt::LeftButton);
    ask = shownDialog<ConfirmDialog>();
    QVERIFY(ask);
    QTRY_COMPARE(ask->transitionProgress(), 1.0);
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_presenter->toasts().value(0), QStringLiteral("工单已彻底删除"), 5000);
    // Three demo tickets less the deleted one. The wait is needed because the list changes only
    // after the server has answered.
    QTRY_COMPARE_WITH_TIMEOUT(page->listView()->cards().size(), 2, 5000);
    QVERIFY(!cardTitled(page, QStringLiteral("希望自选列表支持按涨跌幅排序")));
}

void TstTicketList::refusedDeleteKeepsTheList()
{
    SupportPage* page = showList();
    QTRY_COMPARE_WITH_TIMEOUT(page->listView()->state(), TicketListView::State::List, 5000);
    const int before = listRequests();
    // The server answers the delete with an error envelope carrying this text. The fault is
    // limited to the delete endpoint, so the list itself still loads normally.
    m_server.dev->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/ticket/delete"),
                           QStringLiteral("删除服务维护中"));
    TicketCard* card = cardTitled(page, QStringLiteral("希望自选列表支持按涨跌幅排序"));
    QVERIFY(card);
    QTest::mouseClick(card->actionButtons().at(1), Qt::LeftButton);
    ConfirmDialog* ask = shownDialog<ConfirmDialog>();
    QVERIFY(ask);
    QTRY_COMPARE(ask->transitionProgress(), 1.0);
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    // The client's toast first, then the action's own.
    QTRY_COMPARE_WITH_TIMEOUT(m_presenter->toasts().size(), 2, 5000);
    QCOMPARE(m_presenter->toasts().at(0), QStringLiteral("[500] 删除服务维护中"));
    QCOMPARE(m_presenter->toasts().at(1), QStringLiteral("删除失败，请重试"));
    // That something does not happen cannot be waited for. The pause gives an unwanted reload time
    // to reach the server before the counts are compared.
    QTest::qWait(200);
    QCOMPARE(listRequests(), before);
    QCOMPARE(page->listView()->cards().size(), 3);
}

void TstTicketList::unusableIdAsksNothing()
{
    clearTickets();
    // One closed and one pending ticket, so that the second button is "删除记录" on one card and
    // "关闭工单" on the other, and both ways are tried with an id that is no number.
    putTicket(Json{{"id", "abc"}, {"title", "坏编号"}, {"status", "closed"}});
    putTicket(Json{{"id", nullptr}, {"title", "无编号"}, {"status", "pending"}});
    SupportPage* page = showList();
    QTRY_COMPARE_WITH_TIMEOUT(page->listView()->cards().size(), 2, 5000);
    for (TicketCard* card : page->listView()->cards()) {
        QTest::mouseClick(card->actionButtons().at(1), Qt::LeftButton);
        QVERIFY(!shownDialog<ConfirmDialog>());
    }
    QCOMPARE(m_server.served.value(QStringLiteral("app/ticket/close")), 0);
    QCOMPARE(m_server.served.value(QStringLiteral("app/ticket/delete")), 0);
}

void TstTicketList::screenshotsOfATicket()
{
    // The demo's bug report keeps its two screenshots as a JSON text of relative addresses.
    SupportPage* page = showList();
    QTRY_COMPARE_WITH_TIMEOUT(page->listView()->state(), TicketListView::State::List, 5000);
    TicketCard* card = cardTitled(page, QStringLiteral("K线图切换周期后指标区空白"));
    QVERIFY(card);
    QCOMPARE(card->thumbs().size(), 2);
    // The relative address from the ticket has to come out joined to the server's base address,
    // which itself ends in a slash.
    QVERIFY(card->thumbs().first()->source().startsWith(m_server.dev->baseUrl() + QStringLiteral("uploads/")));
    QCOMPARE(card->thumbs().first()->width(), 64);
    for (ScreenshotThumb* thumb : card->thumbs())
        QTRY_VERIFY_WITH_TIMEOUT(thumb->isLoaded(), 10000);
    QVERIFY(!card->replyBox());
    // The second picture is clicked, not the first, so the click is tried on a thumb other than
    // the one examined above.
    QTest::mouseClick(card->thumbs().at(1), Qt::LeftButton);
    ImagePreviewDialog* preview = shownDialog<ImagePreviewDialog>();
    QVERIFY(preview);
    QTRY_VERIFY_WITH_TIMEOUT(preview->isLoaded(), 10000);
    preview->dismiss();

    // An address that serves nothing shows the broken picture.
    clearTickets();
    putTicket(Json{{"title", "坏图"}, {"images", Json::array({"uploads/1-00000000000000000000000000000000.png"})}});
    page->loadTickets();
    // The view showed three cards before, so a count of 1 can only come from the new load. Waiting
    // for the List state would not tell the two apart, as the page is in it already.
    QTRY_COMPARE_WITH_TIMEOUT(page->listView()->cards().size(), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(page->listView()->cards().first()->thumbs().first()->hasFailed(), 10000);
}

void TstTicketList::pullingDownReloads()
{
    SupportPage* page = showList();
    QTRY_COMPARE_WITH_TIMEOUT(page->listView()->state(), TicketListView::State::List, 5000);
    const int before = listRequests();
    PullRefreshArea* area = page->listView()->listArea();
    TicketCard* card = page->listView()->cards().first();
    // A short pull springs back and asks nothing.
    const QPoint at(card->width() / 2, 6);
    QTest::mousePress(card, Qt::LeftButton, {}, at);
    QTest::mouseMove(card, at + QPoint(0, 40));
    QVERIFY(area->pullDistance() > 0);
    QVERIFY(area->pullDistance() < PullRefreshArea::kThreshold);
    QTest::mouseRelease(card, Qt::LeftButton, {}, at + QPoint(0, 40));
    // The distance runs back over time, hence the repeated comparison; the held pull further down
    // is checked at once instead.
    QTRY_COMPARE(area->pullDistance(), 0.0);
    QTest::qWait(50);
    QCOMPARE(listRequests(), before);
    // A long one asks for a reload once it passes the threshold.
    QWidget* viewport = area->viewport();
    const QPoint top(viewport->width() / 2, 10);
    QTest::mousePress(viewport, Qt::LeftButton, {}, top);
    // Ten moves of 20 px each, from 20 to 200, as a hand would make them. Going on after the
    // threshold must not ask again: one request is expected for the whole pull.
    for (int dy = 20; dy <= 200; dy += 20)
        QTest::mouseMove(viewport, top + QPoint(0, dy));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, top + QPoint(0, 200));
    QTRY_COMPARE_WITH_TIMEOUT(listRequests(), before + 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(page->listView()->state(), TicketListView::State::List, 5000);
    QVERIFY(!page->listView()->listArea()->isRefreshing());

    // The reload rebuilds the cards under a pull that is still held, so the release reaches some
    // other widget; the pull ends all the same.
    QPointer<TicketCard> held = page->listView()->cards().first();
    QTest::mousePress(held, Qt::LeftButton, {}, at);
    for (int dy = 20; dy <= 200 && held; dy += 20)
        QTest::mouseMove(held, at + QPoint(0, dy));
    QTRY_COMPARE_WITH_TIMEOUT(listRequests(), before + 2, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(page->listView()->state(), TicketListView::State::List, 5000);
    // No release has been sent yet, so the pull must have outlived the cards it began on.
    QVERIFY(area->pullDistance() > 0);
    // The page stands for whatever widget happens to receive the release after the pressed card is
    // gone.
    QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(area->pullDistance(), 0.0);
    QTRY_VERIFY_WITH_TIMEOUT(!area->isRefreshing(), 5000);

    // The wheel, once the list is at its top, pulls too.
    area = page->listView()->listArea();
    // A turn of three notches, 3 × 120 = 360; a positive value scrolls up. There is no pixel delta
    // and no scroll phase, as with an ordinary mouse wheel.
    QWheelEvent up(QPointF(100, 100), area->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120 * 3), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &up);
    QTRY_COMPARE_WITH_TIMEOUT(listRequests(), before + 3, 5000);
}

void TstTicketList::replyBoxOpensTheConversation()
{
    SupportPage* page = showList();
    QTRY_COMPARE_WITH_TIMEOUT(page->listView()->state(), TicketListView::State::List, 5000);
    TicketCard* card = cardTitled(page, QStringLiteral("回测报告能否导出为 Excel"));
    QVERIFY(card && card->replyBox());
    QTest::mouseClick(card->replyBox(), Qt::LeftButton);
    TicketConversationDialog* dialog = shownDialog<TicketConversationDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->width(), 580);
    QCOMPARE(dialog->height(), 720); // clamp(0.85 × 900, 520, 720)
    // 0.85 × 700 = 595 lies inside the limits and is taken as it is.
    QCOMPARE(TicketConversationDialog::maxHeightFor(700), 595);
    // 0.85 × 560 = 476 is under the lower limit, so 520 applies.
    QCOMPARE(TicketConversationDialog::maxHeightFor(560), 520);
    QCOMPARE(dialog->options().transitionMs, 250);
    QCOMPARE(dialog->options().color, QColor(0, 0, 0, 153));
    dialog->dismiss();
    // Waits for the first dialog to go, so that the one found at the end was opened by the action
    // button.
    QTRY_VERIFY(!shownDialog<TicketConversationDialog>());
    // "沟通记录" opens it as well.
    QTest::mouseClick(card->actionButtons().at(0), Qt::LeftButton);
    QVERIFY(shownDialog<TicketConversationDialog>());
}

// Composes the pictures of the list and of the delete question in both themes, then the list and
// the empty state in traditional characters. The pictures are saved, not compared; the checks only
// make sure that each screen is complete before it is taken.
void TstTicketList::screenshots()
{
    for (const bool dark : {false, true}) {
        setTestTheme(dark);
        showSupportCenterDialog(m_host.get());
        SupportCenterDialog* dialog = shownDialog<SupportCenterDialog>();
        QVERIFY(dialog);
        dialog->page()->selectTab(1);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->page()->listView()->state(), TicketListView::State::List, 5000);
        // Thumbs load after the list has appeared, so each is awaited; otherwise a picture could
        // show placeholders.
        for (TicketCard* card : dialog->page()->listView()->cards())
            for (ScreenshotThumb* thumb : card->thumbs())
                QTRY_VERIFY_WITH_TIMEOUT(thumb->isLoaded(), 10000);
        QTRY_COMPARE(dialog->transitionProgress(), 1.0);
        saveComposed(m_host.get(), dark ? QStringLiteral("ticket_list_dark") : QStringLiteral("ticket_list_light"));
        TicketCard* closed = nullptr;
        // The card is chosen by its ticket's status, not by position or title, because only a
        // closed ticket has deleting as its second action.
        for (TicketCard* card : dialog->page()->listView()->cards())
            if (isClosedTicket(card->ticket()))
                closed = card;
        QVERIFY(closed);
        QTest::mouseClick(closed->actionButtons().at(1), Qt::LeftButton);
        ConfirmDialog* ask = shownDialog<ConfirmDialog>();
        QVERIFY(ask);
        QTRY_COMPARE(ask->transitionProgress(), 1.0);
        saveComposed(m_host.get(), dark ? QStringLiteral("ticket_delete_dark") : QStringLiteral("ticket_delete_light"));
        // Clears the dialogs of this pass, so that the next shownDialog() finds the new ones,
        // built under the other theme.
        deleteTopLevel<BarrierDialog>();
    }
    setTestTheme(false);
    // In traditional characters, and the empty state.
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    showSupportCenterDialog(m_host.get());
    SupportCenterDialog* dialog = shownDialog<SupportCenterDialog>();
    dialog->page()->selectTab(1);
    QTRY_COMPARE_WITH_TIMEOUT(dialog->page()->listView()->state(), TicketListView::State::List, 5000);
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    saveComposed(m_host.get(), QStringLiteral("ticket_list_traditional"));
    clearTickets();
    dialog->page()->loadTickets();
    QTRY_COMPARE_WITH_TIMEOUT(dialog->page()->listView()->state(), TicketListView::State::Empty, 5000);
    saveComposed(m_host.get(), QStringLiteral("ticket_list_empty_traditional"));
    // Put back because initTestCase() sets the preference only once and the controller is shared
    // by the whole process.
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
}

// QTEST_MAIN creates a full QApplication, which widgets need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstTicketList)
#include "tst_ticket_list.moc"

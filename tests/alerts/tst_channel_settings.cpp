// The delivery channel settings, the real dialog on the development server: the first bot kind and
// the bot switch, the footer's count, the save (its body, the record's copy, a refusal and a
// failure), the server's channel tests with their busy marks, system push through the push
// manager with the host's permission, the WeChat Work app (the unbound switch, the binding page,
// the reset and its 1 s wait, signed out), the direct test of an own endpoint against the
// server's sink, the format dialog and the guide link.
#include "account/auth_service.h"
#include "alerts/delivery_channels.h"
#include "alerts/push_manager.h"
#include "alerts/ui/alerts_message_dialog.h"
#include "alerts/ui/channel_segment_bar.h"
#include "alerts/ui/channel_settings_pages.h"
#include "alerts/ui/notification_channel_settings.h"
#include "alerts/ui/notification_channel_settings_state.h"
#include "chart_screen_fixture.h"
#include "config/site_settings.h"
#include "config/wework_settings.h"
#include "fake_push_host.h"
#include "platform/facilities.h"
#include "platform/url_launcher.h"
#include "store/session.h"
#include "support/ui_test_helpers.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/qr_code_view.h"
#include "widgets/ui/swipe_pager.h"
#include "widgets/ui/toggle_switch.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrlQuery>
#include <QtTest>

using namespace tavo;

namespace {

// Operates the channel settings dialog with clicks and key presses on a real development server. A
// test puts a user record into the session with signIn(), shows the dialog with open(), acts on
// it, and then compares the dialog's state, the toasts, the session's record and the request
// bodies collected in m_served. The session and the server hold the channel values separately, so
// tests that need an existing binding on both sides also call storeOnServer(). Links end in this
// recording launcher and system push in a fake host, so neither leaves the test process. init()
// must install the server's addresses before a dialog opens.
class RecordingLauncher : public UrlLauncher {
public:
    // The prefix "http" also covers https. Setting works to false plays a desktop without a
    // browser.
    bool canLaunch(const QUrl& url) const override { return works && url.scheme().startsWith(QLatin1String("http")); }
    bool launch(const QUrl& url) override
    {
        if (!canLaunch(url))
            return false;
        // Reached for accepted links only, so a refused launch leaves the list as it was.
        opened.append(url);
        return true;
    }
    bool works = true;
    QList<QUrl> opened;
};

// The ten values, texts then flags in pairs, as a record and the server keep them.
struct Channels {
    QString feishu;
    bool feishuOn = false;
    QString wework;
    bool weworkOn = false;
    QString dingtalk;
    bool dingtalkOn = false;
    QString custom;
    bool customOn = false;
    // An empty id means that no WeChat Work account is bound, and the app page then shows its
    // unbound box.
    QString appUser;
    bool appOn = false;
};

// The 250 ms are there to be dropped: the direct test's message gives the time to the second, here
// 2025-12-15 09:30:05.
const QDateTime kNow(QDate(2025, 12, 15), QTime(9, 30, 5, 250));

} // namespace

// Lets a data table carry Channels as a column. The macro has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Channels)

class TstChannelSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void firstBotKind_data();
    void firstBotKind();
    void botSwitch_data();
    void botSwitch();
    void footerCountsChannels_data();
    void footerCountsChannels();
    void tabsSlideToTheirPage();
    void saveSendsTheTenValuesAndCopiesThem();
    void saveRefusedUntilTheEndpointIsTested_data();
    void saveRefusedUntilTheEndpointIsTested();
    void serverSideTest_data();
    void serverSideTest();
    void eachChannelHasItsOwnBusyMark();
    void systemPushSwitch_data();
    void systemPushSwitch();
    void weworkUnboundSwitchFlipsBack();
    void weworkBoundInTheBrowserThenSwitchedOn();
    void weworkRefreshAfterAuthorizing();
    void weworkReset_data();
    void weworkReset();
    void weworkSignedOutOpensNothing();
    void directTest_data();
    void directTest();
    void formatDialogCopiesTheSamples();
    void guideLink_data();
    void guideLink();
    void pagesFitTheirBox_data();
    void pagesFitTheirBox();

private:
    void signIn(const Channels& c);
    void storeOnServer(const Channels& c);
    NotificationChannelSettings* open();
    void clickTab(ChannelSegmentBar* bar, int index);
    AlertsMessageDialog* messageDialog(const QString& objectName) const;
    QList<Json> bodiesOf(const QString& path) const;
    // Counts what the server reported as served for exactly this path.
    int served(const QString& path) const { return int(bodiesOf(path).size()); }
    QByteArray get(const QUrl& url, int* status = nullptr);
    // Moves the manual clock on in small steps until done holds.
    bool advanceUntil(const std::function<bool()>& done);
    // Relies on baseUrl() ending in a slash, as the other paths put together in these tests do.
    QString sinkUrl(const QString& query) const { return m_fx.server->baseUrl() + QStringLiteral("dev/webhook/sink?") + query; }
    qint64 demoId() const { return m_fx.server->users().ensureDemo().id; }

    test::ChartScreenFixture m_fx;
    std::unique_ptr<test::FakePushHost> m_host;
    std::shared_ptr<RecordingLauncher> m_launcher;
    // Path and body of the requests in the order they were served. init() empties it for the next
    // test.
    QList<QPair<QString, Json>> m_served;
};

void TstChannelSettings::init()
{
    // The waits of the WeChat Work app and the time of the direct test follow a manual clock.
    const QByteArray name = QTest::currentTestFunction();
    // The clock is chosen by the test's name: weworkReset gets the manual one, serverSideTest runs
    // in real time. A new test that has to control the time must start with "wework" or be added
    // here.
    const bool manual = name.startsWith("wework") || name == "directTest";
    // Starts the server and the window, so it comes before the token and the settings, which are
    // taken from that server.
    QVERIFY(m_fx.setUp({1280, 900}, manual ? std::optional<QDateTime>(kNow) : std::nullopt));
    // Issued by the server itself for the demo user, so the dialog's requests belong to the
    // account that storeOnServer() writes to.
    Session::setToken(m_fx.server->users().issueToken(demoId()));
    WeworkSettings::install(WeworkSettings::forDevelopmentServer(m_fx.server->baseUrl()));
    SiteSettings::install(SiteSettings{m_fx.server->baseUrl()});
    // The manager is one instance for the whole process, so push switched on by an earlier test
    // would otherwise still count here.
    PushManager::instance().resetForTests();
    m_host = std::make_unique<test::FakePushHost>();
    m_launcher = std::make_shared<RecordingLauncher>();
    // The facility and the member share one launcher, so a test can change works and read opened
    // while the dialog uses it.
    Facilities::set<UrlLauncher>(m_launcher);
    m_served.clear();
    connect(m_fx.server.get(), &dev::DevServer::requestServed, this,
            [this](const QString&, const QString& path, const Json& body) { m_served.append({path, body}); });
}

void TstChannelSettings::cleanup()
{
    // The fixture goes first, while the launcher, the push host and the settings that its window
    // may use are still in place.
    m_fx.tearDown();
    Facilities::remove<UrlLauncher>();
    m_host.reset();
    PushManager::instance().resetForTests();
    WeworkSettings::reset();
    SiteSettings::reset();
}

// Fills the client's record only. The dialog takes its first values from it, and the server learns
// nothing of them until a save.
void TstChannelSettings::signIn(const Channels& c)
{
    UserInfo user;
    user.id = demoId();
    user.phone = QStringLiteral("13800000000");
    user.nickname = QStringLiteral("演示用户");
    user.hasPassword = true;
    user.feishuWebhook = c.feishu;
    user.feishuEnabled = c.feishuOn;
    user.weworkWebhook = c.wework;
    user.weworkEnabled = c.weworkOn;
    user.dingtalkWebhook = c.dingtalk;
    user.dingtalkEnabled = c.dingtalkOn;
    user.customWebhook = c.custom;
    user.customEnabled = c.customOn;
    user.weworkAppUserid = c.appUser;
    user.weworkAppEnabled = c.appOn;
    Session::setCurrentUser(user);
}

// Writes the same ten values into the server's document for the demo user, the one that
// weworkReset() reads back to see that the binding is gone.
void TstChannelSettings::storeOnServer(const Channels& c)
{
    const Json values = {{"feishuWebhook", json::ss(c.feishu)},     {"feishuEnabled", c.feishuOn},
                         {"weworkWebhook", json::ss(c.wework)},     {"weworkEnabled", c.weworkOn},
                         {"dingtalkWebhook", json::ss(c.dingtalk)}, {"dingtalkEnabled", c.dingtalkOn},
                         {"customWebhook", json::ss(c.custom)},     {"customEnabled", c.customOn},
                         {"weworkAppUserid", json::ss(c.appUser)},  {"weworkAppEnabled", c.appOn}};
    m_fx.server->store().putDocument(demoId(), QStringLiteral("channels"), QString(), values);
}

// Waits until the dialog has fully appeared, so that clicks do not land on moving controls. It
// returns null on a timeout because the QTRY macros contain a plain return, which a function with
// a result cannot use. Callers check the pointer before going on.
NotificationChannelSettings* TstChannelSettings::open()
{
    NotificationChannelSettings* d = showNotificationChannelSettings(m_fx.window.get());
    if (!QTest::qWaitFor([d] { return d->transitionProgress() >= 1; }, 5000))
        return nullptr;
    return d;
}

// A real click in the middle of the segment, so the bar's own hit test is covered as well.
void TstChannelSettings::clickTab(ChannelSegmentBar* bar, int index)
{
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->segmentRect(index).center().toPoint());
}

// Several message dialogs share one class and differ by object name. One that is already closing
// counts as gone, so waiting for null does not depend on its closing animation. The result is null
// when none fits.
AlertsMessageDialog* TstChannelSettings::messageDialog(const QString& objectName) const
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<AlertsMessageDialog*>(w); d && d->objectName() == objectName && d->isVisible() && !d->isClosing())
            return d;
    return nullptr;
}

// The path must match as a whole: "app/user/webhook" does not pick up the bodies of
// "app/user/webhook/test".
QList<Json> TstChannelSettings::bodiesOf(const QString& path) const
{
    QList<Json> out;
    for (const auto& [p, body] : m_served)
        if (p == path)
            out.append(body);
    return out;
}

// Plays the outside browser with a network manager of its own, so the request carries nothing but
// what is in the URL. After 5 s without an answer it returns an empty body and leaves status
// untouched.
QByteArray TstChannelSettings::get(const QUrl& url, int* status)
{
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000))
        return {};
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

// Moves the clock by up to 100 steps of 100 ms, 10 s in all, and gives the sockets 20 ms of real
// time after each. The condition is checked before a step, so the clock stands still once it
// holds. weworkReset() depends on that when it counts its second from there.
bool TstChannelSettings::advanceUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 100; ++i) {
        if (done())
            return true;
        m_fx.clock->advance(100);
        QTest::qWait(20);
    }
    return done();
}

// --- Group bots -----------------------------------------------------------------------------------

void TstChannelSettings::firstBotKind_data()
{
    QTest::addColumn<bool>("wework");
    QTest::addColumn<bool>("feishu");
    QTest::addColumn<bool>("dingtalk");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("Feishu and DingTalk") << false << true << true << "feishu" << "飞书群机器人";
    QTest::newRow("only DingTalk") << false << false << true << "dingtalk" << "钉钉群机器人";
    // WeChat Work gives way to another bot that is on, although its segment comes first in the
    // bar. With the first row this gives the order Feishu, DingTalk, WeChat Work.
    QTest::newRow("WeChat Work and DingTalk") << true << false << true << "dingtalk" << "钉钉群机器人";
    // With no bot on, the page falls back to WeChat Work.
    QTest::newRow("none") << false << false << false << "wework" << "企业微信群机器人";
}

void TstChannelSettings::firstBotKind()
{
    QFETCH(bool, wework);
    QFETCH(bool, feishu);
    QFETCH(bool, dingtalk);
    QFETCH(QString, kind);
    QFETCH(QString, title);
    Channels c;
    c.weworkOn = wework;
    c.feishuOn = feishu;
    c.dingtalkOn = dingtalk;
    // Two kinds get an address whether they are on or not, and WeChat Work gets none. A field
    // filled from the wrong kind therefore shows a different text.
    c.feishu = QStringLiteral("https://open.feishu.cn/open-apis/bot/v2/hook/f1");
    c.dingtalk = QStringLiteral("https://oapi.dingtalk.com/robot/send?access_token=d1");
    signIn(c);
    NotificationChannelSettings* d = open();
    QVERIFY(d);
    GroupBotPage* page = d->groupBotPage();
    QCOMPARE(d->state().botKind(), kind);
    // The state, the selected segment and the card's title each show the kind, and they have to
    // agree when the dialog opens.
    QCOMPARE(page->kindBar()->items().at(page->kindBar()->selectedIndex()).key, kind);
    QCOMPARE(page->cardTitle()->text(), title);
    QCOMPARE(page->addressField()->text(), DeliveryChannelValues::fromUser(AuthService::currentUser()).botWebhook(kind));
    QCOMPARE(page->addressField()->placeholderText(), QStringLiteral("请输入 ") + title + QStringLiteral(" Webhook 链接"));
    QVERIFY(page->tip()->text().endsWith(QStringLiteral("\n* 企微群、飞书、钉钉群机器人三选一生效。")));
    // Each kind that is on shows its dot.
    const QList<ChannelSegmentBar::Item> items = page->kindBar()->items();
    // The segments stand in the order WeChat Work, Feishu, DingTalk, and the indexes in
    // botSwitch() follow it.
    QCOMPARE(items.at(0).active, wework);
    QCOMPARE(items.at(1).active, feishu);
    QCOMPARE(items.at(2).active, dingtalk);
}

void TstChannelSettings::botSwitch_data()
{
    QTest::addColumn<QList<bool>>("before"); // WeChat Work, Feishu, DingTalk
    // The segment's index in the bar, which is also the position in the two lists.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<bool>>("after");
    QTest::newRow("DingTalk on turns WeChat Work off") << QList<bool>{true, false, false} << 2 << QList<bool>{false, false, true};
    QTest::newRow("Feishu on turns both others off") << QList<bool>{true, false, true} << 1 << QList<bool>{false, true, false};
    // Switching on clears the other kinds, switching off touches only its own. A record with three
    // bots on therefore keeps the other two.
    QTest::newRow("DingTalk off leaves the others") << QList<bool>{true, true, true} << 2 << QList<bool>{true, true, false};
}

void TstChannelSettings::botSwitch()
{
    QFETCH(QList<bool>, before);
    QFETCH(int, kind);
    QFETCH(QList<bool>, after);
    Channels c;
    c.weworkOn = before.at(0);
    c.feishuOn = before.at(1);
    c.dingtalkOn = before.at(2);
    signIn(c);
    NotificationChannelSettings* d = open();
    QVERIFY(d);
    clickTab(d->tabBar(), NotificationChannelSettingsState::GroupBotTab);
    GroupBotPage* page = d->groupBotPage();
    QTRY_VERIFY(page->isVisible());
    // The dialog opens on a kind derived from the switches. With {true, false, true} that is
    // DingTalk at index 2, so Feishu at index 1 has to be selected first.
    if (page->kindBar()->selectedIndex() != kind)
        clickTab(page->kindBar(), kind);
    QCOMPARE(page->kindBar()->selectedIndex(), kind);
    QTest::mouseClick(page->botSwitch(), Qt::LeftButton);
    const DeliveryChannelValues& v = d->state().values();
    QCOMPARE((QList<bool>{v.weworkEnabled, v.feishuEnabled, v.dingtalkEnabled}), after);
    // The switch belongs to the kind selected now, so it is compared with that kind's entry alone.
    QCOMPARE(page->botSwitch()->isChecked(), after.at(kind));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(page->kindBar()->items().at(i).active, after.at(i));
    // Nothing is sent before the save.
    QCOMPARE(served(QStringLiteral("app/user/webhook")), 0);
}

// --- Footer and tabs ------------------------------------------------------------------------------

void TstChannelSettings::footerCountsChannels_data()
{
    QTest::addColumn<bool>("push");
    QTest::addColumn<Channels>("channels");
    QTest::addColumn<QString>("footer");
    // In the order of the tabs: system push, WeChat Work app, group bots, own endpoint.
    QTest::addColumn<QList<bool>>("dots");
    Channels all;
    all.appUser = QStringLiteral("dev_1");
    // One group bot, the app and the own endpoint make three channels. System push, switched on
    // separately below, is the fourth.
    all.appOn = all.feishuOn = all.customOn = true;
    all.custom = QStringLiteral("https://hooks.example.com/webhook");
    Channels bots;
    // Three bot flags are one channel in the footer and one dot on the bot tab, since only one of
    // the bots takes effect.
    bots.weworkOn = bots.feishuOn = bots.dingtalkOn = true;
    QTest::newRow("four") << true << all << "已启用 4 个提醒通道" << QList<bool>{true, true, true, true};
    QTest::newRow("three bots count once") << false << bots << "已启用 1 个提醒通道" << QList<bool>{false, false, true, false};
    QTest::newRow("none") << false << Channels{} << "暂未开启任何提醒通道" << QList<bool>{false, false, false, false};
}

void TstChannelSettings::footerCountsChannels()
{
    QFETCH(bool, push);
    QFETCH(Channels, channels);
    QFETCH(QString, footer);
    QFETCH(QList<bool>, dots);
    signIn(channels);
    // Push is not part of the user record. It is switched on in the manager before the dialog
    // opens, so that the footer and the dot count it from the start.
    if (push) {
        m_host->token = QStringLiteral("a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90");
        // Stays empty until the callback has run, which keeps "no answer yet" apart from
        // "refused".
        std::optional<bool> enabled;
        PushManager::instance().enablePush([&](bool on) { enabled = on; });
        QTRY_VERIFY(enabled.has_value());
        QVERIFY(*enabled);
    }
    NotificationChannelSettings* d = open();
    QVERIFY(d);
    QCOMPARE(d->footerText()->text(), footer);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(d->tabBar()->items().at(i).active, dots.at(i));
    if (QTest::currentDataTag() == QByteArray("four"))
        test::saveScreenshot(d, QStringLiteral("channel_settings_all_on"));
}

void TstChannelSettings::tabsSlideToTheirPage()
{
    signIn({});
    NotificationChannelSettings* d = open();
    QVERIFY(d);
    QCOMPARE(d->tabBar()->items().size(), 4);
    QCOMPARE(d->tabBar()->items().at(3).label, QStringLiteral("推送API"));
    QCOMPARE(d->pager()->currentIndex(), 0);
    // The selected tab again does nothing.
    clickTab(d->tabBar(), 0);
    // Asked right after the click, when a slide that had been started would still be running.
    QVERIFY(!d->tabBar()->isAnimating());
    clickTab(d->tabBar(), 3);
    // The selection changes with the click, while the pager needs its animation to arrive at the
    // page.
    QCOMPARE(d->state().selectedTab(), 3);
    QVERIFY(d->tabBar()->isAnimating());
    QVERIFY(d->pager()->isAnimating());
    QTRY_VERIFY(!d->pager()->isAnimating());
    QCOMPARE(d->pager()->currentIndex(), 3);
    QVERIFY(d->customApiPage()->isVisible());
    // The close button and "取消" close without a request.
    QTest::mouseClick(d->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!test::shownDialog<NotificationChannelSettings>());
    QCOMPARE(served(QStringLiteral("app/user/webhook")), 0);
}

// --- Saving ---------------------------------------------------------------------------------------

void TstChannelSettings::saveSendsTheTenValuesAndCopiesThem()
{
    Channels c;
    // An old DingTalk address and a bound app id that the test never touches: the save has to send
    // them along unchanged.
    c.dingtalk = QStringLiteral("https://oapi.dingtalk.com/robot/send?access_token=old");
    c.appUser = QStringLiteral("dev_7");
    c.custom = QStringLiteral("http://127.0.0.1:9/webhook");
    signIn(c);
    // A copy, so the whole record can be compared after the failed save and again after the good
    // one.
    const UserInfo before = *AuthService::currentUser();
    NotificationChannelSettings* d = open();
    QVERIFY(d);
    d->selectTab(NotificationChannelSettingsState::GroupBotTab);
    GroupBotPage* bots = d->groupBotPage();
    clickTab(bots->kindBar(), 1);
    bots->addressField()->setFocus();
    // The blanks around the address are typed on purpose, since the body and the record must hold
    // it trimmed.
    QTest::keyClicks(bots->addressField(), QStringLiteral("  https://open.feishu.cn/open-apis/bot/v2/hook/abc  "));
    QTest::mouseClick(bots->botSwitch(), Qt::LeftButton);
    d->selectTab(NotificationChannelSettingsState::CustomApiTab);
    QTest::mouseClick(d->customApiPage()->customSwitch(), Qt::LeftButton);
    // A stored address counts as tested, so the switch alone does not hold the save.

    // A failing save keeps the dialog and the record.
    m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/user/webhook$"));
    // The fault is used up by this first save, so the same button works on the second click.
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(m_fx.presenter->toasts().contains(QStringLiteral("[500] 服务暂时不可用")));
    QVERIFY(test::shownDialog<NotificationChannelSettings>());
    // The record changes only after the server has accepted the values.
    QCOMPARE(*AuthService::currentUser(), before);

    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!test::shownDialog<NotificationChannelSettings>());
    QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("配置已保存"));
    const QList<Json> bodies = bodiesOf(QStringLiteral("app/user/webhook"));
    // Two clicks but one body: the request answered by the fault is not among the served ones.
    QCOMPARE(bodies.size(), 1);
    const Json expected = {{"feishuWebhook", "https://open.feishu.cn/open-apis/bot/v2/hook/abc"},
                           {"feishuEnabled", true},
                           {"weworkWebhook", ""},
                           {"weworkEnabled", false},
                           {"dingtalkWebhook", "https://oapi.dingtalk.com/robot/send?access_token=old"},
                           {"dingtalkEnabled", false},
                           {"customWebhook", "http://127.0.0.1:9/webhook"},
                           {"customEnabled", true},
                           {"weworkAppUserid", "dev_7"},
                           {"weworkAppEnabled", false}};
    // In this order and nothing else (system push is not part of it).
    QCOMPARE(json::dump(bodies.first()), json::dump(expected));

    // The record has exactly the ten saved values; the rest is as it was.
    UserInfo want = before;
    // Three fields differ from the old record. The other seven were sent as well, with the values
    // they already had.
    want.feishuWebhook = QStringLiteral("https://open.feishu.cn/open-apis/bot/v2/hook/abc");
    want.feishuEnabled = true;
    want.customEnabled = true;
    QCOMPARE(*AuthService::currentUser(), want);
    // And the server answers them from then on.
    bool fetched = false;
    // Reads the record from the server again, which shows that the values were stored there and
    // not just copied on the client.
    AuthService::fetchUserInfo([&] { fetched = true; });
    QTRY_VERIFY(fetched);
    QCOMPARE(AuthService::currentUser()->feishuWebhook, want.feishuWebhook);
    QVERIFY(AuthService::currentUser()->customEnabled);
}

void TstChannelSettings::saveRefusedUntilTheEndpointIsTested_data()
{
    // Text to append to the stored address; an empty string stands for clearing the field.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("refused");
    QTest::newRow("one character more") << "x" << true;
    QTest::newRow("address cleared") << "" << false;
}

void TstChannelSettings::saveRefusedUntilTheEndpointIsTested()
{
    QFETCH(QString, edit);
    QFETCH(bool, refused);
    Channels c;
    c.custom = QStringLiteral("https://hooks.example.com/webhook");
    c.customOn = true;
    signIn(c);
    NotificationChannelSettings* d = open();
    QVERIFY(d);
    d->selectTab(NotificationChannelSettingsState::CustomApiTab);
    CustomApiPage* page = d->customApiPage();
    QTRY_VERIFY(page->isVisible());
    // A stored address opens as tested.
    QVERIFY(d->state().customVerified());
    // The status line and the icon both follow the tested mark, and each edit below has to take
    // the icon away.
    QVERIFY(page->verifiedIcon()->isVisible());
    QCOMPARE(page->statusLine()->text(), QStringLiteral("✓ 接口连通正常，预警消息将实时 POST 推送至该地址"));
    page->addressField()->setFocus();
    // Without an address there is nothing left to test, so the status line disappears and the save
    // goes through, although the channel was on in the record.
    if (edit.isEmpty()) {
        page->addressField()->selectAll();
        QTest::keyClick(page->addressField(), Qt::Key_Backspace);
        QVERIFY(!page->statusLine()->isVisible());
    } else {
        // Puts the cursor at the end without selecting, so the typed character is added and does
        // not replace the address.
        page->addressField()->end(false);
        QTest::keyClicks(page->addressField(), edit);
        QCOMPARE(page->statusLine()->text(), QStringLiteral("* 接口已更改，请点击右侧【测试】验证连通性"));
    }
    QVERIFY(!page->verifiedIcon()->isVisible());
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    if (refused) {
        QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("请先点击测试按钮验证 Webhook 接口连通性"));
        // Leaves time for a request that should not have been sent to reach the server.
        QTest::qWait(200);
        QCOMPARE(served(QStringLiteral("app/user/webhook")), 0);
        QVERIFY(test::shownDialog<NotificationChannelSettings>());
    } else {
        QTRY_VERIFY(!test::shownDialog<NotificationChannelSettings>());
        QCOMPARE(served(QStringLiteral("app/user/webhook")), 1);
    }
}

// --- The server's channel tests -------------------------------------------------------------------

void TstChannelSettings::serverSideTest_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("toast");
    // Number of requests that should reach the server's test call.
    QTest::addColumn<int>("sent");
    // Blanks alone are trimmed to nothing and refused in the dialog, without a request.
    QTest::newRow("empty") << "   " << "请输入 Webhook 链接" << 0;
    QTest::newRow("https") << " https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=k1 " << "测试消息已发出" << 1;
    // The scheme is judged by the server: the request goes out, and the refusal comes back with
    // its code in front.
    QTest::newRow("plain http") << "http://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=k1"
                                << "[400] Webhook 链接无效，请填写以 https:// 开头的完整地址" << 1;
}

void TstChannelSettings::serverSideTest()
{
    QFETCH(QString, address);
    QFETCH(QString, toast);
    QFETCH(int, sent);
    signIn({});
    NotificationChannelSettings* d = open();
    QVERIFY(d);
    d->selectTab(NotificationChannelSettingsState::GroupBotTab);
    GroupBotPage* page = d->groupBotPage();
    QTRY_VERIFY(page->isVisible());
    page->addressField()->setText(address);
    QTest::mouseClick(page->testButton(), Qt::LeftButton);
    // The macro reads the list before any toast has come. value(-1) then gives an empty string,
    // where last() must not be called on an empty list.
    QTRY_COMPARE(m_fx.presenter->toasts().value(m_fx.presenter->toasts().size() - 1), toast);
    const QList<Json> bodies = bodiesOf(QStringLiteral("app/user/webhook/test"));
    QCOMPARE(bodies.size(), sent);
    // The type is "wework" because an empty record opens on that kind, and the address is sent
    // without its blanks.
    if (sent)
        QCOMPARE(json::dump(bodies.first()), json::dump(Json{{"type", "wework"}, {"webhook", json::ss(address.trimmed())}}));
    QTRY_VERIFY(!page->testButton()->isBusy());
}

void TstChannelSettings::eachChannelHasItsOwnBusyMark()
{
    Channels c;
    // The id has the form the server gives when it binds this account, and both sides start with
    // it.
    c.appUser = QStringLiteral("dev_%1").arg(demoId());
    storeOnServer(c);
    signIn(c);
    NotificationChannelSettings* d = open();
    QVERIFY(d);
    // Delays one channel test by 1.5 s, so the app's test is still running while the other channel
    // starts and finishes its own.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 1500, QStringLiteral("app/user/webhook/test"));
    d->selectTab(NotificationChannelSettingsState::WeworkAppTab);
    WeworkAppPage* app = d->weworkAppPage();
    QTRY_VERIFY(app->isVisible());
    QVERIFY(app->boundBox()->isVisible());
    QCOMPARE(app->boundIdLabel()->text(), c.appUser);
    QTest::mouseClick(app->testButton(), Qt::LeftButton);
    // Checked right after the click: the button has to show busy and lock itself before the answer
    // is there.
    QVERIFY(app->testButton()->isBusy());
    QVERIFY(!app->testButton()->isEnabled());
    QTRY_VERIFY(!d->pager()->isAnimating());
    test::saveScreenshot(d, QStringLiteral("channel_settings_wework_busy"));
    // The other channel tests meanwhile, and finishes first.
    d->selectTab(NotificationChannelSettingsState::CustomApiTab);
    CustomApiPage* custom = d->customApiPage();
    QTRY_VERIFY(custom->isVisible());
    QVERIFY(!custom->testButton()->isBusy());
    // The own endpoint is called directly at the sink, not through the server's test call, so the
    // delay above does not apply to it.
    QTest::keyClicks(custom->addressField(), sinkUrl(QStringLiteral("body=none")));
    QTest::mouseClick(custom->testButton(), Qt::LeftButton);
    QVERIFY(custom->testButton()->isBusy());
    QTRY_VERIFY(!custom->testButton()->isBusy());
    // The end of one test must not clear the mark of the other. This has to be asked while the 1.5
    // s are still running.
    QVERIFY(app->testButton()->isBusy());
    QTRY_VERIFY(messageDialog(QStringLiteral("WebhookTestResult")));
    QTRY_VERIFY_WITH_TIMEOUT(!app->testButton()->isBusy(), 8000);
    QVERIFY(m_fx.presenter->toasts().contains(QStringLiteral("测试消息已发出")));
    // For the app the "webhook" field carries the bound user id and not an address.
    QCOMPARE(json::dump(bodiesOf(QStringLiteral("app/user/webhook/test")).first()),
             json::dump(Json{{"type", "wework_app"}, {"webhook", json::ss(c.appUser)}}));
}

// --- System push ----------------------------------------------------------------------------------

void TstChannelSettings::systemPushSwitch_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("permission");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QStringList>("toasts");
    // How often the dialog itself opens the system's notification settings, before the test clicks
    // the button for it.
    QTest::addColumn<int>("settingsOpened");
    QTest::newRow("granted") << true << true << true << QStringList{"正在请求系统通知权限...", "系统原生推送已成功开启！"} << 0;
    // After a refusal the dialog opens the system's settings by itself, where the permission can
    // still be given.
    QTest::newRow("refused") << true << false << false
                             << QStringList{"正在请求系统通知权限...", "未能获取系统通知权限，请前往系统设置中开启"} << 1;
    // The permission would be granted here, so the missing toasts show that the system is not
    // asked without the user's consent.
    QTest::newRow("not confirmed") << false << true << false << QStringList{} << 0;
}

void TstChannelSettings::systemPushSwitch()
{
    QFETCH(bool, confirm);
    QFETCH(bool, permission);
    QFETCH(bool, on);
    QFETCH(QStringList, toasts);
    QFETCH(int, settingsOpened);
    // No push service hands this desktop a token.
    m_host->permission = permission;
    signIn({});
    NotificationChannelSettings* d = open();
    QVERIFY(d);
    SystemPushPage* page = d->systemPushPage();
    QVERIFY(!page->connectedRow()->isVisible());
    QTest::mouseClick(page->pushSwitch(), Qt::LeftButton);
    // The switch waits for the question and the system.
    QVERIFY(!page->pushSwitch()->isChecked());
    ConfirmDialog* ask = nullptr;
    // The assignment runs again on each try of the macro, so ask holds the dialog as soon as it is
    // shown.
    QTRY_VERIFY((ask = test::shownDialog<ConfirmDialog>()));
    QTRY_VERIFY(ask->transitionProgress() >= 1);
    QVERIFY(ask->contentLabel()->text().contains(QStringLiteral("点击【同意并开启】后将调起系统授权")));
    QCOMPARE(ask->confirmButton()->text(), QStringLiteral("同意并开启"));
    QTest::mouseClick(confirm ? ask->confirmButton() : ask->cancelButton(), Qt::LeftButton);
    if (toasts.isEmpty()) {
        QTRY_VERIFY(!test::shownDialog<ConfirmDialog>());
        // Nothing is expected to happen, so the test gives a late toast some time to appear before
        // it looks at the list.
        QTest::qWait(200);
        QVERIFY(m_fx.presenter->toasts().isEmpty());
    } else {
        // The whole list is compared, which fixes the order and rules out further toasts.
        QTRY_COMPARE(m_fx.presenter->toasts(), toasts);
    }
    // The outcome is kept by the manager and shown by the switch, the state, the connected row and
    // the footer, and they have to agree.
    QCOMPARE(page->pushSwitch()->isChecked(), on);
    QCOMPARE(d->state().systemPushOn(), on);
    QCOMPARE(PushManager::instance().pushEnabled(), on);
    QCOMPARE(page->connectedRow()->isVisible(), on);
    QCOMPARE(m_host->count(QStringLiteral("openNotificationSettings")), settingsOpened);
    QCOMPARE(d->footerText()->text(), on ? QStringLiteral("已启用 1 个提醒通道") : QStringLiteral("暂未开启任何提醒通道"));
    if (on) {
        // The test push with no push service on this desktop: the manager's warning.
        QTest::mouseClick(page->testButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx.presenter->toasts().last().startsWith(QStringLiteral("通知服务尚未就绪")), 8000);
        QVERIFY(!page->testButton()->isBusy());
        QTest::mouseClick(page->settingsButton(), Qt::LeftButton);
        // The granted row opened no settings before, so this one call comes from the button.
        QTRY_COMPARE(m_host->count(QStringLiteral("openNotificationSettings")), 1);
    }
}

// --- The WeChat Work app --------------------------------------------------------------------------

void TstChannelSettings::weworkUnboundSwitchFlipsBack()
{
    signIn({});
    NotificationChannelSettings* d = open();
    QVERIFY(d);
    d->selectTab(NotificationChannelSettingsState::WeworkAppTab);
    WeworkAppPage* page = d->weworkAppPage();
    QTRY_VERIFY(page->isVisible());
    QVERIFY(page->unboundBox()->isVisible());
    QTRY_VERIFY(!d->pager()->isAnimating());
    test::saveScreenshot(d, QStringLiteral("channel_settings_wework_unbound"));
    QTest::mouseClick(page->appSwitch(), Qt::LeftButton);
    // The switch shows on at once while the binding is looked up. The answer without a binding
    // then takes it back.
    QVERIFY(page->appSwitch()->isChecked());
    QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("正在同步绑定状态..."));
    QTRY_COMPARE(m_fx.presenter->toasts().last(), QStringLiteral("未检测到绑定记录，请先完成授权绑定"));
    QVERIFY(!page->appSwitch()->isChecked());
    QVERIFY(!d->state().values().weworkAppEnabled);
    QVERIFY(page->unboundBox()->isVisible());
    // The attempt must not store anything, since the app stayed off.
    QCOMPARE(served(QStringLiteral("app/user/webhook")), 0);

    // The join dialog shows the space's invitation as a QR code.
    QTest::mouseClick(page->joinRow(), Qt::LeftButton);
    AlertsMessageDialog* join = nullptr;
    QTRY_VERIFY((join = messageDialog(QStringLiteral("WeworkJoin"))));
    auto* qr = join->findChild<QrCodeView*>();
    QVERIFY(qr);
    QCOMPARE(qr->text(), m_fx.server->baseUrl() + QStringLiteral("wework-join"));
    // 21 modules a side is the smallest QR code there is, so a lower count would mean that no code
    // was made.
    QVERIFY(qr->moduleCount() >= 21);
    QTRY_VERIFY(join->transitionProgress() >= 1);
    test::saveScreenshot(join, QStringLiteral("channel_settings_wework_join"));
    QTest::mouseClick(join->button(0), Qt::LeftButton);
    QTRY_VERIFY(!messageDialog(QStringLiteral("WeworkJoin")));
}

void TstChannelSettings::weworkBoundInTheBrowserThenSwitchedOn()
{
    signIn({});
    NotificationChannelSettings* d = open();
    QVERIFY(d);
    d->selectTab(NotificationChannelSettingsState::WeworkAppTab);
    WeworkAppPage* page = d->weworkAppPage();
    QTRY_VERIFY(page->isVisible());
    QTest::mouseClick(page->authorizeButton(), Qt::LeftButton);
    QCOMPARE(m_launcher->opened.size(), 1);
    const QUrl url = m_launcher->opened.first();
    // The address is compared without its query, because the token in it is checked separately in
    // decoded form.
    QCOMPARE(url.toString(QUrl::RemoveQuery), m_fx.server->baseUrl() + QStringLiteral("app/wework/authorize"));
    // The outside browser does not share the client's session, so the token in the URL tells the
    // server which account to bind.
    QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), Session::token());
    AlertsMessageDialog* opened = nullptr;
    QTRY_VERIFY((opened = messageDialog(QStringLiteral("WeworkAuthorizeOpened"))));
    QCOMPARE(opened->titleLabel()->text(), QStringLiteral("已在外部浏览器打开授权页"));
    // The browser's visit binds the account.
    int status = 0;
    // get() stands in for the browser. The visit changes the binding on the server, and the
    // client's record does not know of it yet.
    QVERIFY(get(url, &status).contains("企业微信授权成功"));
    QCOMPARE(status, 200);
    // A click beside it does not close it; here the user goes on without the refresh button.
    QTest::mouseClick(opened->barrier(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(messageDialog(QStringLiteral("WeworkAuthorizeOpened")));
    opened->closeNow();
    // The switch looks the binding up itself. It finds the new one, takes over the id, switches
    // the channel on and saves.
    QTest::mouseClick(page->appSwitch(), Qt::LeftButton);
    QTRY_COMPARE(m_fx.presenter->toasts().last(), QStringLiteral("同步成功，已为您自动开启通知通道！"));
    const QString bound = QStringLiteral("dev_%1").arg(demoId());
    QVERIFY(page->boundBox()->isVisible());
    QCOMPARE(page->boundIdLabel()->text(), bound);
    QVERIFY(page->appSwitch()->isChecked());
    // Saved at once, quietly: no loading text, the dialog stays.
    const QList<Json> saves = bodiesOf(QStringLiteral("app/user/webhook"));
    QCOMPARE(saves.size(), 1);
    QCOMPARE(json::qs(saves.first().value("weworkAppUserid", "")), bound);
    QVERIFY(saves.first().value("weworkAppEnabled", false));
    // A save from the footer may cover the dialog with a loading text; this one must not have
    // raised an overlay event.
    QVERIFY(m_fx.presenter->overlayEvents().isEmpty());
    QVERIFY(test::shownDialog<NotificationChannelSettings>());
    QCOMPARE(AuthService::currentUser()->weworkAppUserid, bound);
    QVERIFY(AuthService::currentUser()->weworkAppEnabled);
    test::saveScreenshot(d, QStringLiteral("channel_settings_wework_bound"));

    // Switched off while bound: saved at once too.
    QTest::mouseClick(page->appSwitch(), Qt::LeftButton);
    // The second save in total, after the one that switched the channel on.
    QTRY_COMPARE(served(QStringLiteral("app/user/webhook")), 2);
    // The record follows when the answer is back at the client, which is later than the moment the
    // server counts the request.
    QTRY_VERIFY(!AuthService::currentUser()->weworkAppEnabled);
}

void TstChannelSettings::weworkRefreshAfterAuthorizing()
{
    signIn({});
    NotificationChannelSettings* d = open();
    QVERIFY(d);
    d->selectTab(NotificationChannelSettingsState::WeworkAppTab);
    WeworkAppPage* page = d->weworkAppPage();
    QTRY_VERIFY(page->isVisible());
    QTest::mouseClick(page->authorizeButton(), Qt::LeftButton);
    AlertsMessageDialog* opened = nullptr;
    QTRY_VERIFY((opened = messageDialog(QStringLiteral("WeworkAuthorizeOpened"))));
    QTRY_VERIFY(opened->transitionProgress() >= 1);
    test::saveScreenshot(opened, QStringLiteral("channel_settings_authorize_opened"));
    QVERIFY(get(m_launcher->opened.first()).contains("企业微信授权成功"));
    QTest::mouseClick(opened->button(0), Qt::LeftButton);
    // Both halves are needed: the request was served, and its answer has arrived in the session's
    // record. The clock has not moved yet.
    QTRY_VERIFY(served(QStringLiteral("app/user/info")) == 1 && AuthService::currentUser()->weworkAppUserid.startsWith(QStringLiteral("dev_")));
    // The record is read again only after a second.
    m_fx.clock->advance(999);
    // The record already holds the binding here, but the page shows the old state until 1000 ms
    // have passed.
    QVERIFY(page->unboundBox()->isVisible());
    m_fx.clock->advance(1);
    QVERIFY(page->boundBox()->isVisible());
    QCOMPARE(page->boundIdLabel()->text(), QStringLiteral("dev_%1").arg(demoId()));
    // The record's switch is still off.
    QVERIFY(!page->appSwitch()->isChecked());
}

void TstChannelSettings::weworkReset_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("closeMeanwhile");
    QTest::newRow("reopens the page") << false << false;
    QTest::newRow("closed meanwhile") << false << true;
    QTest::newRow("refused") << true << false;
}

void TstChannelSettings::weworkReset()
{
    QFETCH(bool, refused);
    QFETCH(bool, closeMeanwhile);
    Channels c;
    c.appUser = QStringLiteral("dev_%1").arg(demoId());
    // The binding starts out switched on at the server and in the session, so the reset has to
    // clear the id and the flag.
    c.appOn = true;
    storeOnServer(c);
    signIn(c);
    if (refused)
        m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/user/wework/reset"));
    NotificationChannelSettings* d = open();
    QVERIFY(d);
    d->selectTab(NotificationChannelSettingsState::WeworkAppTab);
    WeworkAppPage* page = d->weworkAppPage();
    QTRY_VERIFY(page->isVisible());
    QTest::mouseClick(page->resetButton(), Qt::LeftButton);
    AlertsMessageDialog* ask = nullptr;
    QTRY_VERIFY((ask = messageDialog(QStringLiteral("WeworkResetConfirm"))));
    QCOMPARE(ask->titleLabel()->text(), QStringLiteral("重置授权确认"));
    QCOMPARE(ask->button(1)->text(), QStringLiteral("确定解绑"));
    QTRY_VERIFY(ask->transitionProgress() >= 1);
    QTest::mouseClick(ask->button(1), Qt::LeftButton);
    // The call's loading overlay goes after its half second on the clock.
    QVERIFY(advanceUntil([&] { return m_fx.presenter->toasts().size() >= (refused ? 2 : 1); }));
    if (refused) {
        // Two messages for one failure: the first comes with the error code, the second names the
        // action that failed. That is why the wait above asks for two toasts in this row.
        QCOMPARE(m_fx.presenter->toasts(), (QStringList{"[500] 服务暂时不可用", "解绑失败: 服务暂时不可用"}));
        QVERIFY(page->boundBox()->isVisible());
        QCOMPARE(AuthService::currentUser()->weworkAppUserid, c.appUser);
        // A refused reset leaves the binding alone, so there is no new authorization to wait for.
        return;
    }
    QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("原绑定已成功解除！正在为您开启新授权...")});
    QVERIFY(page->unboundBox()->isVisible());
    QVERIFY(!page->appSwitch()->isChecked());
    // The client's record is cleared along with the page, without reading it from the server
    // again.
    QVERIFY(AuthService::currentUser()->weworkAppUserid.isEmpty());
    QVERIFY(!AuthService::currentUser()->weworkAppEnabled);
    // The default "?" would show up if the key were gone, so this asks for a value that is present
    // and empty.
    QCOMPARE(json::qs(m_fx.server->store().document(demoId(), QStringLiteral("channels"), QString())->value("weworkAppUserid", "?")),
             QString());
    // Closing the dialog within the second has to cancel the opening of the page.
    if (closeMeanwhile) {
        d->dismiss();
        QTRY_VERIFY(!test::shownDialog<NotificationChannelSettings>());
    }
    m_fx.clock->advance(999);
    QVERIFY(m_launcher->opened.isEmpty());
    m_fx.clock->advance(1);
    // The page is opened from within advance(), at 1000 ms exactly, or not at all if the dialog
    // was closed.
    QCOMPARE(m_launcher->opened.size(), closeMeanwhile ? 0 : 1);
}

void TstChannelSettings::weworkSignedOutOpensNothing()
{
    signIn({});
    NotificationChannelSettings* d = open();
    QVERIFY(d);
    // The token goes after the dialog has opened, as when a session ends while the settings are on
    // the screen.
    Session::setToken(QString());
    d->selectTab(NotificationChannelSettingsState::WeworkAppTab);
    QTRY_VERIFY(d->weworkAppPage()->isVisible());
    QTest::mouseClick(d->weworkAppPage()->authorizeButton(), Qt::LeftButton);
    QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("登录已失效，请重新登录后再试")});
    QVERIFY(m_launcher->opened.isEmpty());
    // The note about the opened browser must not appear when no page was opened.
    QVERIFY(!messageDialog(QStringLiteral("WeworkAuthorizeOpened")));
}

// --- The direct test ------------------------------------------------------------------------------

void TstChannelSettings::directTest_data()
{
    QTest::addColumn<QString>("address"); // "sink:" + the sink's query
    QTest::addColumn<int>("status");      // 0: not delivered
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("toast");
    // False where the address is turned down before a request is sent.
    QTest::addColumn<bool>("reachesSink");
    QTest::newRow("200 JSON") << "sink:status=200&body=json" << 200
                              << "{\n  \"code\": 200,\n  \"status\": \"success\",\n  \"received\": \"放量突破提醒: 贵州茅台(600519)\"\n}"
                              << "测试消息已成功送达" << true;
    QTest::newRow("200 text") << "sink:body=text" << 200 << "ok" << "测试消息已成功送达" << true;
    QTest::newRow("204 without body") << "sink:status=204&body=none" << 204 << "" << "测试消息已成功送达" << true;
    // The text of the answer becomes the reason in the toast. The 302 below has no body, so its
    // reason is made from the status.
    QTest::newRow("500 with body") << "sink:status=500&body=text" << 0 << ""
                                   << "测试请求失败: receiver failed: database unavailable" << true;
    QTest::newRow("302 not followed") << "sink:status=302&body=none" << 0 << "" << "测试请求失败: HTTP 302，不跟随重定向" << true;
    QTest::newRow("plain http elsewhere") << "http://hooks.example.com/webhook" << 0 << "" << "测试请求失败: 仅支持 https 地址"
                                          << false;
    // A local host alone is not enough: the scheme is refused here although the address points at
    // this machine.
    QTest::newRow("another scheme") << "ftp://127.0.0.1/webhook" << 0 << "" << "测试请求失败: 仅支持 https 地址" << false;
}

void TstChannelSettings::directTest()
{
    QFETCH(QString, address);
    QFETCH(int, status);
    QFETCH(QString, box);
    QFETCH(QString, toast);
    QFETCH(bool, reachesSink);
    // Resolved here because the data function runs before init(), when there is no server and no
    // port yet. mid(5) drops "sink:", so "sink:body=text" becomes the sink's URL with the query
    // "body=text".
    if (address.startsWith(QLatin1String("sink:")))
        address = sinkUrl(address.mid(5));
    signIn({});
    NotificationChannelSettings* d = open();
    QVERIFY(d);
    d->selectTab(NotificationChannelSettingsState::CustomApiTab);
    CustomApiPage* page = d->customApiPage();
    QTRY_VERIFY(page->isVisible());
    page->addressField()->setFocus();
    QTest::keyClicks(page->addressField(), address);
    QTest::mouseClick(page->testButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_fx.presenter->toasts().isEmpty(), 12000);
    QCOMPARE(m_fx.presenter->toasts().last(), toast);
    // The 200 and the 204 both mark the address as tested. The failing rows carry 0 and leave it
    // unmarked.
    QCOMPARE(d->state().customVerified(), status > 0);
    QCOMPARE(page->verifiedIcon()->isVisible(), status > 0);
    QTRY_VERIFY(!page->testButton()->isBusy());
    // Exactly one request for the 302 as well, so it was neither followed nor repeated.
    QCOMPARE(served(QStringLiteral("dev/webhook/sink")), reachesSink ? 1 : 0);
    if (reachesSink) {
        // Only the message: no API header, token or signature; the clock's local time to the second.
        const Json last = *m_fx.server->store().document(0, QStringLiteral("webhook_sink"), QStringLiteral("last"));
        // The keys are compared in lower case, the form in which the sink keeps them. A failure
        // names the header concerned.
        for (auto it = last["headers"].begin(); it != last["headers"].end(); ++it) {
            QVERIFY2(it.key() != "authorization", it.key().c_str());
            QVERIFY2(!it.key().starts_with("x-"), it.key().c_str());
        }
        QVERIFY(json::qs(last["headers"].value("content-type", "")).startsWith(QStringLiteral("application/json")));
        const Json expected = {{"title", "放量突破提醒: 贵州茅台(600519)"},
                               {"content", "现价 1680.50，放量突破日线压力位 (来自客户端测试消息)"},
                               {"type", "放量突破"},
                               {"time", json::ss(kNow.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))}};
        // Compared as dumped text, so a field added to the message fails the test too.
        QCOMPARE(json::dump(last["body"]), json::dump(expected));
    }
    AlertsMessageDialog* result = nullptr;
    if (status == 0) {
        // A failed test must not open the result dialog, and a late one gets 100 ms to show
        // itself.
        QTest::qWait(100);
        QVERIFY(!messageDialog(QStringLiteral("WebhookTestResult")));
        return;
    }
    QTRY_VERIFY((result = messageDialog(QStringLiteral("WebhookTestResult"))));
    QCOMPARE(result->titleLabel()->text(), QStringLiteral("接口测试成功 (HTTP %1)").arg(status));
    auto* answer = result->findChild<QPlainTextEdit*>();
    QVERIFY(answer);
    // The box is empty for the 204, but the dialog still opens to show the status.
    QCOMPARE(answer->toPlainText(), box);
    QVERIFY(answer->isReadOnly());
    // Holds for the first row alone, so one picture is taken for the whole table.
    if (status == 200 && box.startsWith(QLatin1Char('{'))) {
        QTRY_VERIFY(result->transitionProgress() >= 1);
        test::saveScreenshot(result, QStringLiteral("channel_settings_test_result"));
    }
}

void TstChannelSettings::formatDialogCopiesTheSamples()
{
    signIn({});
    NotificationChannelSettings* d = open();
    QVERIFY(d);
    d->selectTab(NotificationChannelSettingsState::CustomApiTab);
    QTRY_VERIFY(d->customApiPage()->isVisible());
    QTest::mouseClick(d->customApiPage()->formatLink(), Qt::LeftButton);
    AlertsMessageDialog* format = nullptr;
    QTRY_VERIFY((format = messageDialog(QStringLiteral("WebhookFormat"))));
    const QString sample = QStringLiteral("{\n  \"title\": \"放量突破提醒: 贵州茅台(600519)\",\n  \"content\": \"现价 1680.50，放量突破日线压力位\",\n"
                                          "  \"type\": \"放量突破\",\n  \"time\": \"2026-09-24 18:15:35\"\n}");
    QCOMPARE(format->findChild<QPlainTextEdit*>()->toPlainText(), sample);
    QTest::mouseClick(format->findChild<QAbstractButton*>(QStringLiteral("copyJson")), Qt::LeftButton);
    // The copy has to be the very text on display, line breaks and indentation included.
    QCOMPARE(QGuiApplication::clipboard()->text(), sample);
    QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("已复制 JSON 格式"));
    QTest::mouseClick(format->findChild<QAbstractButton*>(QStringLiteral("copyPython")), Qt::LeftButton);
    const QString script = QGuiApplication::clipboard()->text();
    // The script is checked by the parts a receiver needs, namely the route, the printed alert,
    // the answer and the port. Its other wording can change without touching this test.
    QVERIFY(script.startsWith(QStringLiteral("# ")));
    QVERIFY(script.contains(QStringLiteral("@app.route('/webhook', methods=['POST'])")));
    QVERIFY(script.contains(QStringLiteral("收到预警: [")));
    QVERIFY(script.contains(QStringLiteral("'status': 'success'")));
    QVERIFY(script.contains(QStringLiteral("host='0.0.0.0', port=8080")));
    QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("已复制 Python 脚本"));
    QTRY_VERIFY(format->transitionProgress() >= 1);
    test::saveScreenshot(format, QStringLiteral("channel_settings_format"));
}

void TstChannelSettings::guideLink_data()
{
    QTest::addColumn<bool>("works");
    QTest::newRow("opens") << true;
    QTest::newRow("no browser") << false;
}

void TstChannelSettings::guideLink()
{
    QFETCH(bool, works);
    // Set before the click, since the launcher decides at that moment whether a link can be
    // opened.
    m_launcher->works = works;
    signIn({});
    NotificationChannelSettings* d = open();
    QVERIFY(d);
    QTest::mouseClick(d->guideLink(), Qt::LeftButton);
    if (!works) {
        QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("无法打开链接: 未找到可以打开网页的浏览器"));
        return;
    }
    // One launch and nothing else, with the guide's address built from the installed site
    // settings.
    QCOMPARE(m_launcher->opened, QList<QUrl>{QUrl(m_fx.server->baseUrl() + QStringLiteral("webhook-guide"))});
    int status = 0;
    // Fetches the address that was handed over, so a guide page missing on the server fails here
    // too.
    QVERIFY(get(m_launcher->opened.first(), &status).contains("预警推送配置指引"));
    QCOMPARE(status, 200);
}

void TstChannelSettings::pagesFitTheirBox_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TstChannelSettings::pagesFitTheirBox()
{
    QFETCH(bool, dark);
    // The theme is set before the dialog is built, so the pages are created and laid out in it.
    test::setTestTheme(dark);
    Channels c;
    // A bound id makes the app page show its bound box, so that is the version measured here.
    c.appUser = QStringLiteral("dev_1");
    signIn(c);
    NotificationChannelSettings* d = open();
    QVERIFY(d);
    // In this window the pager has its greatest height, so each page must get by with
    // kMaxPagesHeight.
    QCOMPARE(d->pager()->height(), NotificationChannelSettings::kMaxPagesHeight);
    for (int tab = 0; tab < 4; ++tab) {
        d->selectTab(tab);
        // Measured when the slide is over, because during it the page is still partly outside the
        // pager.
        QTRY_VERIFY(!d->pager()->isAnimating());
        QWidget* page = d->pager()->page(tab);
        const QStringList cut = test::cutControls(page);
        // An empty list means that nothing is cut off. Otherwise the message lists the entries one
        // per line.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        // The theme is part of the name, so tab 0 gives channel_settings_tab_0 and
        // channel_settings_tab_0_dark and neither row overwrites the other.
        test::saveScreenshot(d, QStringLiteral("channel_settings_tab_%1%2").arg(tab).arg(dark ? "_dark" : ""));
    }
}

QTEST_MAIN(TstChannelSettings)
#include "tst_channel_settings.moc"

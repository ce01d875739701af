// The settings page driven by key clicks and clicks: every number field's rules (applied on every
// edit), every switch's preference, the choice menus' setters and their revision bumps, the 16:10
// lock on the window, the account rows following the user record, the close bump; the compliance
// dialog, the client downloads and the version texts.
#include "account/auth_service.h"
#include "account/ui/password_dialog.h"
#include "account/ui/security_email_dialog.h"
#include "config/site_settings.h"
#include "platform/app_version.h"
#include "platform/facilities.h"
#include "platform/url_launcher.h"
#include "fake_window.h"
#include "recording_presenter.h"
#include "session_fixture.h"
#include "shell/app_version_info.h"
#include "shell/ui/choice_button.h"
#include "shell/ui/client_downloads_dialog.h"
#include "shell/ui/legal_document_dialog.h"
#include "shell/ui/settings_page.h"
#include "shell/ui/settings_row.h"
#include "store/preferences_store.h"
#include "store/user_data.h"
#include "test_env.h"
#include "text/language_controller.h"
#include "text/localization.h"
#include "theme/theme_controller.h"
#include "ui_test_helpers.h"
#include "widgets/ui/barrier_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QWidgetAction>
#include <QSignalSpy>
#include <QtTest>

using namespace tavo;
using namespace tavo::test;

namespace {
// Constant answers, so that versionTexts() can compare the page's text to the letter: "1.0.0" and
// "7" come out as "1.0.0+7".
class FixedVersion : public AppVersion {
public:
    QString version() const override { return QStringLiteral("1.0.0"); }
    QString buildNumber() const override { return QStringLiteral("7"); }
};

// Refuses both the question and the launch, which lets clientDownloads() reach the message for a
// browser that does not open.
class NoBrowser : public UrlLauncher {
public:
    bool canLaunch(const QUrl&) const override { return false; }
    bool launch(const QUrl&) override { return false; }
};

// Returns the first visible top-level widget of type T, or null. T must have isClosing(): a
// dismissed dialog can still be visible for a while, and it must not count as open. The caller
// does not own the result, and checks it with QVERIFY or polls with QTRY_VERIFY before using it.
template <class T>
T* openDialog()
{
    // Qt gives no order for this list, so with two open dialogs of one type either may be
    // returned.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible() && !t->isClosing())
            return t;
    return nullptr;
}
} // namespace

// A test builds a page with page(), sends it events and then looks in three places: the static
// fields of UserData, the preferences store and the display revision. The revision is a running
// counter shared by the whole process, so tests note it first and compare the difference. init()
// resets the shared state before each test and each data row, and cleanup() takes down the widgets
// and the facilities that single tests install.
class TstSettingsPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void klineCountAppliesOnEveryEdit_data();
    void klineCountAppliesOnEveryEdit();
    void factorFields_data();
    void factorFields();
    void hiddenWidthField();
    void switchesStoreTheirPreference_data();
    void switchesStoreTheirPreference();
    void aspectLockUnmaximises();
    void languageAndPriceColours();
    void schemeAndTextScaleMenus();
    void accountRowsFollowTheUser();
    void closingBumpsOnce();
    void legalDocuments();
    void clientDownloads();
    void versionTexts();
    void screenshots();

private:
    // The new page is a child of m_host and is deleted with it, so callers need not delete it.
    SettingsPage* page();
    void typeInto(QLineEdit* field, const QString& text);
    // Reads from the store rather than from UserData, so a setter that changes the field in memory
    // without saving it is caught. An empty optional means that the key has no value.
    std::optional<std::int64_t> storedInt(const QString& key) { return PreferencesStore::openDefault()->getInt(key); }
    std::optional<double> storedDouble(const QString& key) { return PreferencesStore::openDefault()->getDouble(key); }
    std::optional<bool> storedBool(const QString& key) { return PreferencesStore::openDefault()->getBool(key); }

    // Declared first and therefore destroyed last, after the host and the presenter. It is made
    // once and serves the whole suite.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<QWidget> m_host;
    std::shared_ptr<RecordingPresenter> m_presenter;
};

void TstSettingsPage::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    // Stays installed for the whole suite. cleanup() removes just the window manager and the
    // launcher, which single tests install.
    Facilities::set<AppVersion>(std::make_shared<FixedVersion>());
}

// Qt Test runs this before each data row too. That matters for klineCountAppliesOnEveryEdit(): its
// refused rows expect the preference key to be absent, so nothing that an earlier row stored may
// survive to the next one.
void TstSettingsPage::init()
{
    UserData::resetToDefaults();
    AuthService::resetForTests();
    // A failed check in init() makes Qt Test skip the test function, so no test runs on a
    // half-restored session.
    QVERIFY(restoreSessionWith([](PreferencesStore&) {}));
    bool loaded = false;
    // Two different flags: this is the static one of UserData, while the local variable is set by
    // the callback of load(). The event loop has to turn until the callback has run, because the
    // tests compare against the loaded values.
    UserData::loaded = false;
    UserData::load([&] { loaded = true; });
    QTRY_VERIFY(loaded);
    // These controllers are singletons and outlive a test. A failed QCOMPARE returns from the test
    // at once and skips the lines at its end that restore the script or the scale, so the next
    // test depends on this reset.
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    ThemeController::instance().setScheme(ThemeScheme::Standard);
    ThemeController::instance().setTextScaleFactor(1.0);
    setTestTheme(false);
    m_presenter = RecordingPresenter::install();
    m_host = std::make_unique<QWidget>();
    m_host->resize(1200, 860);
    // A child widget counts as visible only when its parents are shown. With a hidden host the
    // check in hiddenWidthField() would pass for the wrong reason.
    m_host->show();
}

void TstSettingsPage::cleanup()
{
    // Some tests leave their dialog open, for example clientDownloads(). Dialogs go first, while
    // the host and the facilities are still there.
    test::deleteTopLevel<BarrierDialog>();
    // Deletes the pages as well, before the presenter and the facilities are taken away.
    m_host.reset();
    RecordingPresenter::uninstall();
    // Runs after tests that installed neither of the two, so removing an absent facility has to be
    // harmless.
    Facilities::remove<WindowManager>();
    Facilities::remove<UrlLauncher>();
}

SettingsPage* TstSettingsPage::page()
{
    auto* p = new SettingsPage(m_host.get());
    // The host has no layout, so the page gets its size here.
    p->resize(SettingsPage::kWidth, SettingsPage::kMaxHeight);
    p->show();
    return p;
}

// Sends real key events, because QLineEdit emits textEdited for user input but not for setText().
// The selection and one Backspace empty the field in a single edit, then each character is an edit
// of its own: "200" is seen as "", "2", "20" and "200". The expected bump counts rest on this
// sequence, with the empty text refused.
void TstSettingsPage::typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// "stored" is the count left after the last key, and "bumps" is how many of the texts on the way
// were both within 20..240 and different from the current count. The count starts at 140.
void TstSettingsPage::klineCountAppliesOnEveryEdit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("bumps");
    // 2 (too few), 25 (stored), 250 (too many, kept at 25).
    QTest::newRow("250 keeps 25") << "250" << 25 << 1;
    QTest::newRow("200 stores 20 then 200") << "200" << 200 << 2;
    // "1" and "15" are below 20, so the full text is the one change.
    QTest::newRow("150") << "150" << 150 << 1;
    QTest::newRow("lowest 20") << "20" << 20 << 1;
    QTest::newRow("highest 240") << "240" << 240 << 2; // 24, then 240
    // "1" and "19" are both too few, so the default of 140 stays and no preference is written.
    QTest::newRow("19 refused") << "19" << 140 << 0;
    // "2" is refused, "24" is stored with one bump, and "241" is one above the maximum and leaves
    // 24 in place.
    QTest::newRow("241 keeps 24") << "241" << 24 << 1;
    // Every edit counts: "30" on the way is a valid count and stays.
    QTest::newRow("300 keeps 30") << "300" << 30 << 1;
    // The test also expects "abc" to remain in the field, so the refusal must come from reading
    // the text and not from a validator that swallows the keys.
    QTest::newRow("letters") << "abc" << 140 << 0;
    QTest::newRow("the same value") << "140" << 140 << 0; // 1, 14 (too few), 140 = current
}

void TstSettingsPage::klineCountAppliesOnEveryEdit()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(int, bumps);
    SettingsPage* p = page();
    QCOMPARE(p->klineCountField()->text(), QStringLiteral("140"));
    // Taken after the page is built, so that anything its construction does to the counter is left
    // out of the difference.
    const int revision = UserData::displayRevision().value();
    typeInto(p->klineCountField(), typed);
    QCOMPARE(UserData::klineCount, stored);
    QCOMPARE(UserData::displayRevision().value() - revision, bumps);
    // Without an accepted change the key must be missing altogether: a refused or unchanged count
    // is not written back, not even as the default.
    if (bumps > 0)
        QCOMPARE(storedInt(QStringLiteral("global_kline_count")), std::optional<std::int64_t>(stored));
    else
        QVERIFY(!storedInt(QStringLiteral("global_kline_count")));
    // A refused text stays in the field, without a message.
    QCOMPARE(p->klineCountField()->text(), typed);
    // Half-typed numbers are refused all the time while typing, so a refusal must stay silent.
    QVERIFY(m_presenter->toasts().isEmpty());
}

// Both factors start at 0.2. The rows show that 0.1, 0.25 and 0.3 are accepted, while 0.05 and
// 0.35 are refused.
void TstSettingsPage::factorFields_data()
{
    QTest::addColumn<bool>("macd");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("bumps");
    // Neither "0" nor "0." is an accepted factor, so a number that is still being typed leaves 0.2
    // alone.
    QTest::newRow("macd 0. nothing") << true << "0." << 0.2 << 0;
    // The 0 in the last column is not what gets compared: factorFields() replaces it with 1 for
    // this text.
    QTest::newRow("macd 0.25") << true << "0.25" << 0.25 << 0; // 0.2 is the current value; 0.25 below
    QTest::newRow("macd 0.1") << true << "0.1" << 0.1 << 1;
    // "0" and "0." are refused, "0.3" is stored with one bump, and "0.35" is too large, so 0.3
    // remains.
    QTest::newRow("macd 0.35 keeps 0.3") << true << "0.35" << 0.3 << 1;
    QTest::newRow("brick 0.3") << false << "0.3" << 0.3 << 1;
    // The texts "0", "0.", "0.0" and "0.05" are all refused, which leaves the default without a
    // bump.
    QTest::newRow("brick 0.05") << false << "0.05" << 0.2 << 0;
}

void TstSettingsPage::factorFields()
{
    QFETCH(bool, macd);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(int, bumps);
    SettingsPage* p = page();
    QLineEdit* field = macd ? p->macdFactorField() : p->brickFactorField();
    // The field shows two decimals although the value is 0.2. Typing "0.2" therefore changes the
    // text but not the factor, and an equal factor must not bump.
    QCOMPARE(field->text(), QStringLiteral("0.20"));
    const int revision = UserData::displayRevision().value();
    typeInto(field, typed);
    const double value = macd ? UserData::macdHeightFactor : UserData::brickHeightFactor;
    int expectedBumps = bumps;
    // "0.25" passes 0.2 (the current value, no bump) on its way: one bump for 0.25 itself.
    if (typed == QLatin1String("0.25"))
        expectedBumps = 1;
    // QCOMPARE on two doubles allows a tiny relative difference. The stored value below is
    // compared as an optional, which uses plain equality, so the store has to give back exactly
    // the double that was parsed.
    QCOMPARE(value, stored);
    QCOMPARE(UserData::displayRevision().value() - revision, expectedBumps);
    // The brick factor is saved under a key with another name. Renaming the key to match the field
    // would lose the values that users have saved.
    const QString key = macd ? QStringLiteral("global_macd_height_factor") : QStringLiteral("global_zxt_height_factor");
    if (expectedBumps)
        QCOMPARE(storedDouble(key), std::optional<double>(stored));
}

void TstSettingsPage::hiddenWidthField()
{
    SettingsPage* p = page();
    // The field exists and takes part in applying the values although the user can't see it, so it
    // must not be removed as unused.
    QVERIFY(!p->stockListWidthField()->isVisible());
    QCOMPARE(p->stockListWidthField()->text(), QStringLiteral("226"));
    // It is read with the others on every edit: 226..320 only.
    p->stockListWidthField()->setText(QStringLiteral("400"));
    // The edits "1", "15" and "150" each read the width of 400 as well. The count of 150 is
    // accepted while the width stays at 226, so one bad field does not carry the other with it.
    typeInto(p->klineCountField(), QStringLiteral("150"));
    QCOMPARE(UserData::stockListWidth, 226.0);
    // setText() alone applies nothing. The width waits for the next user edit in another field.
    p->stockListWidthField()->setText(QStringLiteral("300"));
    const int revision = UserData::displayRevision().value();
    // typeInto() left the cursor at the end, so this turns "150" into "15". The refused count must
    // not stop the width from being applied in the same pass.
    QTest::keyClick(p->klineCountField(), Qt::Key_Backspace);
    QCOMPARE(UserData::stockListWidth, 300.0);
    QCOMPARE(storedDouble(QStringLiteral("global_stock_list_width")), std::optional<double>(300));
    QCOMPARE(UserData::displayRevision().value() - revision, 1); // "15" is refused, the width counts
}

// An empty switchName means the row's own switch from switchButton(). The MACD and brick rows are
// looked up by the object name of a child button instead. The row names are the simplified titles.
void TstSettingsPage::switchesStoreTheirPreference_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("switchName");
    QTest::addColumn<QString>("key");
    QTest::newRow("colour aid") << "红绿辨色辅助" << "" << "global_color_blind_mode";
    QTest::newRow("switch animation") << "切换股票动画" << "" << "global_animate_to_new_stock";
    QTest::newRow("pulse") << "K线霓虹粒子动画" << "" << "global_show_pulse_animation";
    QTest::newRow("macd") << "MACD 指标" << "macdSwitch" << "global_show_macd";
    QTest::newRow("brick") << "砖型图 指标" << "brickSwitch" << "global_show_zxt";
    QTest::newRow("compliance") << "合规脱敏模式" << "" << "global_compliance_mode";
}

void TstSettingsPage::switchesStoreTheirPreference()
{
    QFETCH(QString, row);
    QFETCH(QString, switchName);
    QFETCH(QString, key);
    SettingsPage* p = page();
    SettingsRow* r = p->row(row);
    // row() and findChild() can come back empty when a title or an object name changes, so both
    // are checked before the click.
    QVERIFY(r);
    QAbstractButton* sw = switchName.isEmpty() ? r->switchButton() : r->findChild<QAbstractButton*>(switchName);
    QVERIFY(sw);
    // Read from the button and not written as a constant, so the test holds whichever way a switch
    // is set by default.
    const bool before = sw->isChecked();
    const int revision = UserData::displayRevision().value();
    QTest::mouseClick(sw, Qt::LeftButton);
    QCOMPARE(storedBool(key), std::optional<bool>(!before));
    QCOMPARE(UserData::displayRevision().value() - revision, 1);
    // The second click proves that switching back is saved and bumps too. The difference is still
    // taken from the first reading, hence 2.
    QTest::mouseClick(sw, Qt::LeftButton);
    QCOMPARE(storedBool(key), std::optional<bool>(before));
    QCOMPARE(UserData::displayRevision().value() - revision, 2);
}

void TstSettingsPage::aspectLockUnmaximises()
{
    auto window = std::make_shared<FakeWindowManager>();
    // The window and the user record both start maximised, so the test can see that the lock
    // resets both. A maximised window takes the screen's shape and could not keep a fixed ratio.
    window->m_maximized = true;
    UserData::windowMaximized = true;
    Facilities::set<WindowManager>(window);
    SettingsPage* p = page();
    QTest::mouseClick(p->row(QStringLiteral("锁定 16:10 比例"))->switchButton(), Qt::LeftButton);
    QVERIFY(UserData::forceAspectRatio);
    // The key says 16_9 while the ratio is 16:10. The key is the name under which the choice is
    // saved, so it stays as it is.
    QCOMPARE(storedBool(QStringLiteral("global_force_16_9")), std::optional<bool>(true));
    QVERIFY(!window->m_maximized);
    QCOMPARE(storedBool(QStringLiteral("window_maximized")), std::optional<bool>(false));
    // 16 / 10 = 1.6, width over height. Switching the lock off passes 0.0, which stands for no
    // fixed ratio.
    QCOMPARE(window->aspectRatio, 1.6);
    QTest::mouseClick(p->row(QStringLiteral("锁定 16:10 比例"))->switchButton(), Qt::LeftButton);
    QCOMPARE(window->aspectRatio, 0.0);
}

void TstSettingsPage::languageAndPriceColours()
{
    SettingsPage* p = page();
    QCOMPARE(p->row(QStringLiteral("涨跌色彩"))->subtitle(), QStringLiteral("跟随语言推荐 (当前: 红涨绿跌)"));
    // "system" price colours follow the script: traditional turns rises green, with one bump.
    int revision = UserData::displayRevision().value();
    // choose() takes the value behind a menu item, here the enum as an int; the price colours use
    // strings such as "red_up".
    p->languageChoice()->choose(int(ScriptPreference::Traditional));
    QCOMPARE(LanguageController::instance().scriptPreference(), ScriptPreference::Traditional);
    QCOMPARE(UserData::displayRevision().value() - revision, 1);
    // buttonText() gives the text as converted for the current script, whereas subtitle() below
    // still gives the simplified wording. That is why just this side goes through localizeText().
    QCOMPARE(p->priceColorChoice()->buttonText(), localizeText(QStringLiteral("跟随语言 (绿涨)")));
    QCOMPARE(p->row(QStringLiteral("涨跌色彩"))->subtitle(), QStringLiteral("跟随语言推荐 (当前: 绿涨红跌)"));
    QCOMPARE(p->row(QStringLiteral("语言设置"))->subtitle(), QStringLiteral("当前: 繁體中文"));
    QCOMPARE(p->languageChoice()->buttonText(), QStringLiteral("繁體中文"));
    p->languageChoice()->choose(int(ScriptPreference::Simplified));
    QCOMPARE(p->priceColorChoice()->buttonText(), QStringLiteral("跟随语言 (红涨)"));
    // With a fixed convention the script does not bump.
    p->priceColorChoice()->choose(QStringLiteral("red_up"));
    QCOMPARE(UserData::priceColorMode, QStringLiteral("red_up"));
    QCOMPARE(PreferencesStore::openDefault()->getString(QStringLiteral("global_price_color_mode")), std::optional<QString>(QStringLiteral("red_up")));
    // Read again, because the steps above have moved the counter.
    revision = UserData::displayRevision().value();
    p->languageChoice()->choose(int(ScriptPreference::Traditional));
    QCOMPARE(UserData::displayRevision().value(), revision);
    // Choosing the current convention changes nothing.
    p->priceColorChoice()->choose(QStringLiteral("red_up"));
    QCOMPARE(UserData::displayRevision().value(), revision);
    p->languageChoice()->choose(int(ScriptPreference::Simplified));
    // The menu itself: a click on an item runs the setter.
    QMenu* menu = p->priceColorChoice()->openMenu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 3);
    // The popup has to be on screen before it can take a click.
    QTRY_VERIFY(menu->isVisible());
    // The items are widgets inside QWidgetActions, so the click goes to the widget rather than
    // triggering the action. Index 2 is the third item, "green_up"; reordering the menu breaks
    // this line.
    auto* item = qobject_cast<QWidgetAction*>(menu->actions().at(2))->defaultWidget();
    QTest::mouseClick(item, Qt::LeftButton);
    QCOMPARE(UserData::priceColorMode, QStringLiteral("green_up"));
}

void TstSettingsPage::schemeAndTextScaleMenus()
{
    SettingsPage* p = page();
    // Created after the page, so it counts only changes from here on: one for the scheme, none for
    // a repeated text scale.
    QSignalSpy theme(&ThemeController::instance(), &ChangeNotifier::changed);
    p->schemeChoice()->choose(int(ThemeScheme::Amethyst));
    QCOMPARE(ThemeController::instance().scheme(), ThemeScheme::Amethyst);
    // The scheme is saved by name and not by its enum number, so reordering the enum leaves saved
    // choices valid.
    QCOMPARE(PreferencesStore::openDefault()->getString(QStringLiteral("global_theme_scheme")), std::optional<QString>(QStringLiteral("amethyst")));
    QCOMPARE(p->row(QStringLiteral("主题配色"))->objectName(), QStringLiteral("主题配色"));
    QCOMPARE(theme.count(), 1);
    // The text scale item that is already current changes nothing.
    QCOMPARE(p->textScaleChoice()->buttonText(), QStringLiteral("标准 (1.0x)"));
    // An equal value must not notify, since the listeners would restyle for nothing.
    p->textScaleChoice()->choose(1.0);
    QCOMPARE(theme.count(), 1);
    p->textScaleChoice()->choose(1.2);
    QCOMPARE(ThemeController::instance().textScaleFactor(), 1.2);
    QCOMPARE(storedDouble(QStringLiteral("global_text_scale_factor")), std::optional<double>(1.2));
    QCOMPARE(p->textScaleChoice()->buttonText(), QStringLiteral("较大 (1.2x)"));
    p->textScaleChoice()->choose(1.0);
    p->schemeChoice()->choose(int(ThemeScheme::Standard));
}

void TstSettingsPage::accountRowsFollowTheUser()
{
    SettingsPage* p = page();
    SettingsRow* email = p->row(QStringLiteral("安全邮箱"));
    // Rows are found by a fixed name, not by the title on show: this one is "修改密码" here although
    // its title reads "设置密码" until the user has a password.
    SettingsRow* password = p->row(QStringLiteral("修改密码"));
    // The button's text is published as a dynamic property of the trailing widget. A missing
    // property reads as an empty string, so the comparisons below would fail and not pass by
    // accident.
    auto action = [](SettingsRow* r) { return r->trailingWidget()->property("actionText").toString(); };
    // No user: no e-mail and no password.
    QCOMPARE(email->subtitle(), QStringLiteral("未绑定（建议绑定以便忘记密码时找回）"));
    QCOMPARE(action(email), QStringLiteral("去绑定"));
    QCOMPARE(password->title(), QStringLiteral("设置密码"));
    QCOMPARE(password->subtitle(), QStringLiteral("需配合安全邮箱作为全平台登录账号"));
    QCOMPARE(action(password), QStringLiteral("去设置"));
    // Binding an e-mail updates the rows without reopening the page.
    UserInfo user;
    user.phone = QStringLiteral("13800138000");
    user.email = QStringLiteral("demo@tavo.dev");
    AuthService::setCurrentUser(user);
    // The rows may follow a moment after the record changes, hence the retry. The address keeps
    // the first and last letter of its local part, so "demo" becomes "d***o".
    QTRY_COMPARE(email->subtitle(), QStringLiteral("已绑定: d***o@tavo.dev"));
    QCOMPARE(action(email), QStringLiteral("更换邮箱"));
    QCOMPARE(password->subtitle(), QStringLiteral("设置后可使用邮箱 d***o@tavo.dev 登录"));
    // The third state: with an e-mail and a password the row changes its title, subtitle and
    // action together.
    user.hasPassword = true;
    AuthService::setCurrentUser(user);
    QTRY_COMPARE(password->title(), QStringLiteral("修改密码"));
    QCOMPARE(password->subtitle(), QStringLiteral("定期更换密码以保障账户与资金安全"));
    QCOMPARE(action(password), QStringLiteral("去修改"));
    // The rows open the account dialogs.
    QTest::mouseClick(email, Qt::LeftButton);
    QTRY_VERIFY(openDialog<SecurityEmailDialog>());
    // The e-mail dialog is still open at this point and nothing in this test closes it.
    QTest::mouseClick(password, Qt::LeftButton);
    QTRY_VERIFY(openDialog<PasswordDialog>());
    QVERIFY(m_presenter->toasts().isEmpty());
}

void TstSettingsPage::closingBumpsOnce()
{
    int closed = 0;
    showSettingsDialog(m_host.get(), [&] { ++closed; });
    auto* dialog = openDialog<BarrierDialog>();
    QVERIFY(dialog);
    // Read once the dialog is open, so that a bump made while opening does not count as the one
    // for closing.
    const int revision = UserData::displayRevision().value();
    dialog->dismiss();
    // The dialog closes after a transition, so the callback comes later. By then the bump must
    // have happened, exactly once.
    QTRY_COMPARE(closed, 1);
    QCOMPARE(UserData::displayRevision().value() - revision, 1);
}

void TstSettingsPage::legalDocuments()
{
    showLegalDocumentDialog(m_host.get(), 1);
    auto* dialog = openDialog<LegalDocumentDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->currentTab(), 1);
    QCOMPARE(dialog->shownTexts(1).first(), QStringLiteral("金融市场高波动风险"));
    QTest::mouseClick(dialog->tabButton(0), Qt::LeftButton);
    QCOMPARE(dialog->currentTab(), 0);
    QCOMPARE(dialog->shownTexts(0).size(), 8);
    // The last paragraph is put together with the address from the site settings, so the expected
    // ending is built from the same source and not spelled out.
    QVERIFY(dialog->shownTexts(0).last().endsWith(SiteSettings::current().helpEmail + QStringLiteral("。")));
    // Waits for the opening transition, otherwise the picture would catch a half-shown dialog.
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    saveScreenshot(dialog, QStringLiteral("legal-document-dialog"));
    // Turns null when the dialog is deleted, so this tests that it is destroyed and not just
    // hidden. The plain pointer must not be used after that until it is assigned again.
    QPointer<LegalDocumentDialog> guard(dialog);
    QTest::mouseClick(dialog->acknowledgeButton(), Qt::LeftButton);
    QTRY_VERIFY(!guard);
    // Reopened with tab 1, it shows tab 1 again; in traditional script the texts convert, the
    // help address does not.
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    showLegalDocumentDialog(m_host.get(), 1);
    dialog = openDialog<LegalDocumentDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->currentTab(), 1);
    QCOMPARE(dialog->shownTexts(1).first(), QStringLiteral("金融市場高波動風險"));
    QVERIFY(dialog->shownTexts(0).last().contains(SiteSettings::current().helpEmail));
    QVERIFY(dialog->shownTexts(0).at(6).contains(QStringLiteral("合規")));
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
}

void TstSettingsPage::clientDownloads()
{
    // Installed before the dialog opens; cleanup() removes it again.
    Facilities::set<UrlLauncher>(std::make_shared<NoBrowser>());
    showClientDownloadsDialog(m_host.get());
    auto* dialog = openDialog<ClientDownloadsDialog>();
    QVERIFY(dialog);
    // This build is none of the four clients: no card is marked as the device in use.
    QCOMPARE(dialog->cards().size(), 4);
    QCOMPARE(currentClientId(), QString());
    for (QWidget* card : dialog->cards()) {
        // The mark is checked in two forms, the property and the badge widget, so neither can
        // appear without the test noticing.
        QVERIFY(!card->property("isCurrent").toBool());
        QVERIFY(!card->findChild<QWidget*>(QStringLiteral("currentBadge")));
    }
    QTest::mouseClick(dialog->copyButton(), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), SiteSettings::current().downloadPageUrl().toString());
    // The whole list is compared, so a second message from the same click would fail as well.
    // After the next click just the last entry counts.
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("官网下载链接已复制至剪贴板")});
    QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
    QCOMPARE(m_presenter->toasts().last(), QStringLiteral("无法打开浏览器，请直接复制官网链接"));
    // Both leave the dialog open.
    QVERIFY(openDialog<ClientDownloadsDialog>());
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    saveScreenshot(dialog, QStringLiteral("client-downloads-dialog"));
}

void TstSettingsPage::versionTexts()
{
    const AppVersionInfo info{QStringLiteral("1.0.0"), QStringLiteral("7")};
    QCOMPARE(formatSettingsVersionText(info), QStringLiteral("1.0.0+7 (官网独立版)"));
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    QCOMPARE(formatSettingsVersionText(info), QStringLiteral("1.0.0+7 (官網獨立版)"));
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    // Without version data the text is empty, not a leftover such as "+ (官网独立版)".
    QCOMPARE(formatSettingsVersionText(AppVersionInfo{}), QString());
    SettingsPage* p = page();
    // The page gets its numbers from FixedVersion through the facilities, so this covers the way
    // from there to the visible text.
    QCOMPARE(p->versionText(), QStringLiteral("1.0.0+7 (官网独立版)"));
    // "官方支持邮箱" copies the address.
    QTest::mouseClick(p->row(QStringLiteral("官方支持邮箱")), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), SiteSettings::current().helpEmail);
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("官方支持邮箱已复制")});
}

// Makes no comparison of its own: it builds the page in three looks and saves the pictures.
void TstSettingsPage::screenshots()
{
    struct Shot {
        bool dark;
        bool traditional;
        const char* name;
    };
    for (const Shot& s : {Shot{false, false, "settings-page-light"}, Shot{true, false, "settings-page-dark"},
                          Shot{false, true, "settings-page-traditional"}}) {
        // Theme and script are set before the page is built, so the picture shows a page created
        // in that look.
        setTestTheme(s.dark);
        LanguageController::instance().setScriptPreference(s.traditional ? ScriptPreference::Traditional : ScriptPreference::Simplified);
        SettingsPage* p = page();
        p->resize(SettingsPage::kWidth, 1500);
        QTest::qWait(20);
        saveScreenshot(p, QString::fromLatin1(s.name));
        // Without this the earlier pages would remain in the same host beneath the next one.
        delete p;
    }
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    setTestTheme(false);
}

QTEST_MAIN(TstSettingsPage)
#include "tst_settings_page.moc"

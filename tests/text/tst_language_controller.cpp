/*
 * Tests how the language controller chooses between simplified and traditional Chinese, applies
 * replacement wording, stores the choice and tells others about changes. Tests that go through
 * localizeText() or the platform locale use the process-wide controller; those that count
 * notifications mostly make a local one, which starts with no history. The controller, the
 * attached preferences, the locale facility and the user data are shared by the process, so init()
 * sets a known state and cleanup() undoes it.
 */
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "base/refresh_hub.h"
#include "platform/facilities.h"
#include "platform/system_locale.h"
#include "text/language_controller.h"
#include "text/localization.h"
#include "store/user_data.h"
#include "support/test_env.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace tavo;

using Overrides = QList<std::pair<QString, QString>>;

// Qt Test runs init() before and cleanup() after each data row, not just each function, so rows
// cannot build on one another. Functions ending in _data supply the rows for the test of the same
// name.
class TstLanguageController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void overrides_data();
    void overrides();
    void sameOverridesNotifyOnce();
    void overridePhrasesLongestFirst();
    void systemLocale_data();
    void systemLocale();
    void localizeTextFollowsScript();
    void setScriptPreference_data();
    void setScriptPreference();
    void load_data();
    void load();
    void localeChangeHook_data();
    void localeChangeHook();

private:
    void useLocale(const QString& name);

    // Declared before the store, so that the store, whose file lies in this environment's folder,
    // is destroyed first even without cleanup().
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<PreferencesStore> m_store;
};

void TstLanguageController::init()
{
    // The environment comes first because the store's path lies inside it, and the store must
    // exist before it is attached.
    m_env = std::make_unique<test::TestEnv>();
    m_store = std::make_unique<PreferencesStore>(m_env->configDir() + QStringLiteral("/preferences.json"));
    m_store->load();
    Preferences::attach(m_store.get());
    UserData::priceColorMode = QStringLiteral("system");
    // A simplified locale as the starting point; localeChangeHook() relies on it to see a switch.
    useLocale(QStringLiteral("zh_CN"));
}

void TstLanguageController::cleanup()
{
    // Detached before the store is destroyed, so the preferences do not keep a pointer to a dead
    // object.
    Preferences::attach(nullptr);
    m_store.reset();
    Facilities::remove<SystemLocale>();
    m_env.reset();
    // Runs after the store is gone, so the reset is not written to the test's file. systemLocale()
    // depends on it: it expects to find the System preference.
    LanguageController::instance().setScriptPreference(ScriptPreference::System);
    LanguageController::instance().applyTextOverrides({});
}

void TstLanguageController::useLocale(const QString& name)
{
    // Swaps the locale, then calls the controller directly. localeChangeHook() instead goes
    // through the application event.
    Facilities::set<SystemLocale>(std::make_shared<FixedSystemLocale>(name));
    LanguageController::instance().handleSystemLocaleChange();
}

void TstLanguageController::overrides_data()
{
    QTest::addColumn<Overrides>("entries");
    QTest::addColumn<bool>("traditional");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const Overrides ab = {{QStringLiteral("策略广场"), QStringLiteral("策略中心")}};
    QTest::newRow("whole-text") << ab << false << "策略广场" << "策略中心";
    QTest::newRow("inside-longer-text") << ab << false << "进入策略广场看看" << "进入策略中心看看";
    // Wording is replaced first, on the simplified source, and the script converted afterwards:
    // 进入策略广场 becomes 进入策略中心, then 進入策略中心. In the other order the simplified key would no longer be
    // found.
    QTest::newRow("then-converted") << ab << true << "进入策略广场" << "進入策略中心";
    QTest::newRow("unrelated-text") << ab << false << "选股" << "选股";
    // A whole-text key skips the phrase pass: 选 inside the mapped text stays as it is.
    const Overrides both = {{QStringLiteral("AB"), QStringLiteral("选C")}, {QStringLiteral("选"), QStringLiteral("挑")}};
    QTest::newRow("whole-key-skips-phrases") << both << false << "AB" << "选C";
    // Here AB is only part of the text, so the phrase pass runs, longest key first: xAB becomes
    // x选C, and the shorter key 选 then turns that into x挑C.
    QTest::newRow("later-phrase-sees-earlier-output") << both << false << "xAB" << "x挑C";
    // Spaces around a key are cut off before matching, so it still equals the whole text.
    QTest::newRow("trimmed-key") << Overrides{{QStringLiteral("  回测 "), QStringLiteral("回溯")}} << false << "回测" << "回溯";
    // Trimmed, this key is empty, and replacing an empty phrase would insert X between the
    // characters.
    QTest::newRow("blank-key-ignored") << Overrides{{QStringLiteral("  "), QStringLiteral("X")}} << false << "a b" << "a b";
    QTest::newRow("identity-ignored") << Overrides{{QStringLiteral(" 选股"), QStringLiteral("选股")}} << false << "选股" << "选股";
    QTest::newRow("empty-text") << ab << true << "" << "";
    QTest::newRow("ascii-unchanged") << Overrides{} << true << "MACD 12 26 9" << "MACD 12 26 9";
}

void TstLanguageController::overrides()
{
    QFETCH(Overrides, entries);
    QFETCH(bool, traditional);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The process-wide controller, because localizeText() takes no controller and is expected to
    // agree with it.
    auto& lc = LanguageController::instance();
    lc.setScriptPreference(traditional ? ScriptPreference::Traditional : ScriptPreference::Simplified);
    lc.applyTextOverrides(entries);
    QCOMPARE(lc.translate(text), expected);
    QCOMPARE(localizeText(text), expected);
}

void TstLanguageController::sameOverridesNotifyOnce()
{
    // A fresh controller, so the signal count and the revision can be checked as plain numbers.
    LanguageController lc;
    QSignalSpy spy(&lc, &ChangeNotifier::changed);
    const Overrides entries = {{QStringLiteral("甲"), QStringLiteral("乙")}, {QStringLiteral("丙"), QStringLiteral("丁")}};
    lc.applyTextOverrides(entries);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(lc.revision(), 1);
    lc.applyTextOverrides(entries);
    // Same pairs in another order, and with entries that are dropped anyway.
    lc.applyTextOverrides({entries[1], {QStringLiteral(" "), QStringLiteral("x")}, entries[0]});
    // Both repeats come down to the same two pairs once the blank key is dropped, so neither the
    // signal nor the revision moves.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(lc.revision(), 1);
    // Leaving out the pair for 丙 is a real change: the new list replaces the old one instead of
    // adding to it.
    lc.applyTextOverrides({entries[0]});
    QCOMPARE(spy.count(), 2);
    QCOMPARE(lc.revision(), 2);
    QCOMPARE(lc.textOverrides().size(), 1);
}

void TstLanguageController::overridePhrasesLongestFirst()
{
    LanguageController lc;
    lc.applyTextOverrides({{QStringLiteral("登录"), QStringLiteral("登入")},
        {QStringLiteral("退出登录"), QStringLiteral("登出")}, {QStringLiteral("录"), QStringLiteral("錄")}});
    // Given as two, four and one characters long; expected back as four, two, one.
    const auto& phrases = lc.overridePhrases();
    QCOMPARE(phrases.size(), 3);
    QCOMPARE(phrases[0].first, QStringLiteral("退出登录"));
    QCOMPARE(phrases[2].first, QStringLiteral("录"));
    // Shows why the order matters. Were 登录 replaced first, the text would become 确认退出登入 and the
    // longer phrase would no longer match.
    QCOMPARE(lc.translate(QStringLiteral("确认退出登录")), QStringLiteral("确认登出"));
}

void TstLanguageController::systemLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("traditional");
    QTest::newRow("zh_TW") << "zh_TW" << true;
    QTest::newRow("zh_HK") << "zh_HK" << true;
    QTest::newRow("zh_MO") << "zh_MO" << true;
    // No territory here: the script part alone has to be enough.
    QTest::newRow("zh-Hant") << "zh-Hant" << true;
    QTest::newRow("zh_CN") << "zh_CN" << false;
    // A locale that is not Chinese falls back to simplified, and its encoding suffix must not get
    // in the way.
    QTest::newRow("en_US") << "en_US.UTF-8" << false;
}

void TstLanguageController::systemLocale()
{
    QFETCH(QString, locale);
    QFETCH(bool, traditional);
    useLocale(locale);
    auto& lc = LanguageController::instance();
    QCOMPARE(lc.scriptPreference(), ScriptPreference::System);
    QCOMPARE(lc.isTraditional(), traditional);
    QCOMPARE(localizeText(QStringLiteral("周线")), traditional ? QStringLiteral("週線") : QStringLiteral("周线"));
    const QLocale l = lc.locale();
    QCOMPARE(l.language(), QLocale::Chinese);
    // The territory is checked for simplified alone, where even en_US must yield Chinese as used
    // in China.
    if (traditional) {
        QCOMPARE(l.script(), QLocale::TraditionalHanScript);
    } else {
        QCOMPARE(l.territory(), QLocale::China);
        QCOMPARE(l.script(), QLocale::SimplifiedHanScript);
    }
    // An explicit choice wins over the platform.
    lc.setScriptPreference(traditional ? ScriptPreference::Simplified : ScriptPreference::Traditional);
    QCOMPARE(lc.isTraditional(), !traditional);
}

void TstLanguageController::localizeTextFollowsScript()
{
    auto& lc = LanguageController::instance();
    lc.setScriptPreference(ScriptPreference::Simplified);
    QCOMPARE(localizeText(QStringLiteral("退出登录")), QStringLiteral("退出登录"));
    lc.setScriptPreference(ScriptPreference::Traditional);
    // No overrides are set here, so the different wording comes with the traditional script
    // itself: the phrase is swapped as a whole, not character by character.
    QCOMPARE(localizeText(QStringLiteral("退出登录")), QStringLiteral("登出"));
    QCOMPARE(localizeText(QStringLiteral("Tavo量化")), QStringLiteral("Tavo量化"));
}

void TstLanguageController::setScriptPreference_data()
{
    QTest::addColumn<QString>("priceColorMode");
    QTest::addColumn<int>("revisionBumps");
    // With "system" the price colours depend on the script, so a script change must also raise the
    // display revision; with a fixed choice such as red_up it must not.
    QTest::newRow("colours-follow-script") << "system" << 1;
    QTest::newRow("explicit-colours") << "red_up" << 0;
}

void TstLanguageController::setScriptPreference()
{
    QFETCH(QString, priceColorMode);
    QFETCH(int, revisionBumps);
    UserData::priceColorMode = priceColorMode;
    LanguageController lc;
    QSignalSpy changed(&lc, &ChangeNotifier::changed);
    QSignalSpy refreshed(&RefreshHub::instance(), &RefreshHub::refreshed);
    // Remembered rather than assumed to be 0, since the counter belongs to the process and earlier
    // rows may have raised it.
    const int revision = UserData::displayRevision().value();

    lc.setScriptPreference(ScriptPreference::System); // the current choice: nothing happens
    QCOMPARE(changed.count(), 0);
    // Choosing the current value must not write the key either.
    QVERIFY(!m_store->contains(QString::fromLatin1(LanguageController::kPreferenceKey)));

    lc.setScriptPreference(ScriptPreference::Traditional);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(UserData::displayRevision().value(), revision + revisionBumps);
    QCOMPARE(m_store->getString(QString::fromLatin1(LanguageController::kPreferenceKey)), QStringLiteral("traditional"));
    // wait() counts only a signal that arrives while it waits, so this also requires the refresh
    // to come later through the event loop and not inside setScriptPreference().
    QVERIFY(refreshed.wait(1000));

    lc.setScriptPreference(ScriptPreference::Simplified);
    QCOMPARE(m_store->getString(QString::fromLatin1(LanguageController::kPreferenceKey)), QStringLiteral("simplified"));
    QCOMPARE(changed.count(), 2);
}

void TstLanguageController::load_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("notifications");
    QTest::newRow("nothing") << QVariant() << int(ScriptPreference::System) << 0;
    QTest::newRow("traditional") << QVariant(QStringLiteral("traditional")) << int(ScriptPreference::Traditional) << 1;
    QTest::newRow("simplified") << QVariant(QStringLiteral("simplified")) << int(ScriptPreference::Simplified) << 1;
    // Stored text notifies even when the resulting preference equals the initial one.
    QTest::newRow("system") << QVariant(QStringLiteral("system")) << int(ScriptPreference::System) << 1;
    // The capital T makes the value unknown: it is read as System, but still notifies.
    QTest::newRow("unknown-text") << QVariant(QStringLiteral("Traditional")) << int(ScriptPreference::System) << 1;
    // A bool is not taken as text, so the result is the same as with nothing stored.
    QTest::newRow("wrong-type") << QVariant(true) << int(ScriptPreference::System) << 0;
}

void TstLanguageController::load()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    QFETCH(int, notifications);
    const QString key = QString::fromLatin1(LanguageController::kPreferenceKey);
    // The "nothing" row holds an invalid QVariant, which matches neither branch and leaves the key
    // absent.
    if (stored.typeId() == QMetaType::QString)
        m_store->setString(key, stored.toString());
    else if (stored.typeId() == QMetaType::Bool)
        m_store->setBool(key, stored.toBool());
    // Created after the value is stored, with the spy attached before load(), so the count covers
    // just what load() sends.
    LanguageController lc;
    QSignalSpy spy(&lc, &ChangeNotifier::changed);
    lc.load();
    QCOMPARE(int(lc.scriptPreference()), expected);
    QCOMPARE(spy.count(), notifications);
}

void TstLanguageController::localeChangeHook_data()
{
    QTest::addColumn<int>("preference");
    QTest::addColumn<QString>("priceColorMode");
    QTest::addColumn<int>("notifications");
    QTest::addColumn<int>("revisionBumps");
    // A notification needs the script to follow the system; a revision bump needs the colours to
    // follow it as well. The three rows take these conditions away one at a time.
    QTest::newRow("system-script-system-colours") << int(ScriptPreference::System) << "system" << 1 << 1;
    QTest::newRow("system-script-green-up") << int(ScriptPreference::System) << "green_up" << 1 << 0;
    QTest::newRow("explicit-script") << int(ScriptPreference::Simplified) << "system" << 0 << 0;
}

void TstLanguageController::localeChangeHook()
{
    QFETCH(int, preference);
    QFETCH(QString, priceColorMode);
    QFETCH(int, notifications);
    QFETCH(int, revisionBumps);
    // The process-wide controller is the one that watches the application object.
    auto& lc = LanguageController::instance();
    lc.setScriptPreference(ScriptPreference(preference));
    UserData::priceColorMode = priceColorMode;
    // Both preferences used in the rows give simplified under zh_CN, so a later switch to
    // traditional can come only from the event.
    QVERIFY(!lc.isTraditional());
    // Attached after the preference is set, so that change is not counted.
    QSignalSpy spy(&lc, &ChangeNotifier::changed);
    const int revision = UserData::displayRevision().value();

    // The platform switches to Taiwan and tells the application object.
    Facilities::set<SystemLocale>(std::make_shared<FixedSystemLocale>(QStringLiteral("zh_TW")));
    // sendEvent() delivers before it returns, so the event can live on the stack and the checks
    // need no waiting.
    QEvent event(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);

    QCOMPARE(spy.count(), notifications);
    QCOMPARE(UserData::displayRevision().value(), revision + revisionBumps);
    // An explicit simplified choice stays in force although the platform is now zh_TW.
    QCOMPARE(lc.isTraditional(), preference == int(ScriptPreference::System));
}

// Creates the application object that localeChangeHook() sends its event to, then runs the tests.
// The moc file is included below because the Q_OBJECT class is declared in a source file, not a
// header.
QTEST_MAIN(TstLanguageController)
#include "tst_language_controller.moc"

/*
 * Checks how UserData fills its static settings from the preferences file, and where session data
 * ends up. Tests write a file through loadWith, which also runs the load and waits for it, and
 * then compare the static fields. Because a finished load makes later ones do nothing, state must
 * be reset before a test can load again. The last test follows a token and a user through
 * AuthService into the secret store and the preferences file.
 */
#include "account/auth_service.h"
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "store/security_settings.h"
#include "store/user_data.h"
#include "session_fixture.h"
#include "test_env.h"

#include <QFile>
#include <QtTest>

using namespace tavo;

// One environment serves the whole class, so separation between tests rests on init() and on
// loadWith rewriting the preferences.
class TstUserData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<test::TestEnv>();
        // Installed once, before any test loads, and left in place for the run.
        AuthService::installSessionHooks();
    }
    void init();
    void cleanupTestCase() { m_env.reset(); }

    void firstStartGivesDefaults();
    void storedValuesOfEveryType();
    void hiddenTags_data();
    void hiddenTags();
    void fingerprintRestore();
    void windowSizeNeedsBothValues();
    void secondLoadReadsNothing();
    void wrongTypedValueKeepsDefault();
    void sessionSecretsStayOutOfPreferences();

private:
    // Writes a preferences file, then loads UserData from it.
    void loadWith(const std::function<void(PreferencesStore&)>& fill);
    std::unique_ptr<test::TestEnv> m_env;
};

// UserData and AuthService keep static state that outlives a test. Without the reset the loaded
// mark would stay set and the next load would read nothing; secrets left behind could supply a
// token to a test that expects none.
void TstUserData::init()
{
    UserData::resetToDefaults();
    AuthService::resetForTests();
    m_env->secrets().values.clear();
}

// The QVERIFY macros return from this helper only. After a failure here the calling test still
// runs on, so its later mismatches may just be consequences.
void TstUserData::loadWith(const std::function<void(PreferencesStore&)>& fill)
{
    QVERIFY(test::rewriteDefaultPreferences(fill));
    bool done = false;
    UserData::load([&] { done = true; });
    // The load may finish after the call returns, so this waits; done is captured by reference and
    // must outlive the callback.
    QTRY_VERIFY(done);
}

void TstUserData::firstStartGivesDefaults()
{
    // Until load the strategy list is at its narrowest; a first start gives it 226.
    QCOMPARE(UserData::strategyListWidth, 180.0);
    // An empty fill stands for a first start: no key is present, so each value below is a default.
    loadWith([](PreferencesStore&) {});
    QVERIFY(UserData::loaded);
    QCOMPARE(UserData::klineCount, 140);
    QCOMPARE(UserData::stockListWidth, 226.0);
    QCOMPARE(UserData::strategyListWidth, 226.0);
    QCOMPARE(UserData::showMacd, true);
    QCOMPARE(UserData::macdZhixingStyle, false);
    QCOMPARE(UserData::macdHeightFactor, 0.2);
    QCOMPARE(UserData::showRsi, false);
    QCOMPARE(UserData::showBrickChart, true);
    QCOMPARE(UserData::brickHeightFactor, 0.2);
    QCOMPARE(UserData::brick4x4Mode, true);
    QCOMPARE(UserData::showBrickTurns, true);
    QCOMPARE(UserData::showShakeoutMarks, false);
    QCOMPARE(UserData::showSingleNeedleMarks, true);
    QCOMPARE(UserData::showZhixingShort, true);
    QCOMPARE(UserData::showZhixingLong, true);
    QCOMPARE(UserData::enabledMaMask, 0);
    QCOMPARE(UserData::showFvg, true);
    QCOMPARE(UserData::showHistoryFvg, false);
    QCOMPARE(UserData::showAmvMarks, false);
    QCOMPARE(UserData::volumeOpacity, 0.7);
    QCOMPARE(UserData::animateStockSwitch, false);
    QCOMPARE(UserData::showPulseAnimation, false);
    QCOMPARE(UserData::complianceMode, false);
    QCOMPARE(UserData::colorBlindMode, false);
    QCOMPARE(UserData::priceColorMode, QStringLiteral("system"));
    QCOMPARE(UserData::forceAspectRatio, false);
    QCOMPARE(UserData::textScaleFactor, 1.0);
    QCOMPARE(UserData::themeScheme, QStringLiteral("standard"));
    QCOMPARE(UserData::hiddenTags, (QList<int>{1, 4, 8}));
    QCOMPARE(UserData::trustedFingerprints.size(), 6);
    QCOMPARE(UserData::trustedFingerprints, SecuritySettings::current().builtInFingerprints());
    // The size below is the default 1440 by 900; this flag tells it apart from a size the user
    // left behind.
    QCOMPARE(UserData::hasStoredWindowSize, false);
    QCOMPARE(UserData::windowWidth, 1440.0);
    QCOMPARE(UserData::windowHeight, 900.0);
    // The position has no default: it stays empty until one is stored.
    QVERIFY(!UserData::windowX);
    QCOMPARE(UserData::windowMaximized, false);
    QCOMPARE(UserData::token(), QString());
    QVERIFY(!UserData::currentUser());
    QCOMPARE(UserData::useProductionHost(), true);
}

// Every value differs from its default, so a key that was not read would show.
void TstUserData::storedValuesOfEveryType()
{
    loadWith([](PreferencesStore& s) {
        s.setInt("global_kline_count", 200);
        s.setDouble("global_stock_list_width", 300.5);
        s.setDouble("global_strategy_list_width", 250.5);
        s.setBool("global_show_macd", false);
        s.setString("global_price_color_mode", "green_up");
        s.setString("global_theme_scheme", "sakura");
        // Negative positions are kept as they are, not clamped to 0; a window on a screen to the
        // left of the main one has such an x.
        s.setDouble("window_x", -20);
        s.setDouble("window_y", 40);
        s.setBool("window_maximized", true);
        s.setBool("productHost", false);
        // The user is stored as JSON text under a single key and parsed during load.
        s.setString("user_info_v2", R"({"id":7,"phone":"13800000000","nickname":"测试"})");
    });
    QCOMPARE(UserData::klineCount, 200);
    QCOMPARE(UserData::stockListWidth, 300.5);
    QCOMPARE(UserData::strategyListWidth, 250.5);
    QCOMPARE(UserData::showMacd, false);
    QCOMPARE(UserData::priceColorMode, QStringLiteral("green_up"));
    QCOMPARE(UserData::themeScheme, QStringLiteral("sakura"));
    QCOMPARE(UserData::windowX, std::optional<double>(-20));
    QCOMPARE(UserData::windowY, std::optional<double>(40));
    QCOMPARE(UserData::windowMaximized, true);
    QCOMPARE(UserData::useProductionHost(), false);
    QVERIFY(UserData::currentUser());
    QCOMPARE(UserData::currentUser()->id, 7);
    QCOMPARE(UserData::currentUser()->nickname, QStringLiteral("测试"));
}

void TstUserData::hiddenTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");
    // An empty text is a choice of no hidden tags, and differs from a missing key, which gives 1,
    // 4, 8.
    QTest::newRow("empty") << "" << QList<int>{};
    // Parts are trimmed and those that are not numbers are dropped, so 4 and 8 remain while x does
    // not spoil the list.
    QTest::newRow("4, x,8") << "4, x,8" << QList<int>{4, 8};
    QTest::newRow("duplicates") << "2,2, 2" << QList<int>{2};
    QTest::newRow("default") << "1,4,8" << QList<int>{1, 4, 8};
    // The stored order is kept, not sorted.
    QTest::newRow("order kept") << "8,1" << QList<int>{8, 1};
}

void TstUserData::hiddenTags()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    loadWith([&](PreferencesStore& s) { s.setString("global_hidden_tags", text); });
    QCOMPARE(UserData::hiddenTags, expected);
}

// Stored entries are added after the built-in ones, and bad or repeated entries are skipped one by
// one without giving up the rest.
void TstUserData::fingerprintRestore()
{
    const QString first = PinnedFingerprint{"AA11", "sig-one", false}.toJsonText();
    const QString again = PinnedFingerprint{"AA11", "sig-two", true}.toJsonText();
    const QString other = PinnedFingerprint{"BB22", "sig-three", true}.toJsonText();
    const QString builtIn = SecuritySettings::current().builtInEntryTexts.first();
    loadWith([&](PreferencesStore& s) {
        // Of the six entries joined by a bar, the first repeats a built-in, the third is not valid
        // JSON, the fourth repeats AA11 and the fifth has a number where text belongs. AA11 and
        // BB22 are left, so 6 built-in plus 2 makes 8.
        s.setString("global_ssl_fingerprints_v2", QStringList{builtIn, first, "{broken", again, R"({"f":5})", other}.join('|'));
    });
    const auto& list = UserData::trustedFingerprints;
    QCOMPARE(list.size(), 8);
    QCOMPARE(list[6].fingerprint, QStringLiteral("AA11"));
    // On a repeated fingerprint the first entry wins, so signature and signing come from it and
    // not from the later one.
    QCOMPARE(list[6].signature, QStringLiteral("sig-one"));
    QCOMPARE(list[6].signing, false);
    QCOMPARE(list[7].fingerprint, QStringLiteral("BB22"));
}

void TstUserData::windowSizeNeedsBothValues()
{
    loadWith([](PreferencesStore& s) { s.setDouble("window_width", 1200); });
    QCOMPARE(UserData::hasStoredWindowSize, false);
    // The lone width is still applied, next to the default height, although the pair does not
    // count as stored.
    QCOMPARE(UserData::windowWidth, 1200.0);
    QCOMPARE(UserData::windowHeight, 900.0);

    // Needed within the test because a second load without a reset would read nothing.
    UserData::resetToDefaults();
    loadWith([](PreferencesStore& s) {
        s.setDouble("window_width", 1200);
        s.setDouble("window_height", 750);
    });
    QCOMPARE(UserData::hasStoredWindowSize, true);
}

void TstUserData::secondLoadReadsNothing()
{
    loadWith([](PreferencesStore& s) { s.setInt("global_kline_count", 100); });
    QCOMPARE(UserData::klineCount, 100);
    // Now the stored value (60), the one first loaded (100) and the one in memory (80) all differ,
    // so the result tells which source was used.
    writeIntPreference("global_kline_count", 60);
    UserData::klineCount = 80;
    bool called = false;
    UserData::load([&] { called = true; });
    // Checked without waiting: when already loaded, load calls back before it returns.
    QVERIFY(called);
    QCOMPARE(UserData::klineCount, 80);
}

// A value of the wrong type costs only its own setting, and the load still completes. The opacity
// is a double, so even the integer 1 is refused and 0.7 stays.
void TstUserData::wrongTypedValueKeepsDefault()
{
    loadWith([](PreferencesStore& s) {
        s.setString("global_kline_count", "many");
        s.setInt("global_volume_opacity", 1);
    });
    QCOMPARE(UserData::klineCount, 140);
    QCOMPARE(UserData::volumeOpacity, 0.7);
}

void TstUserData::sessionSecretsStayOutOfPreferences()
{
    loadWith([](PreferencesStore& s) { s.setString("token", "legacy-clear-token"); });
    // A token left in the file by an older build moves to the secret store.
    QCOMPARE(UserData::token(), QStringLiteral("legacy-clear-token"));
    bool stored = false;
    AuthService::storeToken("tok-SECRET-123", [&](bool) { stored = true; });
    QTRY_VERIFY(stored);
    UserInfo u;
    u.phone = "13900000000";
    bool userStored = false;
    AuthService::setCurrentUser(u, [&] { userStored = true; });
    QTRY_VERIFY(userStored);
    // Forces pending changes to disk, since the checks below read the raw bytes of the file.
    QVERIFY(Preferences::instance()->flush());

    QFile f(Preferences::instance()->filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(!text.contains("tok-SECRET-123"));
    QVERIFY(!text.contains("legacy-clear-token"));
    // The phone number does belong in the preferences. Finding it also proves that the file was
    // written after the token was stored, so the two checks above are not passing on an empty
    // file.
    QVERIFY(text.contains("13900000000"));
    // The newer token has replaced the one moved over from the file.
    QCOMPARE(m_env->secrets().values.value("token"), QStringLiteral("tok-SECRET-123"));
}

QTEST_GUILESS_MAIN(TstUserData)
#include "tst_user_data.moc"

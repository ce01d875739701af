/*
 * Exercises the singleton that holds the app settings sent as a JSON document: poll periods,
 * holidays, feature flags, reminder types, disclaimers and text overrides. Most tests hand a
 * literal to parse() and read the outcome back through the store's getters, the language
 * controller and the feature lookup. Others go through the steps around parse(): applying a
 * fetched document, loading the cached one, and a request to a local server, judged by captured
 * log lines. Store, language controller and log sink are shared by the whole process, so init()
 * must reset them before a test and cleanup() detach what belongs to it.
 */
#include "config/reminder_type_definition.h"
#include "net/api_client.h"
#include "config/app_config_store.h"
#include "base/json_reader.h"
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "config/feature_flags.h"
#include "platform/logger.h"
#include "text/language_controller.h"
#include "support/test_env.h"
#include "recording_presenter.h"
#include "test_server.h"
#include "tools/devserver/config_documents.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tavo;

namespace {
// Takes the text as UTF-8. A literal that does not parse ends the whole run through qFatal, so a
// typing slip in a test cannot pass for a refused document.
Json doc(const char* text)
{
    auto v = json::parse(QByteArray(text));
    if (!v)
        qFatal("bad test JSON: %s", text);
    return *v;
}
} // namespace

class TstAppConfigStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void defaults();
    void pollBounds_data();
    void pollBounds();
    void textsAndVersion();
    void featureFlagsStartFromDefaults();
    void holidays_data();
    void holidays();
    void reminderSchema();
    void reminderSchemaWithoutUsableEntryKeepsPrevious();
    void textOverridesGoToLanguageController();
    void malformedNumberAppliesNothing_data();
    void malformedNumberAppliesNothing();
    void revisionOncePerDocument();
    void cachedDocumentAndNetworkDocument();
    void unreadableCacheLogsOnce();
    void devServerDocumentIsComplete();
    void fetchWithoutServerKeepsCachedDocument();
    void fetchGivesUpAfterFiveSeconds();

private:
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<PreferencesStore> m_prefs;
    QStringList m_lines;
};

// The environment comes first because the preferences file lives in its directory. With the store
// reset before each data row, the rows that expect no change compare against the built-in values.
void TstAppConfigStore::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_prefs = std::make_unique<PreferencesStore>(m_env->configDir() + "/preferences.json");
    m_prefs->load();
    Preferences::attach(m_prefs.get());
    AppConfigStore::instance().resetForTests();
    LanguageController::instance().applyTextOverrides({});
    m_lines.clear();
    Log::setSink([this](Log::Level, const QString&, const QString& line) { m_lines << line; });
}

// Undoes init() in reverse: the sink captures this object, and Preferences must let go of the raw
// pointer before its target is destroyed. The environment goes last, after the store whose file
// lies in its directory.
void TstAppConfigStore::cleanup()
{
    Log::setSink({});
    Preferences::attach(nullptr);
    m_prefs.reset();
    m_env.reset();
}

void TstAppConfigStore::defaults()
{
    const AppConfigStore& s = AppConfigStore::instance();
    QCOMPARE(s.complianceDisclaimer(), QStringLiteral("行情延时展示 · 仅供客观量化与复盘 · 不构成投资建议"));
    QCOMPARE(s.complianceDisclaimerCompactLine1(), QStringLiteral("行情延时展示 · 仅供量化与复盘"));
    QCOMPARE(s.complianceDisclaimerCompactLine2(), QStringLiteral("不构成任何投资建议"));
    QVERIFY(s.quotePollSeconds() >= 10);
    QVERIFY(s.sentimentPollSeconds() >= 10);
    QVERIFY(s.calendarDays() >= 7 && s.calendarDays() <= 90);
    QCOMPARE(s.featureFlags(), defaultFeatureFlags());
    QCOMPARE(s.holidays().size(), 8);
    QVERIFY(!s.reminderTypes());
}

void TstAppConfigStore::pollBounds_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected"); // -1: the default stays

    // Poll periods below 10 are ignored, not raised to 10, and fractions are cut: 12.9 gives 12,
    // while 9.99 stays under the limit. Calendar days below 7 are ignored too, but values above 90
    // are lowered to 90.
    QTest::newRow("quote 5 ignored") << "quote_poll_sec" << "5" << -1;
    QTest::newRow("quote 12.9 truncated") << "quote_poll_sec" << "12.9" << 12;
    QTest::newRow("quote 10 taken") << "quote_poll_sec" << "10" << 10;
    QTest::newRow("quote 9.99 ignored") << "quote_poll_sec" << "9.99" << -1;
    QTest::newRow("quote negative ignored") << "quote_poll_sec" << "-30" << -1;
    QTest::newRow("quote beyond int ignored") << "quote_poll_sec" << "1e12" << -1;
    QTest::newRow("quote null ignored") << "quote_poll_sec" << "null" << -1;
    QTest::newRow("sentiment 45") << "sentiment_poll_sec" << "45" << 45;
    QTest::newRow("sentiment 9 ignored") << "sentiment_poll_sec" << "9" << -1;
    QTest::newRow("days 365 capped") << "emotion_calendar_days" << "365" << 90;
    QTest::newRow("days 91 capped") << "emotion_calendar_days" << "91" << 90;
    QTest::newRow("days 90") << "emotion_calendar_days" << "90" << 90;
    QTest::newRow("days 7") << "emotion_calendar_days" << "7" << 7;
    QTest::newRow("days 6 ignored") << "emotion_calendar_days" << "6" << -1;
    QTest::newRow("days 7.9 truncated") << "emotion_calendar_days" << "7.9" << 7;
    QTest::newRow("days 6.9 ignored") << "emotion_calendar_days" << "6.9" << -1;
}

void TstAppConfigStore::pollBounds()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, expected);
    AppConfigStore& s = AppConfigStore::instance();
    auto read = [&]() {
        if (key == "quote_poll_sec")
            return s.quotePollSeconds();
        if (key == "sentiment_poll_sec")
            return s.sentimentPollSeconds();
        return s.calendarDays();
    };
    const int before = read();
    // parse() succeeds even where the value is ignored. A null or a number out of range is skipped
    // by itself, whereas a value of the wrong type refuses the whole document, as
    // malformedNumberAppliesNothing() shows.
    QVERIFY(s.parse(doc(QStringLiteral(R"({"market_poll":{"%1":%2}})").arg(key, value).toUtf8().constData())));
    QCOMPARE(read(), expected < 0 ? before : expected);
}

void TstAppConfigStore::textsAndVersion()
{
    AppConfigStore& s = AppConfigStore::instance();
    // Texts are trimmed, and one that is blank after trimming leaves the default. The number 7 is
    // taken as the text 7, so these fields are laxer than the numeric ones.
    QVERIFY(s.parse(doc(R"({"config_version":" 2025.12 ","compliance_disclaimer":"  ","compliance_disclaimer_compact_line1":" A ","compliance_disclaimer_compact_line2":7})")));
    QCOMPARE(s.version(), QStringLiteral("2025.12"));
    QCOMPARE(s.complianceDisclaimer(), QStringLiteral("行情延时展示 · 仅供客观量化与复盘 · 不构成投资建议"));
    QCOMPARE(s.complianceDisclaimerCompactLine1(), QStringLiteral("A"));
    QCOMPARE(s.complianceDisclaimerCompactLine2(), QStringLiteral("7"));
    QVERIFY(s.parse(doc(R"({"config_version":42})")));
    QCOMPARE(s.version(), QStringLiteral("42"));
}

void TstAppConfigStore::featureFlagsStartFromDefaults()
{
    AppConfigStore& s = AppConfigStore::instance();
    // The document's booleans are laid over the default flags. Unknown names are stored as well,
    // and a name found in neither place counts as enabled.
    QVERIFY(s.parse(doc(R"({"feature_flags":{"market_dragon_tiger":false,"market_daily_wrap":"false","new_thing":false}})")));
    QVERIFY(!isFeatureEnabled("market_dragon_tiger"));
    QVERIFY(isFeatureEnabled("market_daily_wrap")); // a text is no boolean
    QVERIFY(!isFeatureEnabled("new_thing"));
    QVERIFY(isFeatureEnabled("never_heard_of"));
    QVERIFY(isFeatureEnabled("washout_from_dzh"));

    // A later document without the key turns it back on; one without the section keeps the map.
    QVERIFY(s.parse(doc(R"({"market_poll":{}})")));
    QVERIFY(!isFeatureEnabled("market_dragon_tiger"));
    // A section of the wrong type is treated as missing and keeps the previous flags. The empty
    // object below is a real section: it starts again from the defaults, which drops both
    // switched-off flags.
    QVERIFY(s.parse(doc(R"({"feature_flags":"off"})")));
    QVERIFY(!isFeatureEnabled("market_dragon_tiger"));
    QVERIFY(s.parse(doc(R"({"feature_flags":{}})")));
    QVERIFY(isFeatureEnabled("market_dragon_tiger"));
    QVERIFY(isFeatureEnabled("new_thing"));
}

void TstAppConfigStore::holidays_data()
{
    QTest::addColumn<QString>("holidays");
    QTest::addColumn<QStringList>("expected"); // empty: the built-in set stays

    QTest::newRow("empty list") << "[]" << QStringList();
    QTest::newRow("blank texts") << R"(["", "  "])" << QStringList();
    QTest::newRow("not a list") << R"("01-01")" << QStringList();
    QTest::newRow("one date") << R"([" 2026-02-17 "])" << QStringList{"2026-02-17"};
    // The two equal dates become one entry, the number becomes text, and the blank and null
    // entries are dropped. 20260101 shows that the form of a date is not checked.
    QTest::newRow("duplicates merge, numbers as text")
        << R"(["05-01","05-01",20260101,"",null])" << QStringList{"05-01", "20260101"};
}

void TstAppConfigStore::holidays()
{
    QFETCH(QString, holidays);
    QFETCH(QStringList, expected);
    AppConfigStore& s = AppConfigStore::instance();
    const QSet<QString> before = s.holidays();
    QVERIFY(s.parse(doc(QStringLiteral(R"({"market_poll":{"holidays":%1}})").arg(holidays).toUtf8().constData())));
    // A usable list replaces the built-in set instead of adding to it; one without a usable entry
    // leaves it alone.
    if (expected.isEmpty())
        QCOMPARE(s.holidays(), before);
    else
        QCOMPARE(s.holidays(), QSet<QString>(expected.begin(), expected.end()));
}

void TstAppConfigStore::reminderSchema()
{
    AppConfigStore& s = AppConfigStore::instance();
    // Of the five entries two survive, in document order. The text, the entry with an empty key
    // and the one without a label are skipped without refusing the document.
    QVERIFY(s.parse(doc(R"({"reminder_schema":[
        {"key":" priceHigh ","label":" 价格上涨到 ","needsValue":true,"unit":"元","supportedKlts":["103","102","103"]},
        "not an object",
        {"key":"","label":"无键"},
        {"key":"noLabel"},
        {"key":"indexDeepV","label":"指数探底","defaultValue":1.3,"minValue":1.1,"maxValue":10,"isIndexOnly":true,"enabled":false,"category":" 盘中资金与异动 ","subtitle":"  "}
    ]})")));
    const auto& types = s.reminderTypes();
    QVERIFY(types);
    QCOMPARE(types->size(), 2);
    const ReminderTypeDefinition& a = types->at(0);
    QCOMPARE(a.key, QStringLiteral("priceHigh"));
    QCOMPARE(a.label, QStringLiteral("价格上涨到"));
    QCOMPARE(a.category, QStringLiteral("策略与技术指标"));
    QVERIFY(a.needsValue);
    QCOMPARE(a.supportedKlts, (QStringList{"103", "102"}));
    const ReminderTypeDefinition& b = types->at(1);
    QCOMPARE(b.defaultValue, std::optional<double>(1.3));
    QCOMPARE(b.minValue, std::optional<double>(1.1));
    QCOMPARE(b.maxValue, std::optional<double>(10));
    QVERIFY(b.isIndexOnly);
    QVERIFY(!b.enabled);
    QVERIFY(!b.subtitle);
    QCOMPARE(b.category, QStringLiteral("盘中资金与异动"));
}

void TstAppConfigStore::reminderSchemaWithoutUsableEntryKeepsPrevious()
{
    AppConfigStore& s = AppConfigStore::instance();
    QVERIFY(s.parse(doc(R"({"reminder_schema":[{"key":"a","label":"甲"}]})")));
    QCOMPARE(s.reminderTypes()->size(), 1);
    // Three ways to be unusable: entries without a label to show, an empty list, and an object in
    // place of a list. parse() still succeeds, and the list from the first document stays.
    QVERIFY(s.parse(doc(R"({"reminder_schema":[{"key":"b"},{"key":"c","label":"  "}]})")));
    QVERIFY(s.parse(doc(R"({"reminder_schema":[]})")));
    QVERIFY(s.parse(doc(R"({"reminder_schema":{"key":"d","label":"丁"}})")));
    QCOMPARE(s.reminderTypes()->size(), 1);
    QCOMPARE(s.reminderTypes()->at(0).key, QStringLiteral("a"));

    // The label is tested as it is displayed, with the document's own overrides in force.
    QVERIFY(s.parse(doc(R"({"text_hotfix":{"隐":""},"reminder_schema":[{"key":"e","label":"隐"}]})")));
    QCOMPARE(s.reminderTypes()->at(0).key, QStringLiteral("a"));
}

void TstAppConfigStore::textOverridesGoToLanguageController()
{
    AppConfigStore& s = AppConfigStore::instance();
    const LanguageController& lc = LanguageController::instance();
    QVERIFY(s.parse(doc(R"({"text_hotfix":{"自选":"自选股","n":5,"gone":null}})")));
    QCOMPARE(lc.textOverrides(), (QHash<QString, QString>{{"自选", "自选股"}, {"n", "5"}}));
    const int revision = lc.revision();
    QVERIFY(s.parse(doc(R"({"text_hotfix":[1]})"))); // not an object: the overrides stay
    QVERIFY(s.parse(doc(R"({})")));
    QCOMPARE(lc.revision(), revision);
    QCOMPARE(lc.textOverrides().size(), 2);
    // An empty object clears the overrides, unlike an empty holiday list or schema, which keeps
    // what was there.
    QVERIFY(s.parse(doc(R"({"text_hotfix":{}})")));
    QVERIFY(lc.textOverrides().isEmpty());
}

void TstAppConfigStore::malformedNumberAppliesNothing_data()
{
    QTest::addColumn<QString>("tail");
    // The valid 99 stands before the malformed value, so a parser that applied fields as it read
    // them would leave it behind.
    QTest::newRow("poll period as text") << R"("market_poll":{"sentiment_poll_sec":99,"quote_poll_sec":"30"})";
    QTest::newRow("calendar as bool") << R"("market_poll":{"emotion_calendar_days":true})";
    QTest::newRow("reminder minimum as text") << R"("reminder_schema":[{"key":"k","label":"l","minValue":"1"}])";
}

// Shows that parse() is all or nothing. The version, flag and override placed ahead of the bad
// value are well formed, so if they took effect the checks below would see them.
void TstAppConfigStore::malformedNumberAppliesNothing()
{
    QFETCH(QString, tail);
    AppConfigStore& s = AppConfigStore::instance();
    const int languageRevision = LanguageController::instance().revision();
    QSignalSpy spy(&s.revision(), &ChangeNotifier::changed);
    const int revision = s.revision().value();
    QString error;
    const QString text = QStringLiteral(R"({"config_version":"v9","feature_flags":{"market_money_flow":false},)"
                                        R"("text_hotfix":{"a":"b"},%1})")
                             .arg(tail);
    QVERIFY(!s.parse(doc(text.toUtf8().constData()), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(s.version(), AppConfigStore::builtInVersion());
    QVERIFY(isFeatureEnabled("market_money_flow"));
    QCOMPARE(s.sentimentPollSeconds(), AppConfigStore::kDefaultSentimentPollSeconds);
    QVERIFY(!s.reminderTypes());
    QCOMPARE(LanguageController::instance().revision(), languageRevision);
    QVERIFY(LanguageController::instance().textOverrides().isEmpty());
    QCOMPARE(s.revision().value(), revision);
    QCOMPARE(spy.count(), 0);
}

void TstAppConfigStore::revisionOncePerDocument()
{
    AppConfigStore& s = AppConfigStore::instance();
    QSignalSpy spy(&s.revision(), &ChangeNotifier::changed);
    const int start = s.revision().value();
    // Three sections in one document raise the counter once, so listeners are told of the finished
    // state and not of one step per section.
    QVERIFY(s.parse(doc(R"({"config_version":"a","market_poll":{"quote_poll_sec":20,"holidays":["01-01"]},"feature_flags":{"x":true}})")));
    QCOMPARE(s.revision().value(), start + 1);
    QVERIFY(s.parse(doc("{}"))); // an applied document, even an empty one, is announced
    QCOMPARE(s.revision().value(), start + 2);
    QCOMPARE(spy.count(), 2);
}

void TstAppConfigStore::cachedDocumentAndNetworkDocument()
{
    // Network document: applied, logged, cached.
    applyFetchedAppConfig(doc(R"({"config_version":"net-1","market_poll":{"quote_poll_sec":15}})"));
    QCOMPARE(AppConfigStore::instance().quotePollSeconds(), 15);
    QVERIFY(m_lines.contains(QStringLiteral("App config updated from network (net-1)")));
    const auto cached = readStringPreference(kAppConfigCacheKey);
    QVERIFY(cached);
    QCOMPARE(*cached, QStringLiteral(R"({"config_version":"net-1","market_poll":{"quote_poll_sec":15}})"));

    // A malformed network document is neither applied nor cached.
    m_lines.clear();
    applyFetchedAppConfig(doc(R"({"config_version":"net-2","market_poll":{"quote_poll_sec":"x"}})"));
    QCOMPARE(AppConfigStore::instance().version(), QStringLiteral("net-1"));
    // The last good document stays in the cache, so the next start does not meet the malformed
    // one.
    QCOMPARE(*readStringPreference(kAppConfigCacheKey), *cached);
    QCOMPARE(m_lines.size(), 1);
    QVERIFY(m_lines[0].startsWith(QStringLiteral("Failed to fetch app config: ")));

    // Next start: the cache is applied before anything else.
    AppConfigStore::instance().resetForTests();
    m_lines.clear();
    loadCachedAppConfig();
    QCOMPARE(AppConfigStore::instance().quotePollSeconds(), 15);
    QCOMPARE(m_lines, QStringList{QStringLiteral("App config loaded from cache (net-1)")});
}

void TstAppConfigStore::unreadableCacheLogsOnce()
{
    // Two ways to fail: text that is no JSON, and JSON that parse() refuses because a number is
    // given as a list. Both end in one log line and an unchanged revision.
    const QStringList bad{QStringLiteral("{not json"), QStringLiteral(R"({"market_poll":{"quote_poll_sec":[1]}})")};
    for (const QString& text : bad) {
        m_lines.clear();
        m_prefs->setString(kAppConfigCacheKey, text);
        const int revision = AppConfigStore::instance().revision().value();
        loadCachedAppConfig();
        QCOMPARE(AppConfigStore::instance().revision().value(), revision);
        QCOMPARE(m_lines.size(), 1);
        QVERIFY2(m_lines[0].startsWith(QStringLiteral("Failed to load cached app config: ")), qPrintable(m_lines[0]));
    }
    // A list, or a stored value of another type, is not a document either.
    m_lines.clear();
    // Well-formed JSON without an object at the top is passed over silently, with no log line.
    m_prefs->setString(kAppConfigCacheKey, QStringLiteral("[1]"));
    loadCachedAppConfig();
    QVERIFY(m_lines.isEmpty());
    // The key now holds an integer, so reading it as text fails and is logged once.
    m_prefs->setInt(kAppConfigCacheKey, 3);
    loadCachedAppConfig();
    QCOMPARE(m_lines.size(), 1);
    QVERIFY(m_lines[0].startsWith(QStringLiteral("Failed to load cached app config: ")));
    QCOMPARE(AppConfigStore::instance().version(), AppConfigStore::builtInVersion());
}

void TstAppConfigStore::devServerDocumentIsComplete()
{
    AppConfigStore& s = AppConfigStore::instance();
    QString error;
    // Runs the development server's document through the same parse() as a fetched one, so the two
    // cannot drift apart unnoticed; on refusal the message is printed.
    QVERIFY2(s.parse(dev::appConfigDocument(), &error), qPrintable(error));
    QCOMPARE(s.version(), QStringLiteral("dev-2025.12.1"));
    QVERIFY(!LanguageController::instance().textOverrides().isEmpty());
    QCOMPARE(s.featureFlags(), defaultFeatureFlags());
    QCOMPARE(s.quotePollSeconds(), 30);
    QVERIFY(s.holidays().contains(QStringLiteral("2026-02-17")));
    QVERIFY(s.holidays().contains(QStringLiteral("10-01")));
    QVERIFY(s.reminderTypes());
    QCOMPARE(s.reminderTypes()->size(), 25);
    QCOMPARE(s.reminderTypes()->at(2).supportedKlts, (QStringList{"101", "102", "103"}));
}

void TstAppConfigStore::fetchWithoutServerKeepsCachedDocument()
{
    auto presenter = test::RecordingPresenter::install();
    ApiClient::instance().resetForTests();
    // Obtains a port with no listener: the server binds one, reports it and is destroyed at the
    // end of the scope, so a connection to it fails.
    quint16 port = 0;
    {
        test::TestServer gone;
        QVERIFY(gone.start());
        port = gone.port();
    }
    ApiClient::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    m_prefs->setString(kAppConfigCacheKey, QStringLiteral(R"({"config_version":"cached-7","market_poll":{"quote_poll_sec":25}})"));
    loadCachedAppConfig();
    m_lines.clear();
    // Read after the cache was applied, which itself raises the counter; from here on the failed
    // fetch must not move it.
    const int revision = AppConfigStore::instance().revision().value();

    fetchAppConfig();
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(m_lines.cbegin(), m_lines.cend(),
                                         [](const QString& l) { return l.startsWith(QStringLiteral("Failed to fetch app config: ")); }),
                             10000);
    // Gives a second log line or a toast time to turn up before they are counted.
    QTest::qWait(50);
    QStringList configLines;
    for (const QString& l : m_lines)
        if (l.contains(QStringLiteral("app config")))
            configLines << l;
    QCOMPARE(configLines.size(), 1);
    QCOMPARE(AppConfigStore::instance().version(), QStringLiteral("cached-7"));
    QCOMPARE(AppConfigStore::instance().quotePollSeconds(), 25);
    QCOMPARE(AppConfigStore::instance().revision().value(), revision);
    QVERIFY(presenter->toasts().isEmpty());
    test::RecordingPresenter::uninstall();
}

void TstAppConfigStore::fetchGivesUpAfterFiveSeconds()
{
    auto presenter = test::RecordingPresenter::install();
    // Replaces real time, so the five-second limit is tested without waiting for it. It is in
    // place before the client is reset and the request starts.
    ManualClock& clock = m_env->useManualClock();
    ApiClient::instance().resetForTests();
    test::TestServer server;
    QVERIFY(server.start());
    test::HttpResponse hang;
    hang.action = test::HttpResponse::Action::Hang;
    server.route("GET", QStringLiteral("app/config"), hang);
    ApiClient::setBaseUrl(server.baseUrl());

    fetchAppConfig();
    // The clock may move only once the request has reached the server; until then the timeout
    // might not be running, and the advance would be lost on it.
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(QStringLiteral("app/config")), 1, 10000);
    QTest::qWait(50);
    // 4999 ms must not be enough and one more must be, which pins the limit at 5000. The real wait
    // after the advance lets a premature failure show itself.
    clock.advance(4999);
    QTest::qWait(50);
    QVERIFY(m_lines.filter(QStringLiteral("Failed to fetch app config")).isEmpty());
    clock.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(m_lines.filter(QStringLiteral("Failed to fetch app config")).size(), 1, 5000);
    // No repeat, no toast.
    clock.advance(2000);
    QTest::qWait(100);
    QCOMPARE(server.requestCount(QStringLiteral("app/config")), 1);
    QVERIFY(presenter->toasts().isEmpty());
    test::RecordingPresenter::uninstall();
}

// Nothing here draws, so a core application will do; its event loop is still needed for the
// network tests.
QTEST_GUILESS_MAIN(TstAppConfigStore)
#include "tst_app_config_store.moc"

// The strategy vocabulary: the built-in catalogue, the schema laid over it, the categories, and
// the cached and fetched schema (against the development server on a real socket).
#include "base/json_reader.h"
#include "net/api_client.h"
#include "platform/logger.h"
#include "recording_presenter.h"
#include "store/preferences.h"
#include "strategy/model/condition_token.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "test_env.h"
#include "test_server.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/strategy_schema_document.h"

#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {
// Aborts the whole run on unparsable text, so a typo in a fixture cannot pass for a schema that
// the code under test rejected.
Json parse(const char* text)
{
    auto j = json::parse(QByteArray(text));
    if (!j)
        qFatal("bad fixture: %s", text);
    return *j;
}
} // namespace

// The schema, the service and the API client keep process-wide state, so the tests share it. Qt
// Test calls init() and cleanup() around each test function and each data row, which lets every
// case start from the built-in schema whatever ran before it.
class TestStrategySchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void builtInCatalogue();
    void componentJson();
    // Qt Test pairs this with maxSupportedShift() by the _data suffix; renaming one without the
    // other breaks the link.
    void maxSupportedShift_data();
    void maxSupportedShift();
    void componentsNeedIdAndValue();
    void aliasesMergeOverBuiltIn();
    void forcedValuesAndRules();
    void wrongTypeStopsTheRest();
    void categories();

    void cacheAppliedOncePerRun();
    void fetchFromDevServerOnceAndCache();
    void badFetchedSchemaIsNotCached();

private:
    // Owns the directory that holds the preferences file, so it is created before m_prefs and
    // released after it.
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<PreferencesStore> m_prefs;
    std::shared_ptr<test::RecordingPresenter> m_presenter;
};

void TestStrategySchema::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_prefs = std::make_unique<PreferencesStore>(m_env->configDir() + "/preferences.json");
    m_prefs->load();
    // Preferences gets a raw pointer while m_prefs keeps ownership, so cleanup() has to detach it
    // before the store is destroyed.
    Preferences::attach(m_prefs.get());
    m_presenter = test::RecordingPresenter::install();
    ApiClient::instance().resetForTests();
    StrategySchema::resetForTests();
    StrategyService::resetForTests();
}

void TestStrategySchema::cleanup()
{
    StrategyService::resetForTests();
    StrategySchema::resetForTests();
    ApiClient::instance().resetForTests();
    test::RecordingPresenter::uninstall();
    // Detach first, then destroy the store, then the environment whose directory it used. Any
    // other order would leave a pointer to a dead store or a store without its directory.
    Preferences::attach(nullptr);
    m_prefs.reset();
    m_env.reset();
}

void TestStrategySchema::builtInCatalogue()
{
    const QList<StrategyComponent>& all = builtInComponents();
    QCOMPARE(all.size(), 90);
    int indicators = 0;
    QSet<QString> ids;
    for (const StrategyComponent& c : all) {
        // The comparison adds 1 or 0, so this counts the indicator entries.
        indicators += c.type == ComponentType::Indicator;
        QVERIFY2(!ids.contains(c.id), qPrintable(c.id));
        ids.insert(c.id);
    }
    QCOMPARE(indicators, 73);
    // The checks by index pin the order of the catalogue as well as its content: inserting an
    // entry in the middle shifts the later ones and fails here.
    QCOMPARE(all.first().id, QStringLiteral("idx_rt_profit_ratio"));
    QCOMPARE(all.at(4).value, QStringLiteral("Close"));
    QCOMPARE(all.at(19).value, QStringLiteral("!IsLimitUp"));
    QVERIFY(all.at(19).isBoolean());
    QCOMPARE(all.at(39).defaultPeerValue, std::optional<QString>(QStringLiteral("ZxShortHit")));
    QCOMPARE(all.at(39).defaultPeerLabel, std::optional<QString>(QStringLiteral("知行短线趋势")));
    QCOMPARE(all.at(72).id, QStringLiteral("idx_fvg_bear_top"));
    QCOMPARE(all.at(81).type, ComponentType::LogicGroup);
    QCOMPARE(all.last().value, QStringLiteral("1.0"));
    QCOMPARE(all.last().type, ComponentType::Constant);
    // Descriptions on 9, 12, 14..73 and 80..83 (1-based), on no other entry.
    for (int i = 0; i < all.size(); ++i) {
        // The ranges count from 1 while at() counts from 0: at(79) is n = 80, the first entry of
        // the last range, so it must have a description.
        const int n = i + 1;
        const bool wantsDesc = n == 9 || n == 12 || (n >= 14 && n <= 73) || (n >= 80 && n <= 83);
        QVERIFY2(all.at(i).desc.has_value() == wantsDesc, qPrintable(all.at(i).id));
        // Checked in one direction only: an entry without a description must have no example, but
        // one with a description may lack it.
        if (!wantsDesc)
            QVERIFY(!all.at(i).example);
    }
    QCOMPARE(*all.at(79).example, QStringLiteral("公式原理：\n* 昨日 快速线 < 昨日 慢速线\n* 今日 快速线 > 今日 慢速线"));

    // The development server publishes the same catalogue.
    const Json doc = dev::strategySchemaDocument();
    // The size is checked before the loop because indexing a const JSON array past its end is
    // undefined behaviour.
    QCOMPARE(doc["components"].size(), std::size_t(90));
    for (int i = 0; i < all.size(); ++i) {
        // Each served entry goes through fromJson(), so this covers the reader too. The texts
        // desc, example and defaultPeerLabel are not compared.
        const StrategyComponent served = StrategyComponent::fromJson(doc["components"][std::size_t(i)]);
        QCOMPARE(served.id, all.at(i).id);
        QCOMPARE(served.label, all.at(i).label);
        QCOMPARE(served.value, all.at(i).value);
        QCOMPARE(served.type, all.at(i).type);
        QCOMPARE(served.dataType, all.at(i).dataType);
        QCOMPARE(served.category, all.at(i).category);
        QCOMPARE(served.crossGroup, all.at(i).crossGroup);
        QCOMPARE(served.defaultPeerValue, all.at(i).defaultPeerValue);
    }
}

void TestStrategySchema::componentJson()
{
    const StrategyComponent c = StrategyComponent::fromJson(
        parse(R"({"value":"X1","id":"i","type":" operator ","dataType":"bool","crossGroup":"","desc":"d"})"));
    // The type is trimmed before it is matched, and the data type "bool" is not a known name, so
    // it falls back to Number instead of failing.
    QCOMPARE(c.type, ComponentType::Operator);
    QCOMPARE(c.dataType, DataType::Number);
    // The output has its own key order, not that of the input. A missing label or category is
    // written as an empty string, while absent optional fields, and the empty crossGroup, are left
    // out.
    QCOMPARE(json::dump(c.toJson()),
             QStringLiteral(R"({"id":"i","label":"","type":"operator","dataType":"number","value":"X1","category":"","desc":"d"})"));
    const Json rsi = builtInComponents().at(45).toJson();
    QStringList keys;
    // Collects the keys in the order they are stored, so the comparison pins both the full set for
    // an entry with every optional field and the order of writing.
    for (auto it = rsi.begin(); it != rsi.end(); ++it)
        keys << json::qs(it.key());
    QCOMPARE(keys, (QStringList{"id", "label", "type", "dataType", "value", "category", "desc", "example", "crossGroup",
                                "defaultPeerValue", "defaultPeerLabel"}));
    QCOMPARE(json::qs(rsi["defaultPeerLabel"].get<std::string>()), QStringLiteral("RSI(12)"));
    QCOMPARE(StrategyComponent::fromJson(rsi), builtInComponents().at(45));
    // A number where text is expected throws; it is not converted to "1".
    QVERIFY_THROWS_EXCEPTION(StrategyFormatError, StrategyComponent::fromJson(parse(R"({"id":"a","value":1})")));
}

void TestStrategySchema::maxSupportedShift_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<int>("shift");
    QTest::addColumn<bool>("applied");
    // A fraction is cut off, not rounded: 12.7 gives 12.
    QTest::newRow("12.7") << R"({"maxSupportedShift":12.7})" << 12 << true;
    // 0 and 31 lie just outside the accepted range of 1 to 30. Such a value is ignored without an
    // exception: the default stays and the call returns false.
    QTest::newRow("0") << R"({"maxSupportedShift":0})" << kDefaultMaxSupportedShift << false;
    QTest::newRow("31") << R"({"maxSupportedShift":31})" << kDefaultMaxSupportedShift << false;
    QTest::newRow("30") << R"({"maxSupportedShift":30})" << 30 << true;
    QTest::newRow("absent") << R"({"version":"1"})" << kDefaultMaxSupportedShift << false;
    QTest::newRow("0.5 truncates to 0") << R"({"maxSupportedShift":0.5})" << kDefaultMaxSupportedShift << false;
}

void TestStrategySchema::maxSupportedShift()
{
    QFETCH(QString, schema);
    QFETCH(int, shift);
    QFETCH(bool, applied);
    // The result tells whether anything in the document took effect, so a document holding only a
    // version returns false.
    QCOMPARE(applyStrategySchema(parse(schema.toUtf8().constData())), applied);
    QCOMPARE(StrategySchema::maxSupportedShift(), shift);
}

void TestStrategySchema::componentsNeedIdAndValue()
{
    // No element is usable: the first lacks a value, the second lacks an id and the third is not
    // an object. With nothing left, the built-in list stays instead of being replaced by an empty
    // one.
    QVERIFY(!applyStrategySchema(parse(R"({"components":[{"id":"a","label":"A"},{"value":"B"},5]})")));
    QCOMPARE(StrategySchema::components().size(), 90);

    // One usable entry is enough to replace the whole catalogue: the 90 built-in components give
    // way to a list of 1, and the entry without a value is dropped.
    QVERIFY(applyStrategySchema(parse(R"({"components":[{"id":"a","value":"A","category":"自选"},{"id":"b"}]})")));
    QCOMPARE(StrategySchema::components().size(), 1);
    QCOMPARE(StrategySchema::components().first().value, QStringLiteral("A"));
    // The token reader now knows "A" as an indicator and no longer "MA5".
    QCOMPARE(ConditionToken::fromJson(parse(R"({"value":"A"})")).type, TokenType::Indicator);
    QCOMPARE(ConditionToken::fromJson(parse(R"({"value":"MA5"})")).type, TokenType::Constant);
}

void TestStrategySchema::aliasesMergeOverBuiltIn()
{
    // The key " DIF " is trimmed, and its missing label falls back to the target value. X is
    // dropped for a blank target, Y because it is not an object.
    QVERIFY(applyStrategySchema(parse(R"({"indicatorAliases":{" DIF ":{"targetValue":"MACD_DIF"},"X":{"targetValue":"  "},
        "Y":"Z","KD":{"targetValue":"K","targetLabel":" KDJ K "}}})")));
    const auto& aliases = StrategySchema::indicatorAliases();
    QCOMPARE(aliases.value(QStringLiteral("DIF")), (IndicatorAlias{QStringLiteral("MACD_DIF"), QStringLiteral("MACD_DIF")}));
    QCOMPARE(aliases.value(QStringLiteral("KD")), (IndicatorAlias{QStringLiteral("K"), QStringLiteral("KDJ K")}));
    QVERIFY(!aliases.contains(QStringLiteral("X")));
    QVERIFY(!aliases.contains(QStringLiteral("Y")));
    // This alias is not in the document, so it shows that the built-in aliases survive, unlike the
    // components, which are replaced.
    QCOMPARE(aliases.value(QStringLiteral("RSI24")).targetValue, QStringLiteral("RSI3"));
    // The alias is applied even though the token says it is a constant, and it rewrites both value
    // and label.
    const ConditionToken t = ConditionToken::fromJson(parse(R"({"type":"constant","value":"DIF"})"));
    QCOMPARE(t.value, QStringLiteral("MACD_DIF"));
    QCOMPARE(t.label, QStringLiteral("MACD_DIF"));
}

void TestStrategySchema::forcedValuesAndRules()
{
    QVERIFY(applyStrategySchema(parse(R"({"forceIndicatorValues":[" RuntimeX ","",3],
        "semanticRules":{"checkStopLossDirection":false,"nonNegativeIndicators":["Volume"," ",1],
        "boundedIndicators":{"J":{"min":-20,"max":120},"K":{"name":" KDJ "},"bad":5," ":{}}}})")));
    QVERIFY(StrategySchema::forceIndicatorValues().contains(QStringLiteral("RuntimeX")));
    // A number in a list of names is kept as its text, 3 as "3", while blank entries are skipped.
    QVERIFY(StrategySchema::forceIndicatorValues().contains(QStringLiteral("3")));
    // A built-in name that the document does not mention: forced values are added to the existing
    // set.
    QVERIFY(StrategySchema::forceIndicatorValues().contains(QStringLiteral("RuntimeHoldQty")));
    QCOMPARE(ConditionToken::fromJson(parse(R"({"value":"RuntimeX"})")).type, TokenType::Indicator);

    const SemanticRules& rules = StrategySchema::semanticRules();
    // Switches left out of the document stay on; only the one set to false changes.
    QVERIFY(rules.enabled);
    QVERIFY(!rules.checkStopLossDirection);
    QVERIFY(rules.checkTakeProfitDirection);
    // This list replaces the 18 default names instead of adding to them, so exactly the two usable
    // entries remain.
    QCOMPARE(rules.nonNegativeIndicators, (QSet<QString>{QStringLiteral("Volume"), QStringLiteral("1")}));
    QVERIFY(rules.exemptIndicators.isEmpty());
    // Only J and K remain: "bad" is not an object and the last key is blank.
    QCOMPARE(rules.boundedIndicators.size(), 2);
    // Without a name the bound takes its key, J. K gives no limits and so gets 0 to 100, and its
    // name is trimmed to "KDJ".
    QCOMPARE(rules.boundedIndicators.value("J"), (IndicatorBound{-20, 120, QStringLiteral("J")}));
    QCOMPARE(rules.boundedIndicators.value("K"), (IndicatorBound{0, 100, QStringLiteral("KDJ")}));

    // The defaults are built separately, so the rules applied above do not alter them.
    const SemanticRules defaults = SemanticRules::defaults();
    QCOMPARE(defaults.nonNegativeIndicators.size(), 18);
    QCOMPARE(defaults.boundedIndicators.value("RSI2"), (IndicatorBound{0, 100, QStringLiteral("RSI")}));
}

void TestStrategySchema::wrongTypeStopsTheRest()
{
    // The shift is applied, then the bad component field stops the schema: the aliases after it
    // are not applied.
    QVERIFY_THROWS_EXCEPTION(StrategyFormatError,
                             applyStrategySchema(parse(R"({"maxSupportedShift":8,"components":[{"id":"a","value":"A","label":7}],
                                 "indicatorAliases":{"Q":{"targetValue":"Close"}}})")));
    QCOMPARE(StrategySchema::maxSupportedShift(), 8);
    // The entry has a usable id and value, so a missing field would only have skipped it or left a
    // blank; a field of the wrong type throws, and the catalogue stays whole.
    QCOMPARE(StrategySchema::components().size(), 90);
    QVERIFY(!StrategySchema::indicatorAliases().contains("Q"));

    // The version is checked before the shift is applied, so the 9 in the same document has no
    // effect and the 8 from above remains.
    QVERIFY_THROWS_EXCEPTION(StrategyFormatError, applyStrategySchema(parse(R"({"version":2,"maxSupportedShift":9})")));
    QCOMPARE(StrategySchema::maxSupportedShift(), 8);
    // Text is not converted to a number here, although numbers are accepted as text in the lists
    // of names.
    QVERIFY_THROWS_EXCEPTION(StrategyFormatError, applyStrategySchema(parse(R"({"maxSupportedShift":"9"})")));
    QVERIFY_THROWS_EXCEPTION(StrategyFormatError, applyStrategySchema(parse(R"({"semanticRules":{"enabled":"no"}})")));
    QVERIFY(StrategySchema::semanticRules().enabled);
}

void TestStrategySchema::categories()
{
    const QStringList fixed = {"价格与基础", "均线", "趋势", "KDJ&RSI&洗盘", "MACD", "异动与倍量", "价值缺口(FVG)", "持仓与账户"};
    QCOMPARE(indicatorCategories(), fixed);

    QVERIFY(applyStrategySchema(parse(R"({"components":[
        {"id":"1","value":"A","category":"自选"},{"id":"2","value":"B","category":"MACD"},
        {"id":"3","value":"C","category":"其他"},{"id":"4","value":"D","category":"自选"},
        {"id":"5","value":"E","category":"运算","type":"operator"},{"id":"6","value":"F","category":""},
        {"id":"7","value":"G","category":"均线"}]})")));
    // Known categories in use come first in their fixed order, so 均线 precedes MACD although its
    // component is last. The others follow, 自选 once despite two entries. The operator's category
    // and the blank one are left out; an entry without a type counts as an indicator.
    QCOMPARE(indicatorCategories(), (QStringList{"均线", "MACD", "自选", "其他"}));
}

void TestStrategySchema::cacheAppliedOncePerRun()
{
    m_prefs->setString(QString::fromLatin1(kStrategySchemaCacheKey), QStringLiteral(R"({"maxSupportedShift":7})"));
    StrategyService::loadCachedSchema();
    QCOMPARE(StrategySchema::maxSupportedShift(), 7);

    // A second call in the run does nothing, even when the cache changed.
    m_prefs->setString(QString::fromLatin1(kStrategySchemaCacheKey), QStringLiteral(R"({"maxSupportedShift":9})"));
    StrategyService::loadCachedSchema();
    QCOMPARE(StrategySchema::maxSupportedShift(), 7);

    // A corrupt cache counts as its one load: nothing applied, no failure, and no second try.
    StrategySchema::resetForTests();
    // Both resets are needed: the one above removes the 7 applied earlier, and this one allows
    // another load in the same process.
    StrategyService::resetForTests();
    m_prefs->setString(QString::fromLatin1(kStrategySchemaCacheKey), QStringLiteral(R"({"maxSupportedShift":"x"})"));
    StrategyService::loadCachedSchema();
    QCOMPARE(StrategySchema::maxSupportedShift(), kDefaultMaxSupportedShift);
    m_prefs->setString(QString::fromLatin1(kStrategySchemaCacheKey), QStringLiteral(R"({"maxSupportedShift":9})"));
    StrategyService::loadCachedSchema();
    QCOMPARE(StrategySchema::maxSupportedShift(), kDefaultMaxSupportedShift);

    // A stored value of another type is no failure either.
    StrategyService::resetForTests();
    m_prefs->setBool(QString::fromLatin1(kStrategySchemaCacheKey), true);
    StrategyService::loadCachedSchema();
    QCOMPARE(StrategySchema::maxSupportedShift(), kDefaultMaxSupportedShift);
}

void TestStrategySchema::fetchFromDevServerOnceAndCache()
{
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    dev::DevServer server(o);
    // Port 0 lets the system pick a free port, so the base URL can be read only after listen()
    // succeeds.
    QVERIFY(server.listen(0));
    ApiClient::setBaseUrl(server.baseUrl());

    // An empty optional means the callback has not run yet, which keeps "no answer" apart from an
    // answer of false. QTRY_VERIFY runs the event loop until it is set or the wait times out.
    std::optional<bool> applied;
    StrategyService::fetchSchema(this, [&](bool a) { applied = a; });
    QTRY_VERIFY(applied.has_value());
    QVERIFY(*applied);
    QVERIFY(StrategyService::schemaFetched());
    QCOMPARE(StrategySchema::maxSupportedShift(), dev::kDevMaxSupportedShift);
    // These two sizes equal the built-in ones, so they show that the served catalogue is complete,
    // not that it replaced anything.
    QCOMPARE(StrategySchema::components().size(), 90);
    QCOMPARE(indicatorCategories().size(), 8);
    const auto cached = m_prefs->getString(QString::fromLatin1(kStrategySchemaCacheKey));
    QVERIFY(cached);
    // Compared after parsing, so the spacing of the stored text does not matter.
    QCOMPARE(*json::parse(*cached), dev::strategySchemaDocument());

    // Fetched once successfully: a second call sends nothing and reports false.
    std::optional<bool> again;
    StrategyService::fetchSchema(this, [&](bool a) { again = a; });
    QTRY_VERIFY(again.has_value());
    QVERIFY(!*again);
}

void TestStrategySchema::badFetchedSchemaIsNotCached()
{
    test::TestServer server;
    QVERIFY(server.start());
    ApiClient::setBaseUrl(server.baseUrl());
    // The answers are handed out in order, one per request: a schema that fails halfway, a server
    // error, then a good schema.
    server.routeSequence("GET", "strategy/schema",
                         {test::TestServer::envelope(R"({"maxSupportedShift":6,"semanticRules":{"enabled":1}})"),
                          test::TestServer::jsonAnswer(500, R"({"code":500,"msg":"boom"})"),
                          test::TestServer::envelope(R"({"maxSupportedShift":11})")});

    std::optional<bool> r1, r2, r3;
    StrategyService::fetchSchema(this, [&](bool a) { r1 = a; });
    QTRY_VERIFY(r1.has_value());
    // The fetch reports false although the shift of 6 was already applied before "enabled": 1
    // stopped the schema. The result therefore does not mean that nothing changed.
    QVERIFY(!*r1);
    QCOMPARE(StrategySchema::maxSupportedShift(), 6);
    QVERIFY(!StrategyService::schemaFetched());
    QVERIFY(!m_prefs->contains(QString::fromLatin1(kStrategySchemaCacheKey)));
    // A malformed schema stays silent for the user, whereas the failed request below shows one
    // toast.
    QVERIFY(m_presenter->toasts().isEmpty());

    // A failed request leaves the flag unset and shows the client's error; the next fetch succeeds.
    StrategyService::fetchSchema(this, [&](bool a) { r2 = a; });
    QTRY_VERIFY(r2.has_value());
    QVERIFY(!*r2);
    QCOMPARE(m_presenter->toasts().size(), 1);
    StrategyService::fetchSchema(this, [&](bool a) { r3 = a; });
    QTRY_VERIFY(r3.has_value());
    QVERIFY(*r3);
    QCOMPARE(StrategySchema::maxSupportedShift(), 11);
    // Three fetches made exactly three requests: neither failure blocked the next call, and the
    // error was not retried by itself.
    QCOMPARE(server.requestCount("strategy/schema"), 3);
}

// Provides main() and runs the private slots as tests. The class is declared in a .cpp file, so
// its moc output has to be included after it for the Q_OBJECT code to be built.
QTEST_MAIN(TestStrategySchema)
#include "tst_strategy_schema.moc"

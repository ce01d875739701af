// Monitoring rules and trigger records as the server sends them, the rule type catalogue and its
// lookups (with and without a configured list), and the reminder calls against the development
// server on a real socket: the list that cannot be read, the exact code match, the refused saves.
#include "account/auth_service.h"
#include "alerts/reminder_api.h"
#include "alerts/reminder_catalogue.h"
#include "base/json_reader.h"
#include "config/app_config_store.h"
#include "net/api_client.h"
#include "recording_presenter.h"
#include "store/session.h"
#include "test_env.h"
#include "tools/devserver/dev_server.h"

#include <QtTest>

using namespace tavo;

namespace {
// The text must be valid JSON, because the parse result is dereferenced without a check.
Json parsed(const char* text)
{
    return *json::parse(QByteArray(text));
}

// Flattens a rule into twelve fields joined by |, so that a data row can state the whole expected
// rule as one text. An absent optional shows as ~, which keeps it apart from an empty text: a rule
// read from {"id":7} gives 7||||101|~|~|~|off|~|~|~.
QString taskText(const ReminderTask& t)
{
    const auto opt = [](const std::optional<QString>& v) { return v ? *v : QStringLiteral("~"); };
    // Numbers go through reminderValueText, so a stored 5.0 shows as 5 and the expected rows
    // depend on that formatter too.
    const auto num = [](const std::optional<double>& v) { return v ? reminderValueText(*v) : QStringLiteral("~"); };
    return QStringList{t.id ? QString::number(*t.id) : QStringLiteral("~"), t.code, t.name, t.type, t.klt, num(t.value),
                       opt(t.startTime), opt(t.endTime), t.isOn ? QStringLiteral("on") : QStringLiteral("off"),
                       num(t.triggerPrice), opt(t.triggerTime), num(t.triggerInc)}
        .join(QLatin1Char('|'));
}

// Applies a configuration document with the reminder schema given (as the app does at start).
void applySchema(const char* schema)
{
    // The raw literal opens the outer object and the appended brace closes it, so the schema
    // argument must be a complete JSON value by itself. The temporary string lives until the full
    // expression ends, long enough for parsed to read its c_str.
    AppConfigStore::instance().parse(parsed((std::string(R"({"reminder_schema":)") + schema + "}").c_str()));
}
} // namespace

// Qt Test runs the private slots as tests and takes the rows of a data-driven one from the slot of
// the same name ending in _data. init and cleanup run around each test function, and around each
// row of a data-driven one, so rows share no server, configuration or toasts.
class TstReminderRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void taskReading_data();
    void taskReading();
    void taskWrongTypesRefuse_data();
    void taskWrongTypesRefuse();
    void taskWriting();
    void logReading_data();
    void logReading();
    void valueText_data();
    void valueText();
    void builtInCatalogue();
    void configuredEntries_data();
    void configuredEntries();
    void configuredListReplacesOfferedTypes();
    void lookupsAndLabels_data();
    void lookupsAndLabels();

    void unreadableListFailsAsAnUnexpectedError();
    void rulesOnTheServer();
    void refusedSaves_data();
    void refusedSaves();
    void recordsOnTheServer();

private:
    // The development server on a free port, the demo account signed in.
    bool signInOnServer();

    // Kept in a pointer so that cleanup can end it at a chosen point, after the server and the
    // singletons that were set up later.
    std::unique_ptr<test::TestEnv> m_env;
    std::shared_ptr<test::RecordingPresenter> m_presenter;
    // Stays null in the tests that never call signInOnServer; resetting a null pointer in cleanup
    // does nothing.
    std::unique_ptr<dev::DevServer> m_dev;
};

void TstReminderRecords::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_presenter = test::RecordingPresenter::install();
    // The configured reminder list lives in a process-wide store. Without this reset a list
    // applied by one test would still be in force in the next, and builtInCatalogue expects none.
    AppConfigStore::instance().resetForTests();
}

// Undoes the set-up in roughly the opposite order: the server stops first, then the client and the
// sign-in state are reset, and the environment goes last.
void TstReminderRecords::cleanup()
{
    m_dev.reset();
    ApiClient::instance().resetForTests();
    AuthService::resetForTests();
    AppConfigStore::instance().resetForTests();
    test::RecordingPresenter::uninstall();
    m_env.reset();
}

// Returns false when the server cannot listen, so callers wrap it in QVERIFY to stop the test
// there. The token comes straight from the server's own user store, so no login request is sent.
bool TstReminderRecords::signInOnServer()
{
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    m_dev = std::make_unique<dev::DevServer>(o);
    // Port 0 lets the system pick a free port. The base URL can therefore be read only after
    // listen has succeeded.
    if (!m_dev->listen(0))
        return false;
    ApiClient::setBaseUrl(m_dev->baseUrl());
    Session::setToken(m_dev->users().issueToken(m_dev->users().ensureDemo().id));
    return true;
}

// The rows cover how a rule is read when isOn is missing or null: it counts as on without an id
// and as off with one. So {} gives on, while {"id":7} gives off.
void TstReminderRecords::taskReading_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("task"); // id|code|name|type|klt|value|start|end|on|price|time|inc
    QTest::newRow("empty map") << "{}" << "~||||101|~|~|~|on|~|~|~";
    QTest::newRow("isOn 1") << R"({"id":3,"isOn":1})" << "3||||101|~|~|~|on|~|~|~";
    QTest::newRow("isOn text true") << R"({"id":3,"isOn":"true"})" << "3||||101|~|~|~|on|~|~|~";
    // A text that is present but not recognised means off, even without an id, where a missing
    // isOn would have meant on.
    QTest::newRow("isOn text yes") << R"({"isOn":"yes"})" << "~||||101|~|~|~|off|~|~|~";
    QTest::newRow("id without isOn") << R"({"id":7})" << "7||||101|~|~|~|off|~|~|~";
    QTest::newRow("isOn null without id") << R"({"isOn":null})" << "~||||101|~|~|~|on|~|~|~";
    // The period is trimmed before it is checked, and a JSON number is accepted as well as a text.
    QTest::newRow("klt 102 with blanks") << R"({"klt":" 102 "})" << "~||||102|~|~|~|on|~|~|~";
    QTest::newRow("klt number 102") << R"({"klt":102})" << "~||||102|~|~|~|on|~|~|~";
    // A period that is not supported falls back to 101 instead of refusing the rule. The server is
    // stricter: refusedSaves shows it rejecting 104.
    QTest::newRow("klt 104") << R"({"klt":"104"})" << "~||||101|~|~|~|on|~|~|~";
    // Text fields accept JSON numbers and turn them into text. The reverse does not hold, as
    // taskWrongTypesRefuse shows for numbers given as text.
    QTest::newRow("texts from numbers") << R"({"code":600519,"name":"贵州茅台","type":"priceHigh","startTime":930})"
                                        << "~|600519|贵州茅台|priceHigh|101|~|930|~|on|~|~|~";
    // Integers are accepted where a real number is stored, so 5 and 12 are read into the optional
    // doubles.
    QTest::newRow("integer value widened") << R"({"value":5,"triggerPrice":12,"triggerInc":-1.23,"triggerTime":"t"})"
                                           << "~||||101|5|~|~|on|12|t|-1.23";
}

void TstReminderRecords::taskReading()
{
    QFETCH(QString, map);
    QFETCH(QString, task);
    QCOMPARE(taskText(ReminderTask::fromMap(*json::parse(map))), task);
}

// Ids and numeric fields are strict: a wrong JSON type throws instead of falling back to a
// default, and an id must be an integer, so 3.5 is refused.
void TstReminderRecords::taskWrongTypesRefuse_data()
{
    QTest::addColumn<QString>("map");
    QTest::newRow("id as text") << R"({"id":"3"})";
    QTest::newRow("id real") << R"({"id":3.5})";
    QTest::newRow("value as text") << R"({"value":"5"})";
    QTest::newRow("triggerPrice as text") << R"({"triggerPrice":"10.5"})";
    QTest::newRow("triggerInc bool") << R"({"triggerInc":true})";
    QTest::newRow("not an object") << R"([1])";
}

void TstReminderRecords::taskWrongTypesRefuse()
{
    QFETCH(QString, map);
    QVERIFY_THROWS_EXCEPTION(ReminderFormatError, ReminderTask::fromMap(*json::parse(map)));
    // One such element refuses the whole list.
    Json list = Json::array({Json::object(), *json::parse(map)});
    // The first element is an empty object, which reads without error by itself, so the exception
    // can come only from the second one. A list is never returned with the bad element skipped.
    QVERIFY_THROWS_EXCEPTION(ReminderFormatError, parseReminderTasks(list));
}

// The dumps are compared as text, so this also pins the order of the keys. Code that reorders the
// writes in toMap fails here even if the values are unchanged.
void TstReminderRecords::taskWriting()
{
    ReminderTask fresh;
    fresh.code = QStringLiteral("600519");
    fresh.name = QStringLiteral("贵州茅台");
    fresh.type = QStringLiteral("limitUp");
    // Optionals that are not set are left out instead of being written as null, and so is the id
    // of a rule not yet saved. The period 101 and isOn true come from the defaults of a new
    // ReminderTask.
    QCOMPARE(QString::fromStdString(fresh.toMap().dump()),
             QStringLiteral(R"({"code":"600519","name":"贵州茅台","type":"limitUp","klt":"101","isOn":true})"));
    // The input keys are in a mixed order on purpose of the check: the output must follow the
    // order of toMap, not that of the input. The value 5 comes back as 5.0 because it is held as a
    // double.
    const ReminderTask full = ReminderTask::fromMap(parsed(
        R"({"triggerInc":-1.2,"isOn":false,"id":9,"endTime":"15:00","code":"000001","klt":"102","type":"incEvery","value":5,)"
        R"("startTime":"14:30","name":"n","triggerPrice":10.5,"triggerTime":"2025-12-12 10:00:00"})"));
    QCOMPARE(QString::fromStdString(full.toMap().dump()),
             QStringLiteral(R"({"id":9,"code":"000001","name":"n","type":"incEvery","klt":"102","value":5.0,"startTime":"14:30",)"
                            R"("endTime":"15:00","isOn":false,"triggerPrice":10.5,"triggerTime":"2025-12-12 10:00:00","triggerInc":-1.2})"));
    // Reading back what was written must give an equal rule, which covers the fields that
    // debugText leaves out.
    QCOMPARE(ReminderTask::fromMap(full.toMap()), full);
    QCOMPARE(full.debugText(), QStringLiteral("ReminderTask(id: 9, code: 000001, type: incEvery, klt: 102)"));
}

// Records are read leniently, unlike rules: missing or unusable fields take defaults and nothing
// throws in these rows. The expected column is the record written back by toMap.
void TstReminderRecords::logReading_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("expected"); // the record's map
    QTest::newRow("defaults") << "{}"
                              << R"({"id":0,"userId":0,"pushType":"stock_alert","subType":"","code":"","name":"","klt":"101",)"
                                 R"("title":"","content":"","triggerPrice":0.0,"triggerInc":0.0,"extraJson":"{}","createdAt":""})";
    // The id 12.9 is cut to 12. A display text that is blank after trimming is dropped from the
    // output, the other is trimmed, and canOpenKline given as the text "true" is dropped because
    // it is not a boolean.
    QTest::newRow("display texts and kline flag")
        << R"({"id":12.9,"pushType":"radar","klt":"103","displayTitle":"  ","displaySubtitle":" 副 ","displayTime":"09:31","canOpenKline":"true"})"
        << R"({"id":12,"userId":0,"pushType":"radar","subType":"","code":"","name":"","klt":"103","title":"","content":"",)"
           R"("triggerPrice":0.0,"triggerInc":0.0,"extraJson":"{}","createdAt":"","displaySubtitle":"副","displayTime":"09:31"})";
    // A real boolean is kept even when it is false, so false and absent stay distinct. The price
    // "x" becomes 0.0 where a rule would be refused, and extraJson stays an unparsed text.
    QTest::newRow("boolean kline flag, texts from numbers")
        << R"({"code":600519,"canOpenKline":false,"triggerPrice":"x","extraJson":"{\"a\":1}"})"
        << R"({"id":0,"userId":0,"pushType":"stock_alert","subType":"","code":"600519","name":"","klt":"101","title":"",)"
           R"("content":"","triggerPrice":0.0,"triggerInc":0.0,"extraJson":"{\"a\":1}","createdAt":"","canOpenKline":false})";
}

void TstReminderRecords::logReading()
{
    QFETCH(QString, map);
    QFETCH(QString, expected);
    // One comparison covers both directions, fromMap and toMap, so a failure here may lie in
    // either.
    QCOMPARE(QString::fromStdString(ReminderLog::fromMap(*json::parse(map)).toMap().dump()), expected);
}

void TstReminderRecords::valueText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 5.0 << "5";
    QTest::newRow("fraction") << 1.3 << "1.3";
    QTest::newRow("negative whole") << -100.0 << "-100";
    QTest::newRow("negative fraction") << -100.5 << "-100.5";
    QTest::newRow("small") << 0.05 << "0.05";
}

// Checks formatting and parsing as inverses: 1.3 gives "1.3", and that text must parse back to
// exactly the same double, with no tolerance.
void TstReminderRecords::valueText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(reminderValueText(value), text);
    QCOMPARE(parseReminderValue(text), std::optional<double>(value));
    // An absent value is formatted as an empty text, and an empty text in turn parses to no value.
    QCOMPARE(reminderValueText(std::nullopt), QString());
    QVERIFY(!parseReminderValue(QStringLiteral("abc")));
    // Infinity is refused although it names a floating-point value, so a parsed number is always
    // finite as far as this spelling goes.
    QVERIFY(!parseReminderValue(QStringLiteral("inf")));
    QVERIFY(!parseReminderValue(QString()));
}

// Pins the built-in catalogue by count, first and last key and a few definitions. Adding a
// built-in type means changing the 24 here and the 24 in configuredListReplacesOfferedTypes.
void TstReminderRecords::builtInCatalogue()
{
    const QList<ReminderTypeDefinition>& types = builtInReminderTypes();
    QCOMPARE(types.size(), 24);
    QStringList keys;
    int withDefault = 0;
    for (const ReminderTypeDefinition& d : types) {
        keys << d.key;
        QVERIFY(d.enabled);
        withDefault += d.defaultValue ? 1 : 0;
    }
    QCOMPARE(keys.first(), QStringLiteral("priceHigh"));
    QCOMPARE(keys.last(), QStringLiteral("sentimentSNI"));
    QCOMPARE(withDefault, 1);
    QCOMPARE(findReminderType(QStringLiteral("indexDeepV"))->defaultValue, std::optional<double>(1.3));
    QCOMPARE(findReminderType(QStringLiteral("indexDeepV"))->unit, QStringLiteral("倍"));
    QCOMPARE(findReminderType(QStringLiteral("sentimentSNI"))->minValue, std::optional<double>(-100));
    QCOMPARE(findReminderType(QStringLiteral("kdjUp"))->supportedKlts, (QStringList{"101", "102", "103"}));
    QCOMPARE(findReminderType(QStringLiteral("recoverOpen"))->supportedKlts, QStringList{"101"});
    // This type has no built-in definition, yet lookupsAndLabels expects it to count as an index
    // rule and to have a label, so the lookups must handle it apart from the catalogue.
    QVERIFY(!findReminderType(kThemePulseInflowType));
    int indexOnly = 0;
    for (const ReminderTypeDefinition& d : types)
        indexOnly += d.isIndexOnly ? 1 : 0;
    QCOMPARE(indexOnly, 4);
    // With no configured list, the types offered for new rules and the list used for lookups both
    // equal the built-in catalogue.
    QCOMPARE(effectiveReminderTypes(), types);
    QCOMPARE(reminderTypeLookupList(), types);
}

void TstReminderRecords::configuredEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("periods");
    QTest::addColumn<bool>("enabled");
    // The text "102" and the number 102 are the same period and appear once, while "ab" gives 101.
    // The order of first appearance is kept, hence 102,101.
    QTest::newRow("periods text, letters, number") << R"({"key":"k","label":"l","supportedKlts":["102","ab",102]})" << "102,101"
                                                   << true;
    // A definition never ends up without a period in these rows: an empty list, or a value that is
    // not a list, becomes 101.
    QTest::newRow("empty period list") << R"({"key":"k","label":"l","supportedKlts":[]})" << "101" << true;
    QTest::newRow("periods not a list") << R"({"key":"k","label":"l","supportedKlts":"102"})" << "101" << true;
    // A null counts as not given, so the entry stays enabled; an explicit false turns it off.
    QTest::newRow("enabled null") << R"({"key":"k","label":"l","enabled":null})" << "101" << true;
    QTest::newRow("enabled false") << R"({"key":"k","label":"l","enabled":false})" << "101" << false;
}

void TstReminderRecords::configuredEntries()
{
    QFETCH(QString, entry);
    QFETCH(QString, periods);
    QFETCH(bool, enabled);
    const auto d = ReminderTypeDefinition::fromConfigMap(*json::parse(entry));
    // An entry can be dropped, which gives an empty result, so this must hold before d is
    // dereferenced below.
    QVERIFY(d);
    QCOMPARE(d->supportedKlts.join(QLatin1Char(',')), periods);
    QCOMPARE(d->enabled, enabled);
}

// A configured list replaces what new rules are offered, disabled entries left out; a list whose
// entries are all dropped leaves the previous catalogue in force.
void TstReminderRecords::configuredListReplacesOfferedTypes()
{
    // The middle piece uses the raw string delimiter j because its label ends in a bracket
    // followed by a quote, which would close a plain raw literal too early.
    applySchema(R"([{"key":"priceHigh","label":"价格突破","isIndexOnly":true,"needsValue":true},)"
                R"j({"key":"themePulseInflow","label":"板块15分钟净流入(≥)","isIndexOnly":true},)j"
                R"({"key":"off","label":"停用","enabled":false}])");
    const QList<ReminderTypeDefinition> offered = effectiveReminderTypes();
    // Of the three configured entries the disabled one is left out, and the 24 built-in types are
    // no longer offered.
    QCOMPARE(offered.size(), 2);
    QCOMPARE(offered.at(0).label, QStringLiteral("价格突破"));
    QVERIFY(offered.at(0).isIndexOnly);
    // The lookup list is longer than the offered one: it holds the 24 built-in types plus all 3
    // configured entries, including the disabled one and the second definition of priceHigh.
    QCOMPARE(reminderTypeLookupList().size(), 24 + 3);
    // Lookups find the built-in definition first.
    ReminderTask price;
    price.type = QStringLiteral("priceHigh");
    // The configured priceHigh is marked index-only, but the built-in one comes first in the
    // lookup and is not. The label check below shows the same precedence, so configuration cannot
    // change the meaning of a built-in key here.
    QVERIFY(!isIndexRule(price));
    QCOMPARE(reminderTypeLabel(price), QStringLiteral("价格上涨到"));
    ReminderTask off;
    off.type = QStringLiteral("off");
    // A rule saved with a type that was disabled later still gets its label, because lookups
    // include disabled entries.
    QCOMPARE(reminderTypeLabel(off), QStringLiteral("停用"));

    // Each entry is dropped for a different reason: an empty label, an empty key, and a value that
    // is not an object. The size stays 2 from the first list instead of going to 0 or back to 24.
    applySchema(R"([{"key":"x","label":""},{"key":"","label":"无键"},5])");
    QCOMPARE(effectiveReminderTypes().size(), 2);
}

void TstReminderRecords::lookupsAndLabels_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("index");
    QTest::addColumn<QString>("label");
    QTest::newRow("stock type") << "kdjUp" << false << "KDJ.J突破";
    QTest::newRow("index type") << "sentimentOversold" << true << "指数恐慌比例(OS)大于等于";
    // The result comes without any definition in force, since init has cleared the configuration
    // and the built-in catalogue lacks this key.
    QTest::newRow("theme pulse without definition") << "themePulseInflow" << true << "板块15分钟净流入(≥)";
    // An unknown key is shown as its own label and is not treated as an index rule, so a rule of
    // an unfamiliar type can still be displayed.
    QTest::newRow("unknown key") << "abcUp" << false << "abcUp";
}

void TstReminderRecords::lookupsAndLabels()
{
    QFETCH(QString, type);
    QFETCH(bool, index);
    QFETCH(QString, label);
    ReminderTask t;
    t.type = type;
    QCOMPARE(isIndexRule(t), index);
    QCOMPARE(reminderTypeLabel(t), label);
}

// A rule with an id as text fails the whole load through the client's unexpected-error path.
void TstReminderRecords::unreadableListFailsAsAnUnexpectedError()
{
    QVERIFY(signInOnServer());
    // The trailing $ ties the pattern to the end of the path, so that it selects the rule list and
    // not app/reminder/logs.
    m_dev->addFault(dev::DevServer::Fault::WrongType, 1, 0, QStringLiteral("app/reminder$"));
    std::optional<ApiError> failed;
    bool listed = false;
    QObject context;
    ReminderApi::fetchRules(&context, std::nullopt, [&](const QList<ReminderTask>&) { listed = true; },
                            [&](const ApiError& e) { failed = e; });
    QTRY_VERIFY(failed.has_value());
    QVERIFY(!listed);
    // QCOMPARE needs both sides to have the same type, hence the explicit std::int64_t.
    QCOMPARE(failed->code, std::int64_t(-2));
    // The toast is waited for separately, because it need not be shown yet when the error callback
    // has run.
    QTRY_COMPARE(m_presenter->toasts().size(), 1);
    QVERIFY(m_presenter->toasts().first().startsWith(QStringLiteral("[-2] ")));
}

void TstReminderRecords::rulesOnTheServer()
{
    QVERIFY(signInOnServer());
    QObject context;
    // Turns the asynchronous load into a plain call by running the event loop until the callback
    // has stored a list. A load that does not answer within 5 seconds gives an empty list.
    const auto fetch = [&](const std::optional<QString>& code) {
        std::optional<QList<ReminderTask>> rules;
        ReminderApi::fetchRules(&context, code, [&](const QList<ReminderTask>& r) { rules = r; });
        (void)QTest::qWaitFor([&] { return rules.has_value(); }, 5000);
        return rules.value_or(QList<ReminderTask>{});
    };
    // The demo account's rules, and one code's by exact match (000001 is two instruments).
    QCOMPARE(fetch(std::nullopt).size(), 5);
    const QList<ReminderTask> sh = fetch(QStringLiteral("000001"));
    QCOMPARE(sh.size(), 2);
    // The first five digits of an existing code find nothing, which shows that the code is not
    // matched as a prefix.
    QCOMPARE(fetch(QStringLiteral("00000")).size(), 0);
    QCOMPARE(sh.at(0).type, QStringLiteral("sentimentSNI"));
    QCOMPARE(sh.at(0).triggerInc, std::optional<double>(-1.23));

    // A new rule, then a replacement of it, then its removal.
    ReminderTask t;
    t.code = QStringLiteral("300750");
    t.name = QStringLiteral("宁德时代");
    t.type = QStringLiteral("decEvery");
    t.klt = QStringLiteral("103");
    t.value = 4;
    std::optional<bool> saved;
    // The rule has no id, so the server creates a new one and assigns the id that is checked after
    // the next load.
    ReminderApi::saveRule(&context, t, [&](bool ok) { saved = ok; });
    QTRY_VERIFY(saved.has_value());
    QVERIFY(*saved);
    QList<ReminderTask> mine = fetch(QStringLiteral("300750"));
    QCOMPARE(mine.size(), 1);
    QVERIFY(mine.at(0).id);
    // The copy carries the id given by the server. Saving it must replace the rule, so the next
    // load still returns one rule, now switched off.
    ReminderTask again = mine.at(0);
    again.isOn = false;
    // Must be cleared before the second save: it still holds the first answer, and the wait below
    // would otherwise pass at once.
    saved.reset();
    ReminderApi::saveRule(&context, again, [&](bool ok) { saved = ok; });
    QTRY_VERIFY(saved.has_value());
    mine = fetch(QStringLiteral("300750"));
    QCOMPARE(mine.size(), 1);
    QVERIFY(!mine.at(0).isOn);
    std::optional<bool> deleted;
    ReminderApi::deleteRule(&context, *again.id, [&](bool ok) { deleted = ok; });
    QTRY_VERIFY(deleted.has_value());
    QVERIFY(*deleted);
    QCOMPARE(fetch(QStringLiteral("300750")).size(), 0);
}

void TstReminderRecords::refusedSaves_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    // The rows state the server's messages word for word, so a changed wording on the server has
    // to be changed here as well.
    QTest::newRow("unknown type") << R"({"code":"600519","type":"abcUp","klt":"101"})" << "未知的提醒类型: abcUp";
    QTest::newRow("period 104") << R"({"code":"600519","type":"priceHigh","klt":"104"})" << "不支持的K线周期: 104";
    // The refusal names the type's label and its bounds, here 1 to 50 for incEvery, and 60 lies
    // above them.
    QTest::newRow("value above the bound") << R"({"code":"600519","type":"incEvery","klt":"102","value":60})"
                                           << "「价格每上涨」数值需在 1 ~ 50 范围内";
    // The other fields match what a valid rule needs, so the refusal is due to the id 999, which
    // no rule has.
    QTest::newRow("unknown id") << R"({"id":999,"code":"600519","type":"priceHigh","klt":"101","value":1})" << "提醒不存在或已删除";
}

// Posts the body directly through ApiClient so that the server receives it as written. Read
// through ReminderTask::fromMap, the period 104 would already have become 101 and the row would no
// longer test the server's check.
void TstReminderRecords::refusedSaves()
{
    QFETCH(QString, body);
    QFETCH(QString, message);
    QVERIFY(signInOnServer());
    std::optional<ApiError> failed;
    ApiRequestOptions r;
    r.body = *json::parse(body);
    r.onError = [&](const ApiError& e) { failed = e; };
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/reminder"), std::move(r));
    QTRY_VERIFY(failed.has_value());
    QCOMPARE(failed->message, message);
}

// The demo account's records of the last 30 days, newest first; one deleted, then all; a refused
// load is silent.
void TstReminderRecords::recordsOnTheServer()
{
    QVERIFY(signInOnServer());
    QObject context;
    // Waits in the same way as the helper for rules: the event loop runs until the records arrive,
    // or an empty list is returned after 5 seconds.
    const auto fetch = [&] {
        std::optional<QList<ReminderLog>> logs;
        ReminderApi::fetchLogs(&context, [&](const QList<ReminderLog>& l) { logs = l; });
        (void)QTest::qWaitFor([&] { return logs.has_value(); }, 5000);
        return logs.value_or(QList<ReminderLog>{});
    };
    QList<ReminderLog> logs = fetch();
    QCOMPARE(logs.size(), 8); // the ninth is 40 days old
    for (int i = 1; i < logs.size(); ++i)
        QVERIFY(logs.at(i - 1).createdAt >= logs.at(i).createdAt);
    // Collects the distinct push types and sorts them, so that the comparison does not depend on
    // the order in which the records arrive.
    QStringList kinds;
    for (const ReminderLog& l : logs)
        if (!kinds.contains(l.pushType))
            kinds << l.pushType;
    kinds.sort();
    QCOMPARE(kinds, (QStringList{"auction_digest", "portfolio_alert", "stock_alert", "strategy_radar"}));
    // The title and content are finished texts from the server, so this also fixes the format with
    // the period in brackets and the value without decimals.
    QCOMPARE(logs.first().title, QStringLiteral("[日线] 价格上涨到: 1700"));
    QCOMPARE(logs.first().content, QStringLiteral("贵州茅台 (600519) 价格上涨到 1700，点击直达详情。"));

    std::optional<bool> done;
    ReminderApi::deleteLog(&context, logs.first().id, [&](bool ok) { done = ok; });
    QTRY_VERIFY(done.has_value());
    QVERIFY(*done);
    // The list is loaded again instead of trusting the callback alone: 8 records less the deleted
    // one leave 7.
    QCOMPARE(fetch().size(), 7);

    m_dev->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/reminder/logs"));
    bool failed = false;
    bool listed = false;
    ReminderApi::fetchLogs(&context, [&](const QList<ReminderLog>&) { listed = true; }, [&] { failed = true; });
    QTRY_VERIFY(failed);
    QVERIFY(!listed);
    // Gives a toast that is shown after the callback time to appear. Without the wait, the check
    // for no toasts could pass too early.
    QTest::qWait(50);
    QVERIFY(m_presenter->toasts().isEmpty());

    // Still true from the single deletion above, so it is cleared to make the next wait depend on
    // clearLogs.
    done.reset();
    ReminderApi::clearLogs(&context, [&](bool ok) { done = ok; });
    QTRY_VERIFY(done.has_value());
    QVERIFY(*done);
    QCOMPARE(fetch().size(), 0);
}

// Provides main with the application object whose event loop the network calls and waits need. The
// moc include below is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstReminderRecords)
#include "tst_reminder_records.moc"

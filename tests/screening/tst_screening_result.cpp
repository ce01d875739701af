// The screening answer as the app reads it: the lenient numbers, the strict types, the long and
// short mask keys, the written form, the period's tag mask, and a real answer of the development
// server's strategy/scan read and written back.
#include "base/json_reader.h"
#include "net/api_client.h"
#include "recording_presenter.h"
#include "screening/screening_result.h"
#include "store/preferences.h"
#include "store/session.h"
#include "strategy/model/strategy_service.h"
#include "test_env.h"
#include "tools/devserver/dev_server.h"

#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

// Qt Test keeps every table cell in a QVariant, so addColumn<Json> and QFETCH(Json, …) need Json
// known as a metatype. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Json)

namespace {
// parse throws on malformed text, so a slip in a literal stops the test with an exception and
// can't pass for a null value.
Json j(const char* text)
{
    return Json::parse(text);
}
} // namespace

// Qt Test pairs each slot with the one of the same name plus _data and runs it once per row; slots
// without such a partner run once.
class TstScreeningResult : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hitFields_data();
    void hitFields();
    void wrongTypesFailWhole_data();
    void wrongTypesFailWhole();
    void resultDefaultsAndCounts();
    void writtenForm();
    void roundTrip();
    void periodTagMask_data();
    void periodTagMask();
    void devServerScanReadsAndWritesBack();
};

// Each row is one hit object, the field to look at and its value. Integers and reals share the
// double column, so one test body serves all the fields.
void TstScreeningResult::hitFields_data()
{
    QTest::addColumn<Json>("in");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("expected");
    QTest::newRow("only the short key") << j(R"({"tag":5})") << "tags" << 5.0;
    // The fallback to the short key depends on the long key being present, not on its value: a 0
    // means no tags and must not be replaced by the 5 beside it.
    QTest::newRow("long key wins at 0") << j(R"({"tags":0,"tag":5})") << "tags" << 0.0;
    QTest::newRow("null long key falls back") << j(R"({"tags":null,"tag":5})") << "tags" << 5.0;
    QTest::newRow("week short key") << j(R"({"wt":6})") << "weekTags" << 6.0;
    QTest::newRow("month long key") << j(R"({"monthTags":16,"mt":2})") << "monthTags" << 16.0;
    // This is 2^40 + 1. A mask cut to 32 bits would come out as 1, so the row holds the masks to
    // 64 bits.
    QTest::newRow("mask beyond 32 bits") << j(R"({"tags":1099511627777})") << "tags" << 1099511627777.0;
    QTest::newRow("mask as real truncated") << j(R"({"tags":6.9})") << "tags" << 6.0;
    QTest::newRow("latestInc falls back to inc") << j(R"({"inc":-2.31})") << "latestInc" << -2.31;
    // For this fallback null counts as absent, so the hit takes the 1.5 of inc and not 0, although
    // a null real elsewhere reads as 0.
    QTest::newRow("latestInc null falls back") << j(R"({"inc":1.5,"latestInc":null})") << "latestInc" << 1.5;
    QTest::newRow("latestInc given") << j(R"({"inc":1.5,"latestInc":-0.4})") << "latestInc" << -0.4;
    QTest::newRow("integer count truncated") << j(R"({"hflsCount":3.99})") << "hflsCount" << 3.0;
    // Truncation drops the fraction on both sides of zero: -2.7 becomes -2, where rounding down or
    // to nearest would give -3.
    QTest::newRow("negative count toward zero") << j(R"({"score":-2.7})") << "score" << -2.0;
    QTest::newRow("mcap integer is real") << j(R"({"mcap":85})") << "mcap" << 85.0;
    QTest::newRow("null real is 0") << j(R"({"j":null})") << "j" << 0.0;
}

void TstScreeningResult::hitFields()
{
    QFETCH(Json, in);
    QFETCH(QString, field);
    QFETCH(double, expected);
    QString error;
    const auto hit = ScreeningHit::fromJson(in, &error);
    QVERIFY2(hit, qPrintable(error));
    // A field named in the data table needs an entry here. value() answers 0.0 for a name it
    // doesn't find, which a row expecting 0 can't tell from a real zero.
    const QHash<QString, double> values{{"tags", double(hit->tags)},       {"weekTags", double(hit->weekTags)},
                                        {"monthTags", double(hit->monthTags)}, {"latestInc", hit->latestInc},
                                        {"hflsCount", double(hit->hflsCount)}, {"score", double(hit->score)},
                                        {"mcap", hit->mcap},                 {"j", hit->j}};
    QCOMPARE(values.value(field), expected);
}

// One bad field rejects the whole result and drops no element silently. The message names the
// element, then the field, the expected type and the type found.
void TstScreeningResult::wrongTypesFailWhole_data()
{
    QTest::addColumn<Json>("in");
    QTest::addColumn<QString>("message");
    QTest::newRow("number as code") << j(R"({"list":[{"code":600519}]})") << "第1条结果: 字段 code 应为文本，实为数字";
    // Elements are counted from 1 in the message: the first one is fine, so the error belongs to
    // 第2条.
    QTest::newRow("text as mcap") << j(R"({"list":[{"code":"1"},{"mcap":"85"}]})") << "第2条结果: 字段 mcap 应为数字，实为文本";
    // Both keys are type-checked even though the long one supplies the value; a usable tags
    // doesn't hide a text in tag.
    QTest::newRow("text short mask beside a good long one")
        << j(R"({"list":[{"tags":1,"tag":"1"}]})") << "第1条结果: 字段 tag 应为数字，实为文本";
    QTest::newRow("bool latestInc") << j(R"({"list":[{"latestInc":true}]})") << "第1条结果: 字段 latestInc 应为数字，实为布尔值";
    QTest::newRow("element not an object") << j(R"({"list":[{"code":"1"},3]})") << "第2条结果: 选股结果应为对象，实为数字";
    // Errors in the result's own fields carry no element prefix, since no list element is
    // involved.
    QTest::newRow("list not an array") << j(R"({"list":{"code":"1"}})") << "字段 list 应为列表，实为对象";
    QTest::newRow("text total") << j(R"({"total":"12"})") << "字段 total 应为数字，实为文本";
    QTest::newRow("number as date") << j(R"({"date":20251212})") << "字段 date 应为文本，实为数字";
    QTest::newRow("data not an object") << j(R"([1])") << "选股数据应为对象，实为列表";
}

void TstScreeningResult::wrongTypesFailWhole()
{
    QFETCH(Json, in);
    QFETCH(QString, message);
    QString error;
    // The whole answer is refused, and error then holds the text that is compared, Chinese
    // punctuation included.
    QVERIFY(!ScreeningResult::fromJson(in, &error));
    QCOMPARE(error, message);
}

void TstScreeningResult::resultDefaultsAndCounts()
{
    // An empty object is a valid answer equal to a default-built result. The error pointer may be
    // left out.
    const auto empty = ScreeningResult::fromJson(Json::object());
    QVERIFY(empty);
    QCOMPARE(*empty, ScreeningResult());
    QVERIFY(empty->date.isEmpty() && empty->list.isEmpty() && empty->total == 0 && empty->originalTotal == 0);

    // One answer holds several lenient cases: 12.9 reads as 12 and -3.5 as -3, a null list is an
    // empty one, and the unknown key extra is passed over.
    const auto r = ScreeningResult::fromJson(j(R"({"date":"2025-12-12","total":12.9,"originalTotal":-3.5,"list":null,
        "extra":{"ignored":true}})"));
    QVERIFY(r);
    QCOMPARE(r->date, QStringLiteral("2025-12-12"));
    QCOMPARE(r->total, 12);
    QCOMPARE(r->originalTotal, -3);
    QVERIFY(r->list.isEmpty());

    // The server's order is kept.
    const auto ordered = ScreeningResult::fromJson(j(R"({"list":[{"code":"3"},{"code":"1"},{"code":"2"}]})"));
    QVERIFY(ordered);
    QCOMPARE(ordered->list.size(), 3);
    // The codes come in as 3, 1, 2, so sorting either way would give 123 or 321 and fail.
    QCOMPARE(ordered->list[0].code + ordered->list[1].code + ordered->list[2].code, QStringLiteral("312"));
}

void TstScreeningResult::writtenForm()
{
    // The input uses the short mask keys, whole numbers for reals and no latestInc, so each of
    // these has to change on the way to the written form.
    const auto hit = ScreeningHit::fromJson(j(R"({"tag":5,"wt":2,"mt":0,"mcap":85,"j":12,"inc":3,"name":"银行","code":"601398"})"));
    QVERIFY(hit);
    const Json m = hit->toMap();
    QStringList keys;
    // The order of the keys is checked as well as their names. The expected list isn't
    // alphabetical, so this works because Json keeps the order of insertion.
    for (auto it = m.begin(); it != m.end(); ++it)
        keys << QString::fromStdString(it.key());
    QCOMPARE(keys, (QStringList{"code", "name", "industry", "mcap", "j", "hflsCount", "dvc", "score", "tags", "weekTags",
                                "monthTags", "inc", "latestInc"}));
    // Reals stay reals even when whole; counts and masks are integers.
    QVERIFY(m["mcap"].is_number_float());
    QVERIFY(m["j"].is_number_float());
    QVERIFY(m["inc"].is_number_float());
    QVERIFY(m["latestInc"].is_number_float());
    // The input had no latestInc; reading filled it from inc, and it is written as a value of its
    // own: 3 in, 3.0 out.
    QCOMPARE(m["latestInc"].get<double>(), 3.0);
    QVERIFY(m["tags"].is_number_integer() && m["hflsCount"].is_number_integer());
    QCOMPARE(json::dump(m["mcap"]), QStringLiteral("85.0"));
    QCOMPARE(m["tags"].get<qint64>(), 5);

    ScreeningResult r;
    r.date = QStringLiteral("2025-12-12");
    r.list = {*hit};
    r.total = 1;
    r.originalTotal = 9;
    const Json out = r.toJson();
    QStringList top;
    for (auto it = out.begin(); it != out.end(); ++it)
        top << QString::fromStdString(it.key());
    QCOMPARE(top, (QStringList{"date", "list", "total", "originalTotal"}));
    const QString text = json::dump(out);
    // The closing quote is part of the search, so the long key "tags" doesn't match "tag".
    QVERIFY(!text.contains(QStringLiteral("\"tag\"")) && !text.contains(QStringLiteral("\"wt\""))
            && !text.contains(QStringLiteral("\"mt\"")));
}

void TstScreeningResult::roundTrip()
{
    // The two hits cover both spellings: the first has short mask keys and no latestInc, the
    // second long keys, a week mask of 0 and a latestInc that differs from its inc.
    const auto r = ScreeningResult::fromJson(j(R"({"date":"2025-06-30","total":2,"originalTotal":40,"list":[
        {"code":"510300","name":"沪深300ETF","industry":"ETF","mcap":1234.56,"j":-12.5,"hflsCount":3,"dvc":2,"score":88,
         "tag":4100,"wt":6,"mt":1099511627776,"inc":-2.31},
        {"code":"000001","name":"平安银行","industry":"银行","mcap":2000,"j":105,"tags":2,"weekTags":0,"monthTags":16,
         "inc":0,"latestInc":1.25}]})"));
    QVERIFY(r);
    const Json written = r->toJson();
    const auto back = ScreeningResult::fromJson(written);
    QVERIFY(back);
    QCOMPARE(*back, *r);
    // Read back from the written text as the server's bytes would be.
    const auto fromText = ScreeningResult::fromJson(*json::parse(json::dumpBytes(written)));
    QVERIFY(fromText);
    QCOMPARE(*fromText, *r);
    // The literals back up the comparisons above, which would also hold if both sides had lost the
    // same value. 4100 came from the key tag, -2.31 from inc.
    QCOMPARE(back->list[0].tags, 4100);
    QCOMPARE(back->list[0].monthTags, qint64(1) << 40);
    QCOMPARE(back->list[0].latestInc, -2.31);
}

// The period codes are 101 for the day, 102 for the week and 103 for the month. A week or month
// mask of 0 gives way to the day's mask.
void TstScreeningResult::periodTagMask_data()
{
    QTest::addColumn<qint64>("tags");
    QTest::addColumn<qint64>("week");
    QTest::addColumn<qint64>("month");
    QTest::addColumn<QString>("period");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("day") << qint64(2) << qint64(0) << qint64(16) << "101" << qint64(2);
    // The week mask is 0, so the day's 2 is expected. The month's 16 is set to show that the
    // fallback doesn't go there.
    QTest::newRow("week falls back") << qint64(2) << qint64(0) << qint64(16) << "102" << qint64(2);
    QTest::newRow("month") << qint64(2) << qint64(0) << qint64(16) << "103" << qint64(16);
    QTest::newRow("week") << qint64(0) << qint64(6) << qint64(0) << "102" << qint64(6);
    QTest::newRow("month falls back") << qint64(8) << qint64(6) << qint64(0) << "103" << qint64(8);
    QTest::newRow("unknown period is the day") << qint64(8) << qint64(6) << qint64(1) << "5" << qint64(8);
}

void TstScreeningResult::periodTagMask()
{
    QFETCH(qint64, tags);
    QFETCH(qint64, week);
    QFETCH(qint64, month);
    QFETCH(QString, period);
    QFETCH(qint64, expected);
    ScreeningHit hit;
    hit.tags = tags;
    hit.weekTags = week;
    hit.monthTags = month;
    // The qualifier is needed: inside the class the plain name finds the test slot, which hides
    // the function in tavo.
    QCOMPARE(tavo::periodTagMask(hit, period), expected);
}

void TstScreeningResult::devServerScanReadsAndWritesBack()
{
    test::TestEnv env;
    PreferencesStore prefs(env.configDir() + "/preferences.json");
    prefs.load();
    // The store is attached by pointer and lives on this stack frame, so it is detached at the end
    // of the test, before it goes out of scope.
    Preferences::attach(&prefs);
    auto presenter = test::RecordingPresenter::install();
    ApiClient::instance().resetForTests();
    StrategyService::resetForTests();
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    dev::DevServer server(o);
    // Port 0 lets the system choose a free port, so the base URL can be asked for only once the
    // server listens.
    QVERIFY(server.listen(0));
    ApiClient::setBaseUrl(server.baseUrl());
    Session::setToken(server.users().issueToken(server.users().ensureDemo().id));

    StrategyService service;
    std::optional<QList<StrategyRecord>> strategies;
    service.fetchStrategies(this, [&](QList<StrategyRecord> l) { strategies = std::move(l); });
    QTRY_VERIFY(strategies.has_value());
    QVERIFY(!strategies->isEmpty());
    for (const QString& klt : {QStringLiteral("101"), QStringLiteral("102")}) {
        // The outer optional says that the callback has run, the inner one whether it brought
        // data. An answer without data therefore ends the wait at once and fails at the check
        // after it.
        std::optional<std::optional<Json>> answer;
        service.scanMarket(QStringLiteral("2025-12-12"), klt, strategies->first().sid, this,
                           [&](std::optional<Json> data) { answer = std::move(data); });
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
        QVERIFY(answer->has_value());
        QString error;
        const auto result = ScreeningResult::fromJson(**answer, &error);
        QVERIFY2(result, qPrintable(error));
        QCOMPARE(result->date, QStringLiteral("2025-12-12"));
        QVERIFY(!result->list.isEmpty());
        // total counts the hits in the list; originalTotal may be larger but never smaller.
        QCOMPARE(result->total, int(result->list.size()));
        QVERIFY(result->originalTotal >= result->total);
        for (const ScreeningHit& hit : result->list) {
            QVERIFY(!hit.code.isEmpty() && !hit.name.isEmpty());
            QVERIFY(hit.mcap > 0);
        }
        // The written form reads back to the same values, field for field.
        const auto back = ScreeningResult::fromJson(result->toJson());
        QVERIFY(back);
        QCOMPARE(*back, *result);
    }

    // Token, client, presenter and preferences are process-wide, so they are put back for whatever
    // runs next.
    Session::setToken(QString());
    ApiClient::instance().resetForTests();
    test::RecordingPresenter::uninstall();
    Preferences::attach(nullptr);
}

// The macro supplies main(), so the test is a program of its own. The moc file is included below
// it because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstScreeningResult)
#include "tst_screening_result.moc"

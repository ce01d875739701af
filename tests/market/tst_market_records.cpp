// The market answers' records: the strict reading rules (a mistyped value fails the whole answer),
// defaults, the trade-date precedence, the index code of a quote, and the writers.
#include "base/json_reader.h"
#include "market/boards/sector_constituents.h"
#include "market/overview/daily_wrap.h"
#include "market/overview/dragon_tiger_board.h"
#include "market/overview/limit_pool.h"
#include "market/overview/market_json.h"
#include "market/overview/money_flow_timeline.h"
#include "market/overview/sentiment_calendar_day.h"
#include "market/overview/sentiment_point.h"
#include "market/overview/up_down_stats.h"

#include <QtTest>
#include <functional>

using namespace tavo;

namespace {
// Feeds short JSON literals to the market records' fromJson readers and compares the resulting
// fields, or the error thrown, with what is expected; the writer tests send records back through
// toJson. The helper here turns a literal into Json and aborts the run on malformed text, so a
// typo in a fixture cannot pass for a reader's rejection. A table from record name to reader lets
// the failure rows name their record as text. Slots ending in _data fill the rows for the slot of
// the same name, which then runs once per row.
Json j(const char* text)
{
    const auto v = json::parse(QByteArray(text));
    if (!v)
        qFatal("bad fixture: %s", text);
    return *v;
}

using Parse = std::function<void(const Json&)>;

// The readers return different types, so each lambda drops its result and leaves one common
// signature. That suits the failure test, which cares about the exception and not the record.
const QHash<QString, Parse>& parsers()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const QHash<QString, Parse> p = {
        {"LimitPool", [](const Json& v) { LimitPool::fromJson(v); }},
        {"DragonTigerBoard", [](const Json& v) { DragonTigerBoard::fromJson(v); }},
        {"UpDownStats", [](const Json& v) { UpDownStats::fromJson(v); }},
        {"MoneyFlowTimeline", [](const Json& v) { MoneyFlowTimeline::fromJson(v); }},
        {"SentimentPoint", [](const Json& v) { SentimentPoint::fromJson(v); }},
        {"DailyWrap", [](const Json& v) { DailyWrap::fromJson(v); }},
        {"SentimentCalendarDay", [](const Json& v) { SentimentCalendarDay::fromJson(v); }},
        {"SectorConstituents", [](const Json& v) { SectorConstituents::fromJson(v); }},
    };
    return p;
}
} // namespace

// Lets Json travel through the test table as a column type. It must stand at global scope and
// ahead of the addColumn and QFETCH calls that use it.
Q_DECLARE_METATYPE(Json)

class TestMarketRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyObjectsGiveDefaults();
    void wrongTypesFail_data();
    void wrongTypesFail();
    void numbersAndLists();
    void themeTradeDate_data();
    void themeTradeDate();
    void quoteIndexCode();
    void sentimentByMarket();
    void writers();
    void constituents();
    void compactDate_data();
    void compactDate();
};

// Strictness applies to values that are present. A missing key is no error and leaves the field at
// its default, which is not zero or empty for several fields below.
void TestMarketRecords::emptyObjectsGiveDefaults()
{
    const LimitPool pool = LimitPool::fromJson(j("{}"));
    QCOMPARE(pool.date, QString());
    QCOMPARE(pool.stats, LimitPoolStats());
    QVERIFY(pool.ladderGroups.isEmpty() && pool.brokenStocks.isEmpty() && pool.limitDown.isEmpty());
    // An explicit null is read like a missing key, not as a mistyped object.
    QCOMPARE(LimitPool::fromJson(j(R"({"stats":null})")).stats, LimitPoolStats());
    const DragonTigerBoard board = DragonTigerBoard::fromJson(j("{}"));
    QCOMPARE(board.stats, DragonTigerStats());
    QVERIFY(board.netInflowStocks.isEmpty() && board.netOutflowStocks.isEmpty() && board.totalGameStocks.isEmpty());

    const LimitUpStock stock = LimitUpStock::fromJson(j(R"({"code":"600000","name":"浦发银行"})"));
    QCOMPARE(stock.type, QStringLiteral("u"));
    // A stock without a count of limit days starts at one, not zero, and a ladder tier without a
    // height does the same below.
    QCOMPARE(stock.limitTimes, 1);
    QCOMPARE(stock.limitTypeName, QStringLiteral("涨停板"));
    QCOMPARE(stock.openTimes, 0);
    // The three reasons are optionals: absent is a state of its own, distinct from an empty text.
    QVERIFY(!stock.reasonXgb && !stock.reasonKpl && !stock.reasonJygs);
    QVERIFY(stock.themes.isEmpty());
    QCOMPARE(LadderTier::fromJson(j(R"({"title":"首板"})")).height, 1);
    QCOMPARE(ThemeChip::fromJson(j("{}")).level, QStringLiteral("child"));

    const DailyWrap wrap = DailyWrap::fromJson(j(R"({"date":"2024-06-07"})"));
    // The answer has no sentiment object at all, so both the score and its label come from the
    // defaults. The calendar day below falls back to the same 50.
    QCOMPARE(wrap.sentiment.score, 50);
    QCOMPARE(wrap.sentiment.level, QStringLiteral("中性平衡"));
    QCOMPARE(SentimentCalendarDay::fromJson(j(R"({"date":"2024-06-07"})")).score, 50);
    QVERIFY(!UpDownStats::fromJson(j("{}")).tradeTime);
}

// Each row holds one bad value in an otherwise acceptable answer, so a throw can be traced to that
// value. Several sit deep in nested lists, to show that one bad element is not skipped but fails
// the outer record.
void TestMarketRecords::wrongTypesFail_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<Json>("value");
    QTest::newRow("pct_chg as text") << "LimitPool" << j(R"({"broken_stocks":[{"pct_chg":"5"}]})");
    QTest::newRow("stats not an object") << "LimitPool" << j(R"({"stats":[1]})");
    QTest::newRow("element not an object") << "LimitPool" << j(R"({"limit_down":[1]})");
    QTest::newRow("list not a list") << "DragonTigerBoard" << j(R"({"net_inflow_stocks":{}})");
    // The board's date must be text. The timeline and the constituents are more lenient: there a
    // numeric 20240607 is read as the text "20240607".
    QTest::newRow("text as number") << "DragonTigerBoard" << j(R"({"date":20240607})");
    // Optional means the key may be absent; once present, its type is checked like any other.
    QTest::newRow("optional reason as number") << "LimitPool" << j(R"({"broken_stocks":[{"reason_kpl":3}]})");
    QTest::newRow("theme chip level as bool") << "LimitPool" << j(R"({"limit_down":[{"themes":[{"level":true}]}]})");
    QTest::newRow("distribution count as text") << "UpDownStats" << j(R"({"distribution":{"flat":"3"}})");
    // A null in the same list is accepted and becomes 0.0, as numbersAndLists shows; text that
    // looks like a number is not.
    QTest::newRow("series element as text") << "MoneyFlowTimeline" << j(R"({"themes":[{"series":[1,"2"]}]})");
    // A key can be checked even though the record does not store its value, so dropping the check
    // as dead code would change which answers are accepted.
    QTest::newRow("unkept p_symbol as number") << "MoneyFlowTimeline" << j(R"({"themes":[{"p_symbol":1}]})");
    QTest::newRow("unkept m as number") << "SentimentPoint" << j(R"({"m":1})");
    QTest::newRow("quote change as text") << "DailyWrap" << j(R"({"indices":[{"change":"1"}]})");
    QTest::newRow("score as text") << "SentimentCalendarDay" << j(R"({"score":"80"})");
    QTest::newRow("not an object") << "DailyWrap" << j("[]");
    QTest::newRow("close as text") << "SectorConstituents" << j(R"({"stocks":[{"close":"1"}]})");
    QTest::newRow("badges not a list") << "SectorConstituents" << j(R"({"stocks":[{"quant_badges":"B2"}]})");
    QTest::newRow("total as text") << "SectorConstituents" << j(R"({"total":"3"})");
}

void TestMarketRecords::wrongTypesFail()
{
    QFETCH(QString, record);
    QFETCH(Json, value);
    // A misspelt record name gives an empty std::function, whose call throws
    // std::bad_function_call. That is not a MarketJsonError, so the row fails instead of passing
    // by accident.
    QVERIFY_THROWS_EXCEPTION(MarketJsonError, parsers().value(record)(value));
}

void TestMarketRecords::numbersAndLists()
{
    const LimitPool pool = LimitPool::fromJson(
        j(R"({"date":"2024-06-07","stats":{"limit_up_count":52.9,"broken_rate":25},"ladder_groups":[{"height":3,
              "stocks":[{"code":"600000","pct_chg":5,"themes":[{"theme_symbol":"BK1","theme_name":"算力"}]}]}]})"));
    QCOMPARE(pool.stats.limitUpCount, 52); // truncated
    // A whole number is accepted where a double is expected; the reverse, above, loses its
    // fraction.
    QCOMPARE(pool.stats.brokenRate, 25.0);
    QCOMPARE(pool.ladderGroups[0].stocks[0].pctChg, 5.0);
    QCOMPARE(pool.ladderGroups[0].stocks[0].themes[0].themeName, QStringLiteral("算力"));
    const MoneyFlowTimeline t = MoneyFlowTimeline::fromJson(
        j(R"({"times":["09:30",931,null],"themes":[{"theme_name":"算力","series":[1,null,2.5]}]})"));
    // Elements of a text list are converted rather than rejected: 931 becomes "931" and null
    // becomes the word "null". The entry is kept, so later times do not shift.
    QCOMPARE(t.times, (QStringList{"09:30", "931", "null"}));
    // The null turns into 0.0 and holds its place, which keeps the values after it at their own
    // positions.
    QCOMPARE(t.themes[0].series, (QList<double>{1.0, 0.0, 2.5}));
    // The entry is copied because the board it comes from is a temporary that is gone after this
    // statement; a reference to it would dangle.
    const DragonTigerEntry e = DragonTigerBoard::fromJson(j(R"({"total_game_stocks":[{"reasons":["日涨幅偏离值达7%",3,null]}]})"))
                                   .totalGameStocks[0];
    QCOMPARE(e.reasons, (QStringList{"日涨幅偏离值达7%", "3", "null"}));
}

// The choice hangs on whether the theme has the trade_date key, not on its value. Without the key
// the timeline's date is used, even if tradedate is there. With the key set to null, tradedate is
// used, and the timeline's date is not a fallback.
void TestMarketRecords::themeTradeDate_data()
{
    QTest::addColumn<QString>("timeline");
    QTest::addColumn<QString>("tradeDate");
    QTest::newRow("no key takes the timeline's date over tradedate")
        << R"({"date":"20240607","themes":[{"tradedate":"20240606"}]})" << "20240607";
    QTest::newRow("own trade_date wins") << R"({"date":"20240607","themes":[{"trade_date":"20240605"}]})" << "20240605";
    QTest::newRow("null trade_date takes tradedate") << R"({"date":"20240607","themes":[{"trade_date":null,"tradedate":"20240606"}]})"
                                                     << "20240606";
    // The key is present, so the result is empty although the timeline carries 20240607.
    QTest::newRow("null trade_date, no tradedate") << R"({"date":"20240607","themes":[{"trade_date":null}]})" << "";
    QTest::newRow("empty timeline date") << R"({"date":"","themes":[{}]})" << "";
    QTest::newRow("numbers as text") << R"({"date":20240607,"themes":[{}]})" << "20240607";
}

void TestMarketRecords::themeTradeDate()
{
    QFETCH(QString, timeline);
    QFETCH(QString, tradeDate);
    QCOMPARE(MoneyFlowTimeline::fromJson(*json::parse(timeline)).themes.value(0).tradeDate, tradeDate);
}

// Four spellings of a code are brought to one form. The bare 000001 of the index gets .SH, while
// the stock with the same digits already names its market and keeps .SZ once the spaces are
// trimmed. A leading sz moves to the end as .SZ.
void TestMarketRecords::quoteIndexCode()
{
    const DailyWrap w = DailyWrap::fromJson(j(R"({"indices":[{"name":"上证指数","code":"000001"},{"name":"活跃市值","code":"AMV"},
        {"name":"平安银行","code":" 000001.SZ "},{"name":"创业板指","code":"sz399006"}]})"));
    QCOMPARE(w.indices[0].code, QStringLiteral("000001.SH"));
    QCOMPARE(w.indices[1].code, QStringLiteral("0AMV"));
    QCOMPARE(w.indices[2].code, QStringLiteral("000001.SZ"));
    QCOMPARE(w.indices[3].code, QStringLiteral("399006.SZ"));
}

void TestMarketRecords::sentimentByMarket()
{
    const auto byMarket = parseSentimentByMarket(
        j(R"({"sh":[{"d":"2024-06-07 10:00","os":12.5,"ob":30,"sni":17.5}],"sz":[],"bj":"none","all":[{"d":"x","sig":"B"},{"d":"y"}]})"));
    // Four keys go in and two entries come out: the empty list and the plain text are left out
    // without an error, unlike the strict readers above.
    QCOMPARE(byMarket.size(), 2);
    QCOMPARE(byMarket[0].first, QStringLiteral("sh"));
    QCOMPARE(byMarket[0].second.ob, 30.0);
    // This market has two points, and the one with a signal is the first, so the entry is taken
    // from the head of the list.
    QCOMPARE(byMarket[1].second.sig, QStringLiteral("B"));
}

void TestMarketRecords::writers()
{
    LimitUpStock s = LimitUpStock::fromJson(j(R"({"code":"600000","reason_kpl":"算力","themes":[{"theme_name":"算力"}]})"));
    const Json written = s.toJson();
    // Themes are read but not written, and a reason that is not set is left out of the object.
    QVERIFY(!written.contains("themes"));
    QVERIFY(written.contains("reason_kpl") && !written.contains("reason_xgb"));
    const LimitUpStock back = LimitUpStock::fromJson(written);
    QVERIFY(back.themes.isEmpty());
    // The themes do not survive the round trip, so they are cleared here before the two stocks are
    // compared as a whole.
    s.themes.clear();
    QCOMPARE(back, s);

    // Comparing the dumped text also pins the key order and the number kinds: counts print as 0,
    // rates as 0.0.
    QCOMPARE(json::dump(LimitPoolStats().toJson()),
             QStringLiteral(R"({"limit_up_count":0,"limit_down_count":0,"broken_count":0,"broken_rate":0.0,"yes_limit_avg_pct":0.0,"max_height":0})"));
    QCOMPARE(UpDownStats().toJson()["trade_time"], Json(nullptr));
    const Json pool = j(R"({"date":"2024-06-07","stats":{"limit_up_count":3},"ladder_groups":[{"height":2,"title":"2连板","stocks":[{"code":"1"}]}],
                          "broken_stocks":[],"limit_down":[]})");
    // Both sides are records, not raw JSON, because reading fills in defaults the input lacks. The
    // fixture has no themes, which the writer would lose.
    QCOMPARE(LimitPool::fromJson(LimitPool::fromJson(pool).toJson()), LimitPool::fromJson(pool));
    const Json board = j(R"({"date":"d","stats":{"total_stocks":2},"net_inflow_stocks":[{"code":"1","reasons":["a"]}]})");
    QCOMPARE(DragonTigerBoard::fromJson(DragonTigerBoard::fromJson(board).toJson()), DragonTigerBoard::fromJson(board));
    QCOMPARE(json::dump(DragonTigerStats().toJson()), QStringLiteral(R"({"total_stocks":0,"total_buy":0.0,"total_sell":0.0,"total_net":0.0})"));
}

void TestMarketRecords::constituents()
{
    // A null list is read as an empty one; other types in its place are a different matter.
    const SectorConstituents none = SectorConstituents::fromJson(j(R"({"stocks":null})"));
    QVERIFY(none.stocks.isEmpty());
    QCOMPARE(none.tradeDate, QString());
    const SectorConstituents c = SectorConstituents::fromJson(j(R"({"tradedate":20240607,"stocks":[
        {"symbol":"600519.SH","name":"贵州茅台","tags":3.9,"quant_badges":["B2","","知短"]},
        {"symbol":600000,"tags":0},{"tags":4}]})"));
    QCOMPARE(c.tradeDate, QStringLiteral("20240607"));
    // Truncated like the counts of the limit pool: 3.9 gives 3.
    QCOMPARE(c.stocks[0].tags, 3);
    QCOMPARE(c.stocks[0].close, 0.0);
    // The empty badge is dropped, so the list is shorter than the one received.
    QCOMPARE(c.stocks[0].quantBadges, (QStringList{"B2", "知短"}));
    QCOMPARE(c.stocks[1].symbol, QStringLiteral("600000"));
    QVERIFY(c.stocks[0].hasQuantSignal());
    QVERIFY(!c.stocks[1].hasQuantSignal());
    // This stock has no badges, so its tags value of 4 is enough for a signal by itself. The
    // second stock, with tags 0 and no badges, has none.
    QVERIFY(c.stocks[2].hasQuantSignal());
    QVERIFY(!c.stocks[0].hasLimitTag());
}

// An invalid QDate in the second column stands for "no date". The refused texts with a letter or
// with signs are also eight characters long, so length alone does not decide.
void TestMarketRecords::compactDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("eight digits") << "20240607" << QDate(2024, 6, 7);
    QTest::newRow("dashes") << "2024-06-07" << QDate();
    QTest::newRow("a letter") << "2024O607" << QDate();
    QTest::newRow("signs") << "+2024+67" << QDate();
    // Eight digits are not enough either: February has no 31st day.
    QTest::newRow("impossible day") << "20240231" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestMarketRecords::compactDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    // The parser answers with an optional; an empty one is turned into the invalid QDate that the
    // table uses.
    QCOMPARE(parseCompactDate(text).value_or(QDate()), date);
}

// The records need no widgets, so the main function without a GUI application is enough. The moc
// file is included because the Q_OBJECT class lives in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMarketRecords)
#include "tst_market_records.moc"

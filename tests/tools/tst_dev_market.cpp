// The development server's market paths through the real API client on a real socket: every
// answer passes the app's strict readers, for the latest day and a past one; the limit-up list
// matches the day bars; the data switches give the failures the screens must survive.
#include "base/json_reader.h"
#include "market/boards/limit_up_board_state.h"
#include "market/boards/sector_constituents.h"
#include "market/boards/theme_tier_ladder.h"
#include "market/overview/daily_wrap.h"
#include "market/overview/dragon_tiger_board.h"
#include "market/overview/limit_pool.h"
#include "market/overview/market_json.h"
#include "market/overview/money_flow_timeline.h"
#include "market/overview/sector_entry.h"
#include "market/overview/sentiment_calendar_day.h"
#include "market/overview/sentiment_point.h"
#include "market/overview/up_down_stats.h"
#include "net/api_client.h"
#include "recording_presenter.h"
#include "stocks/kline_bar.h"
#include "test_env.h"
#include "tools/devserver/dev_server.h"

#include <QtTest>

using namespace tavo;

// The tests share one environment and one server, started in initTestCase, and send their GET
// requests through get(). Faults and the client's base URL outlive a single test: one that adds a
// fault must use it up, and one that turns the client to another server must turn it back.
class TestDevMarket : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyPathPassesTheReaders_data();
    void everyPathPassesTheReaders();
    void limitUpsClosedAtTheLimit();
    void limitPoolWritesCodesTitlesAndReasonsVariously();
    void tierLadderFindsThemesByName_data();
    void tierLadderFindsThemesByName();
    void closeReviewInYiWithTheFiveLevels();
    void switches();
    void boardVariants();
    void errorEnvelopeMessage_data();
    void errorEnvelopeMessage();
    void sentimentSignalsAreLetters();
    void latestDaySoFar_data();
    void latestDaySoFar();

private:
    // A request that ends well sets data, a failed one sets error. If the wait in get() runs out,
    // both stay empty, so callers check the one they expect.
    struct Outcome {
        std::optional<Json> data;
        std::optional<ApiError> error;
    };
    // GET through the client; `parse` runs inside the success callback, as the screens do.
    Outcome get(const QString& path, const Json& query, std::function<void(const Json&)> parse = {});

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<dev::DevServer> m_server;
};

// The base URL is set after the client's reset and after listening, when the port is known. If a
// check fails here, QtTest runs none of the tests.
void TestDevMarket::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
    test::RecordingPresenter::install();
    ApiClient::instance().resetForTests();
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    m_server = std::make_unique<dev::DevServer>(o);
    QVERIFY(m_server->listen(0));
    ApiClient::setBaseUrl(m_server->baseUrl());
}

// The server goes first and the environment last, so the environment created before everything
// else outlives what was set up inside it.
void TestDevMarket::cleanupTestCase()
{
    m_server.reset();
    ApiClient::instance().resetForTests();
    test::RecordingPresenter::uninstall();
    m_env.reset();
}

TestDevMarket::Outcome TestDevMarket::get(const QString& path, const Json& query, std::function<void(const Json&)> parse)
{
    // The callbacks hold their own share of the result, so it lives as long as they do.
    auto out = std::make_shared<Outcome>();
    bool done = false;
    ApiRequestOptions o;
    o.query = query;
    o.showError = false;
    o.onSuccess = [out, parse](const Json& data) {
        // The reader runs before the data is stored. If it throws, data stays empty and the client
        // reports the request as failed, as switches() checks with code -2.
        if (parse)
            parse(data);
        out->data = data;
    };
    o.onError = [out](const ApiError& e) { out->error = e; };
    // The wait ends on this callback, so one condition covers success and failure alike.
    o.onFinished = [&done] { done = true; };
    ApiClient::instance().request(NWMethod::GET, path, std::move(o));
    // The macro contains a plain return, which does not fit a function returning an Outcome; the
    // inner lambda gives it a void function to leave.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 60000); }();
    return *out;
}

// QtTest keeps table values as QVariant, so a type of our own needs this declaration before it can
// be a column. The same goes for Reader below.
Q_DECLARE_METATYPE(Json)

using Reader = std::function<void(const Json&)>;
Q_DECLARE_METATYPE(Reader)

namespace {
// The parsed object is dropped, since the reader only has to show whether fromJson accepts the
// value. A refusal must be an exception, because get() learns of it in no other way.
template <class R>
Reader objectReader()
{
    return [](const Json& v) { R::fromJson(v); };
}
// An empty list would pass the loop without one entry being read, so by default it counts as a
// failure.
template <class R>
Reader listReader(bool nonEmpty = true)
{
    return [nonEmpty](const Json& v) {
        if (!v.is_array() || (nonEmpty && v.empty()))
            throw MarketJsonError(QStringLiteral("not a non-empty list"));
        for (const Json& e : v)
            R::fromJson(e);
    };
}
} // namespace

void TestDevMarket::everyPathPassesTheReaders_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Json>("query");
    QTest::addColumn<Reader>("reader");
    const Json none = Json::object();
    // A Friday well in the past, which makes the server answer for a finished day and not for its
    // current one.
    const Json past = Json{{"date", "20240607"}};
    QTest::newRow("limit pool") << "app/market/limit-pool" << none << objectReader<LimitPool>();
    QTest::newRow("limit pool, past day") << "app/market/limit-pool" << past << objectReader<LimitPool>();
    QTest::newRow("dragon-tiger") << "app/market/dragon-tiger" << none << objectReader<DragonTigerBoard>();
    QTest::newRow("dragon-tiger, past day") << "app/market/dragon-tiger" << past << objectReader<DragonTigerBoard>();
    QTest::newRow("breadth") << "app/market/updown/stats" << none << objectReader<UpDownStats>();
    QTest::newRow("money flow") << "app/numcat/moneyflow/timeline" << none << objectReader<MoneyFlowTimeline>();
    QTest::newRow("sentiment sh") << "app/market/sentiment" << Json{{"market", "sh"}, {"limit", 500}}
                                  << listReader<SentimentPoint>();
    // With "all" the answer is grouped by market, so it needs its own parser instead of the list
    // reader, and four groups must come back.
    QTest::newRow("sentiment all") << "app/market/sentiment" << Json{{"market", "all"}, {"limit", 1}}
                                   << Reader([](const Json& v) {
                                          if (parseSentimentByMarket(v).size() != 4)
                                              throw MarketJsonError(QStringLiteral("four markets"));
                                      });
    QTest::newRow("close review") << "app/market/wrap" << none << objectReader<DailyWrap>();
    QTest::newRow("close review, past day") << "app/market/wrap" << past << objectReader<DailyWrap>();
    QTest::newRow("calendar") << "app/market/wrap/calendar" << Json{{"limit", 30}} << listReader<SentimentCalendarDay>();
    // SectorEntry::fromJson reports a bad entry through its result, which is tested here and
    // turned into the exception that get() can notice.
    QTest::newRow("catalogue") << "app/numcat/theme/list" << Json{{"level", "all"}} << Reader([](const Json& v) {
        if (!v.is_array() || v.empty())
            throw MarketJsonError(QStringLiteral("catalogue"));
        for (const Json& e : v)
            if (!SectorEntry::fromJson(e))
                throw MarketJsonError(QStringLiteral("entry"));
    });
    QTest::newRow("constituents") << "app/numcat/moneyflow/theme/stocks"
                                  << Json{{"theme_symbol", "BK2000"}, {"theme_name", "人工智能"}, {"level", "child"}}
                                  << objectReader<SectorConstituents>();
    QTest::newRow("theme tiers") << "app/market/theme/tier-ladder" << Json{{"theme_symbol", "BK2001"}, {"theme_name", "算力"}}
                                 << objectReader<ThemeTierLadder>();
    // No symbol is given, so the server has to find the theme from the name, which need not be an
    // exact one.
    QTest::newRow("theme tiers by a name, past day")
        << "app/market/theme/tier-ladder" << Json{{"theme_name", "算力租赁"}, {"date", "20240607"}} << objectReader<ThemeTierLadder>();
}

void TestDevMarket::everyPathPassesTheReaders()
{
    QFETCH(QString, path);
    QFETCH(Json, query);
    QFETCH(Reader, reader);
    const Outcome o = get(path, query, reader);
    // A reader's exception also arrives as an error, so the message printed here names either a
    // server failure or a refused field.
    QVERIFY2(!o.error, qPrintable(o.error ? o.error->message : QString()));
    QVERIFY(o.data);
}

// Compares two paths of the server: what the limit pool lists for a day must be what the day bars
// show for the same stock.
void TestDevMarket::limitUpsClosedAtTheLimit()
{
    LimitPool pool;
    const Outcome o = get(QStringLiteral("app/market/limit-pool"), Json{{"date", "20240607"}},
                          [&pool](const Json& v) { pool = LimitPool::fromJson(v); });
    QVERIFY(o.data);
    // The day is asked for as yyyyMMdd and answered with dashes.
    QCOMPARE(pool.date, QStringLiteral("2024-06-07"));
    QVERIFY(!pool.ladderGroups.isEmpty());
    QVERIFY(pool.stats.limitUpCount > 10);
    // The tiers are ordered from the highest down, so the first one holds the maximum. The stock
    // picked below depends on that order.
    QCOMPARE(pool.stats.maxHeight, pool.ladderGroups.first().height);
    int listed = 0;
    for (const LadderTier& t : pool.ladderGroups)
        listed += int(t.stocks.size());
    // The tiers together hold as many stocks as the day's count, so none may be dropped or listed
    // in two tiers.
    QCOMPARE(listed, pool.stats.limitUpCount);
    // The first stock of the highest tier: its day bar closed at the limit, at the listed price.
    const LimitUpStock& top = pool.ladderGroups.first().stocks.first();
    std::optional<KlineParseResult> bars;
    ApiRequestOptions req;
    // The pool may write a code with a market suffix, so the bare form is sent. The range ends on
    // the pool's day, which makes the last bar the one to compare.
    req.body = Json{{"code", json::ss(bareCode(top.code))}, {"limit", 0}, {"start", "2024-06-01"}, {"end", "2024-06-07"}};
    req.expect = ApiExpect::List;
    // There is no error callback: after a failed request or a refused list, bars stays empty and
    // the wait below fails.
    req.onSuccess = [&bars](const Json& list) { bars = parseKlineBars(list, {}); };
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/day/his"), std::move(req));
    QTRY_VERIFY_WITH_TIMEOUT(bars.has_value(), 30000);
    QVERIFY(bars->bars.size() >= 2);
    const KlineBar& last = bars->bars.last();
    QCOMPARE(last.date, QStringLiteral("2024-06-07"));
    QCOMPARE(last.close, top.price);
    // A limit-up close is the highest price the day allows, so no trade can lie above it.
    QCOMPARE(last.close, last.high);
    // In percent. Rounding to a cent can push a 10 % limit slightly below 10: from 2.04 the limit
    // is 2.24, a change of 9.80. Boards with wider limits pass as well.
    QVERIFY(last.indicators.change > 9.5);
}

// The flags gather over a trading week, because a single day need not show each form. They are
// never cleared, so one sighting is enough.
void TestDevMarket::limitPoolWritesCodesTitlesAndReasonsVariously()
{
    bool upper = false, lower = false, bare = false, untitled = false, lines = false, company = false;
    for (const char* day : {"20240603", "20240604", "20240605", "20240606", "20240607"}) {
        LimitPool pool;
        QVERIFY(get(QStringLiteral("app/market/limit-pool"), Json{{"date", day}},
                    [&pool](const Json& v) { pool = LimitPool::fromJson(v); })
                    .data);
        for (const LadderTier& tier : pool.ladderGroups) {
            untitled = untitled || tier.title.isEmpty();
            for (const LimitUpStock& s : tier.stocks) {
                // Without a dot indexOf gives -1 and the tail is the whole code. Digits equal both
                // their upper and lower case, so the two checks below also ask for the dot.
                const QString tail = s.code.mid(s.code.indexOf(QLatin1Char('.')) + 1);
                upper = upper || (s.code.contains(QLatin1Char('.')) && tail == tail.toUpper());
                lower = lower || (s.code.contains(QLatin1Char('.')) && tail == tail.toLower());
                bare = bare || !s.code.contains(QLatin1Char('.'));
                // The field is optional, and a missing one counts as text without line breaks.
                lines = lines || s.reasonJygs.value_or(QString()).contains(QLatin1Char('\n'));
                company = company || s.reason.startsWith(QStringLiteral("公司"));
            }
        }
    }
    QVERIFY(upper);
    QVERIFY(lower);
    QVERIFY(bare);
    QVERIFY(untitled);
    QVERIFY(lines);
    QVERIFY(company);
}

// The rows cover the ways to find a theme: the full name, a query longer than the name, a query
// shorter than it, and a symbol that contradicts the name.
void TestDevMarket::tierLadderFindsThemesByName_data()
{
    QTest::addColumn<Json>("query");
    QTest::addColumn<QString>("theme"); // empty: a failure with an empty message
    QTest::newRow("exact") << Json{{"theme_name", "机器人"}} << "机器人";
    QTest::newRow("the text holds a name") << Json{{"theme_name", "算力租赁"}} << "算力";
    QTest::newRow("a name holds the text") << Json{{"theme_name", "固态"}} << "固态电池";
    QTest::newRow("the symbol wins") << Json{{"theme_symbol", "BK2001"}, {"theme_name", "机器人"}} << "算力";
    QTest::newRow("unknown") << Json{{"theme_name", "不存在的题材"}} << "";
    QTest::newRow("no query") << Json::object() << "";
}

void TestDevMarket::tierLadderFindsThemesByName()
{
    QFETCH(Json, query);
    QFETCH(QString, theme);
    ThemeTierLadder ladder;
    const Outcome o = get(QStringLiteral("app/market/theme/tier-ladder"), query,
                          [&ladder](const Json& v) { ladder = ThemeTierLadder::fromJson(v); });
    // The failure has to carry an empty message, not a default text. The ladder was not filled, so
    // the test ends here.
    if (theme.isEmpty()) {
        QVERIFY(o.error);
        QCOMPARE(o.error->message, QString());
        return;
    }
    QVERIFY(o.data);
    QCOMPARE(ladder.themeName, theme);
}

// Amounts in 亿, the method's five level names, the four main indices with the active market
// value on some days only.
void TestDevMarket::closeReviewInYiWithTheFiveLevels()
{
    const QStringList levels{"极度冰点", "低位分歧", "中性平衡", "做多活跃", "情绪亢奋"};
    int withAmv = 0, days = 0;
    // From the 3rd to the 28th there are 20 weekdays. That many are needed because the active
    // market value has to be present on some days and absent on others.
    for (int d = 3; d <= 28; ++d) {
        const QDate day(2024, 6, d);
        if (day.dayOfWeek() > 5)
            continue;
        DailyWrap w;
        QVERIFY(get(QStringLiteral("app/market/wrap"), Json{{"date", day.toString(QStringLiteral("yyyyMMdd")).toStdString()}},
                    [&w](const Json& v) { w = DailyWrap::fromJson(v); }).data);
        ++days;
        // One 亿 is 100 million yuan, so the bounds are 100 billion and 10 trillion yuan. An amount
        // sent in yuan would be far above the upper one.
        QVERIFY2(w.stats.totalTurnover > 1000 && w.stats.totalTurnover < 100000, qPrintable(QString::number(w.stats.totalTurnover)));
        // The difference and the net inflow can be negative, so their size is compared. Neither
        // can reach the whole turnover when the units agree.
        QVERIFY(std::fabs(w.stats.turnoverDiff) < w.stats.totalTurnover);
        QVERIFY(std::fabs(w.stats.mainNetInflow) < w.stats.totalTurnover);
        // Gainers and losers are checked alike. An industry's amount is part of the day's total,
        // which catches a list in another unit.
        for (const WrapIndustryMover& m : w.gainTop + w.lossTop)
            QVERIFY(m.amount > 0 && m.amount < w.stats.totalTurnover);
        QStringList codes;
        for (const WrapIndexQuote& q : std::as_const(w.indices)) {
            codes << q.code;
            // The active market value is exempt from the amount check, as it stands among the
            // indices without being one of the four.
            if (q.code != QLatin1String("0AMV"))
                QVERIFY(q.amount > 0 && q.amount < 1e6); // 亿, not yuan
        }
        // The four indices come first and in this order, so 0AMV can only follow them.
        QCOMPARE(codes.mid(0, 4), (QStringList{"000001.SH", "399001.SZ", "399006.SZ", "000688.SH"}));
        QVERIFY(!codes.contains(QStringLiteral("000300.SH")));
        withAmv += codes.contains(QStringLiteral("0AMV"));
        QVERIFY2(levels.contains(w.sentiment.level), qPrintable(w.sentiment.level));
    }
    // Both cases must occur: a value present on all days, or on none, would leave one form
    // untested.
    QVERIFY(withAmv > 0 && withAmv < days);
    const Outcome calendar = get(QStringLiteral("app/market/wrap/calendar"), Json{{"limit", 30}});
    QVERIFY(calendar.data);
    // Read from the raw answer, so the level names on the wire are compared and not a reader's
    // version of them.
    for (const Json& day : *calendar.data)
        QVERIFY(levels.contains(QString::fromStdString(day["level"].get<std::string>())));
}

void TestDevMarket::switches()
{
    using F = dev::DevServer::Fault;
    const QString pool = QStringLiteral("app/market/limit-pool");
    // The arguments are the kind, the number of requests it hits, a delay in milliseconds and the
    // path. "app/market/" also covers the longer path asked next. Each fault here is followed by a
    // matching request that uses it up, so it cannot spill into the next case.
    m_server->addFault(F::ErrorEnvelope, 1, 0, QStringLiteral("app/market/"));
    Outcome o = get(pool, Json::object());
    QVERIFY(o.error);
    QCOMPARE(o.error->code, 500);

    // A mistyped value fails the reader inside the success callback: a failed request.
    m_server->addFault(F::WrongType, 1, 0, pool);
    o = get(pool, Json::object(), [](const Json& v) { LimitPool::fromJson(v); });
    QVERIFY(o.error);
    // The envelope was fine, so the code is the client's own and not one from the server.
    QCOMPARE(o.error->code, -2);
    QVERIFY(!o.data);

    m_server->addFault(F::NonObject, 1, 0, QStringLiteral("app/market/wrap"));
    o = get(QStringLiteral("app/market/wrap"), Json::object());
    // A string is still a successful answer to the client. Without a reader nothing refuses it,
    // and it arrives as it was sent.
    QVERIFY(o.data && o.data->is_string());

    m_server->addFault(F::Thin, 1, 0, QStringLiteral("app/market/sentiment"));
    o = get(QStringLiteral("app/market/sentiment"), Json{{"market", "sh"}, {"limit", 500}});
    // Up to 500 points were asked for, but the thin answer holds just two.
    QVERIFY(o.data && o.data->size() == 2);

    m_server->addFault(F::Slow, 1, 400, QStringLiteral("app/market/updown"));
    QElapsedTimer t;
    t.start();
    o = get(QStringLiteral("app/market/updown/stats"), Json::object());
    QVERIFY(o.data);
    // The delay is 400 ms; the bound sits 20 ms lower to allow for coarse timers.
    QVERIFY(t.elapsed() >= 380);

    // Dates the server cannot serve are refused in the envelope; a holiday gives the day before.
    o = get(pool, Json{{"date", "2099-01-01"}});
    QVERIFY(o.error);
    QCOMPARE(o.error->code, 400);
    LimitPool holiday;
    o = get(pool, Json{{"date", "20241001"}}, [&holiday](const Json& v) { holiday = LimitPool::fromJson(v); });
    // The answer carries the day it was really made for, which is how a caller learns that the
    // holiday was replaced.
    QCOMPARE(holiday.date, QStringLiteral("2024-09-30"));
}

// The catalogue has boards without members (one also without a level); the members' signals
// come in the forms the view must read: streak tags, an empty badge among others, tags without badges.
void TestDevMarket::boardVariants()
{
    // Works in two passes: this one checks the boards without members at once and keeps the
    // others, whose members are then searched for the signal forms.
    Outcome o = get(QStringLiteral("app/numcat/theme/list"), Json{{"level", "all"}});
    QVERIFY(o.data && o.data->is_array());
    QList<Json> boards;
    int empty = 0;
    bool withoutLevel = false;
    for (const Json& e : *o.data) {
        if (e["stock_count"].get<int>() == 0) {
            ++empty;
            // A board without members has no flow to add up, so its net amount must be exactly
            // zero.
            QCOMPARE(e["main_net_amount"].get<double>(), 0.0);
            withoutLevel = withoutLevel || e["level"].get<std::string>().empty();
            // Asking for the members of such a board must succeed with an empty list, even when
            // its level is an empty string.
            const Outcome members = get(QStringLiteral("app/numcat/moneyflow/theme/stocks"),
                                        Json{{"theme_symbol", e["theme_symbol"]}, {"theme_name", e["theme_name"]}, {"level", e["level"]}});
            QVERIFY(members.data && (*members.data)["stocks"].empty());
        } else {
            boards << e;
        }
    }
    QVERIFY(empty >= 2);
    QVERIFY(withoutLevel);
    bool streak = false, emptyBadge = false, tagsOnly = false;
    // Each board costs a request, so the search stops as soon as all three forms have been seen.
    // They may come from different boards.
    for (const Json& b : std::as_const(boards)) {
        const Outcome members = get(QStringLiteral("app/numcat/moneyflow/theme/stocks"),
                                    Json{{"theme_symbol", b["theme_symbol"]}, {"theme_name", b["theme_name"]}, {"level", b["level"]},
                                         {"date", "20240607"}});
        QVERIFY(members.data);
        for (const Json& s : (*members.data)["stocks"]) {
            streak = streak || QString::fromStdString(s["limit_tag"].get<std::string>()).endsWith(QStringLiteral("连板"));
            // Looks for an empty text inside a badge list, which is a different case from the
            // empty list tested next.
            for (const Json& badge : s["quant_badges"])
                emptyBadge = emptyBadge || badge.get<std::string>().empty();
            // The tag count and the badge list are separate fields, so a positive count may come
            // with no badges at all.
            tagsOnly = tagsOnly || (s["tags"].get<int>() > 0 && s["quant_badges"].empty());
        }
        if (streak && emptyBadge && tagsOnly)
            break;
    }
    QVERIFY(streak);
    QVERIFY(emptyBadge);
    QVERIFY(tagsOnly);
}

// The rows separate a missing message from an empty one: the first gives the default text, the
// second must reach the client as an empty string.
void TestDevMarket::errorEnvelopeMessage_data()
{
    QTest::addColumn<Json>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("default") << Json{{"mode", "error-envelope"}, {"path", "app/market/wrap"}} << QStringLiteral("服务暂时不可用");
    QTest::newRow("own message") << Json{{"mode", "error-envelope"}, {"path", "app/market/wrap"}, {"message", "板块数据维护中"}}
                                 << QStringLiteral("板块数据维护中");
    QTest::newRow("empty message") << Json{{"mode", "error-envelope"}, {"path", "app/market/wrap"}, {"message", ""}} << QString();
}

void TestDevMarket::errorEnvelopeMessage()
{
    QFETCH(Json, fault);
    QFETCH(QString, message);
    bool set = false;
    ApiRequestOptions o;
    o.body = fault;
    o.showError = false;
    o.onSuccess = [&set](const Json&) { set = true; };
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("dev/fault"), std::move(o));
    // The fault must be in place before the next request goes out, so the test waits for the
    // answer to this one first.
    QTRY_VERIFY_WITH_TIMEOUT(set, 20000);
    const Outcome failed = get(QStringLiteral("app/market/wrap"), Json::object());
    QVERIFY(failed.error);
    QCOMPARE(failed.error->code, 500);
    QCOMPARE(failed.error->message, message);
    // The second request must succeed again, which shows that a fault sent without a count hits a
    // single request.
    QVERIFY(get(QStringLiteral("app/market/wrap"), Json::object()).data); // one request only
}

// The timing signals come as the guide's letters.
void TestDevMarket::sentimentSignalsAreLetters()
{
    // The trailing underscore is needed because Qt defines signals as a macro.
    QSet<QString> signals_;
    const Outcome o = get(QStringLiteral("app/market/sentiment"), Json{{"market", "cy"}, {"limit", 500}}, [&signals_](const Json& v) {
        for (const Json& e : v)
            signals_.insert(SentimentPoint::fromJson(e).sig);
    });
    QVERIFY(o.data);
    // The sets must be equal: the empty text, B and S must each occur in the series, and no other
    // value may.
    QCOMPARE(signals_, (QSet<QString>{QString(), QStringLiteral("B"), QStringLiteral("S")}));
}

// A full day has 240 points, 09:31 to 11:30 and 13:01 to 15:00, each stamped with the end of its
// minute. At 10:07 there are 29 + 8 = 37 points, and at 13:15 there are 120 + 15 = 135.
void TestDevMarket::latestDaySoFar_data()
{
    QTest::addColumn<QDateTime>("serverNow");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("lastTime");
    QTest::addColumn<QString>("tradeTime"); // its start
    const QDate wednesday(2026, 12, 9);
    // The server's clock goes on running during the test, so the expected trade time stops before
    // the seconds. Starting at 30 seconds leaves half a minute for the requests.
    QTest::newRow("inside a minute") << QDateTime(wednesday, QTime(10, 7, 30)) << "" << 37 << "10:07" << "10:07:";
    QTest::newRow("afternoon") << QDateTime(wednesday, QTime(13, 15, 10)) << "" << 135 << "13:15" << "13:15:";
    QTest::newRow("lunch break") << QDateTime(wednesday, QTime(12, 10)) << "" << 120 << "11:30" << "11:30:00";
    QTest::newRow("after the close") << QDateTime(wednesday, QTime(16, 0)) << "" << 240 << "15:00" << "15:00:00";
    // Before the open the day has no points yet, so a complete earlier day is served. Saturday
    // below behaves the same way.
    QTest::newRow("before the open") << QDateTime(wednesday, QTime(9, 0)) << "" << 240 << "15:00" << "15:00:00";
    // The clock stands in the morning, but the day asked for is over, so it must come complete.
    QTest::newRow("a day asked for") << QDateTime(wednesday, QTime(10, 7)) << "20261208" << 240 << "15:00" << "15:00:00";
    QTest::newRow("saturday") << QDateTime(QDate(2026, 12, 12), QTime(10, 7)) << "" << 240 << "15:00" << "15:00:00";
}

void TestDevMarket::latestDaySoFar()
{
    QFETCH(QDateTime, serverNow);
    QFETCH(QString, date);
    QFETCH(int, points);
    QFETCH(QString, lastTime);
    QFETCH(QString, tradeTime);
    // A server whose clock reads that time; the client's stays as it is.
    dev::DevServer::Options options = dev::DevServer::defaultOptions();
    options.logRequests = false;
    // The skew is the distance in seconds from the real time to the wanted one, so the server's
    // clock starts there and then moves on.
    options.clockSkewSec = (serverNow.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) / 1000;
    // 400 days in seconds. The client goes on stamping its requests with the real time, which can
    // be far from the server's shifted clock.
    options.timestampWindowSec = 400 * 86400;
    dev::DevServer server(options);
    QVERIFY(server.listen(0));
    // Sends the client to this test's own server for one request.
    ApiClient::setBaseUrl(server.baseUrl());
    const Json query = date.isEmpty() ? Json::object() : Json{{"date", date.toStdString()}};

    MoneyFlowTimeline timeline;
    Outcome o = get(QStringLiteral("app/numcat/moneyflow/timeline"), query,
                    [&timeline](const Json& v) { timeline = MoneyFlowTimeline::fromJson(v); });
    // Turned back before the checks, because a failing check leaves the function at once. Later
    // tests would otherwise call a server that no longer exists.
    ApiClient::setBaseUrl(m_server->baseUrl());
    QVERIFY(o.data);
    QCOMPARE(timeline.times.size(), points);
    QCOMPARE(timeline.times.last(), lastTime);
    QVERIFY(!timeline.themes.isEmpty());
    // In a full day the index jumps over the lunch break: 119 is the last morning minute and 120
    // the first of the afternoon.
    if (points == 240) {
        QCOMPARE(timeline.times.first(), QStringLiteral("09:31"));
        QCOMPARE(timeline.times.at(119), QStringLiteral("11:30"));
        QCOMPARE(timeline.times.at(120), QStringLiteral("13:01"));
    }
    int flat = 0, withoutLevel = 0;
    for (const ThemeFlowSeries& t : std::as_const(timeline.themes)) {
        // Each theme needs one value for each time on the axis, also on a day still running. The
        // latest amount is the series' last value, not a separately computed one.
        QCOMPARE(t.series.size(), points);
        QCOMPARE(t.latestNetAmount, t.series.last());
        flat += t.latestNetAmount == 0;
        withoutLevel += t.level.isEmpty();
    }
    // The lists' edges: themes that end flat and one without a level.
    QVERIFY(flat >= 3);
    QVERIFY(withoutLevel >= 1);

    // The second path is asked on the same shifted server, with the same switch back before the
    // checks.
    ApiClient::setBaseUrl(server.baseUrl());
    UpDownStats stats;
    o = get(QStringLiteral("app/market/updown/stats"), query, [&stats](const Json& v) { stats = UpDownStats::fromJson(v); });
    ApiClient::setBaseUrl(m_server->baseUrl());
    QVERIFY(o.data);
    // The trade time is optional in the reader, so its presence is tested before its text.
    QVERIFY2(stats.tradeTime && stats.tradeTime->startsWith(tradeTime), qPrintable(stats.tradeTime.value_or(QString())));
    QCOMPARE(stats.upCount + stats.downCount + stats.flatCount, stats.totalCount);
    const ChangeDistribution& d = stats.distribution;
    // The eleven ranges must share out all stocks with none left over or counted twice, so a
    // change on a border such as 5 % belongs to one range.
    QCOMPARE(d.limitUp + d.up7ToLimit + d.up5To7 + d.up2To5 + d.up0To2 + d.flat + d.down0To2 + d.down2To5 + d.down5To7
                 + d.down7ToLimit + d.limitDown,
             stats.totalCount);
}

QTEST_MAIN(TestDevMarket)
#include "tst_dev_market.moc"

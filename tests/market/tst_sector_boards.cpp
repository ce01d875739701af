// The logic behind the sector directory and the constituents view: the flow text, the sorts and
// filters, the figures over all members, the loads with their errors and base dates, and the
// visible lists that are made again only when their inputs change.
#include "market/boards/theme_directory_state.h"
#include "market/boards/theme_stocks_state.h"
#include "market/overview/sector_catalog_service.h"
#include "support/fake_api_get.h"
#include "support/test_env.h"

#include <QtTest>
#include <cmath>
#include <stdexcept>

using namespace tavo;
using test::FakeApiGet;

namespace {

// The parse result is dereferenced with no check, so the text passed in must be valid JSON.
Json parsed(const char* text)
{
    return *json::parse(QByteArray(text));
}

// Five members: one with a badge, one with tags only, two with limit tags, one with neither.
Json constituentsAnswer(const char* tradeDate = "20240610")
{
    // In each row the net amount is buy minus sell, as in 9e7 - 6e7 = 3e7 for 600001. Net amount,
    // change and turnover have no equal values among the five, so the orders expected below never
    // depend on how a sort treats ties.
    Json answer = parsed(R"({"theme_symbol":"BK2006","theme_name":"半导体","total":5,"updated_at":"","stocks":[
        {"symbol":"600001.SH","name":"甲","close":10.5,"pct_chg":2.5,"main_net_amount":3e7,"main_buy_amount":9e7,"main_sell_amount":6e7,"tun":4.2,"quant_badges":["B2"]},
        {"symbol":"600002.SH","name":"乙","close":0,"pct_chg":-1.2,"main_net_amount":-8e7,"main_buy_amount":1e7,"main_sell_amount":9e7,"tun":12,"tags":4},
        {"symbol":"000003.SZ","name":"丙","close":5,"pct_chg":10.0,"main_net_amount":5e6,"main_buy_amount":2e7,"main_sell_amount":1.5e7,"tun":0,"limit_tag":"2连板"},
        {"symbol":"000004.SZ","name":"丁","close":7,"pct_chg":0,"main_net_amount":0,"main_buy_amount":0,"main_sell_amount":0,"tun":1,"limit_tag":"炸板"},
        {"symbol":"300005.SZ","name":"戊","close":20,"pct_chg":-4,"main_net_amount":-1e6,"main_buy_amount":3e6,"main_sell_amount":4e6,"tun":25}
    ]})");
    // The trade date is set apart from the fixed text so that a test can pass a malformed or empty
    // one.
    answer["trade_date"] = tradeDate;
    return answer;
}

// Cuts the exchange suffix, so "600001.SH" is compared as "600001".
QStringList symbolsOf(const QList<SectorConstituent>& rows)
{
    QStringList out;
    for (const SectorConstituent& c : rows)
        out << c.symbol.left(6);
    return out;
}

// Without an argument the entry has no trade date, like one that comes from the directory. Tests
// that need a starting base date pass one.
ThemeFlowSeries boardEntry(const QString& tradeDate = {})
{
    ThemeFlowSeries e;
    e.themeSymbol = QStringLiteral("BK2006");
    e.themeName = QStringLiteral("半导体");
    e.level = QStringLiteral("child");
    e.tradeDate = tradeDate;
    return e;
}

// Both 半导体 and 半导体材料 have initials that start with bdt, one as child and one as parent, so a query
// for them shows whether the level filter works too. The last entry has an empty level and no
// members.
Json catalogueAnswer()
{
    return parsed(R"([
        {"theme_symbol":"BK1001","theme_name":"银行","level":"parent","stock_count":42,"main_net_amount":-1.5e8},
        {"theme_symbol":"BK2006","theme_name":"半导体","level":"child","stock_count":120,"main_net_amount":3.2e8},
        {"theme_symbol":"BK2001","theme_name":"算力","level":"child","stock_count":60,"main_net_amount":-2e9},
        {"theme_symbol":"BK1002","theme_name":"半导体材料","level":"parent","stock_count":18,"main_net_amount":4e6},
        {"theme_symbol":"BK3003","theme_name":"沪股通","level":"","stock_count":0,"main_net_amount":0}
    ])");
}

// Reads the entries through visibleCount() and visibleAt(), so the result has the order and the
// filtering that a view would get.
QStringList symbolsOf(ThemeDirectoryState& state)
{
    QStringList out;
    for (int i = 0; i < state.visibleCount(); ++i)
        out << state.visibleAt(i).themeSymbol;
    return out;
}

} // namespace

class TestSectorBoards : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the environment or the clock time of another.
    void init()
    {
        m_env = std::make_unique<test::TestEnv>();
        m_clock = &m_env->useManualClock();
    }
    void cleanup() { m_env.reset(); }

    void flowAmount_data();
    void flowAmount();
    void sortsAndFilters_data();
    void sortsAndFilters();
    void figuresOverAllMembers();
    void loadFailures_data();
    void loadFailures();
    void answerThatIsNoMapKeepsTheRows();
    void baseDate_data();
    void baseDate();
    void answersAfterCloseAreDropped();
    void visibleListFollowsItsInputs();

    void directoryStart();
    void directoryEmptyOrFailedCatalogue_data();
    void directoryEmptyOrFailedCatalogue();
    void directoryFilters_data();
    void directoryFilters();

private:
    std::unique_ptr<test::TestEnv> m_env;
    // A plain pointer to what useManualClock() returned. It is set again in init() and must not be
    // used once cleanup() has dropped the environment.
    ManualClock* m_clock = nullptr;
};

// The unit is chosen by magnitude and the sign is always written: 123456789 / 1e8 = 1.2346 gives
// +1.23亿, and -56780 / 1e4 = -5.678 gives -5.7万. Below 1e4 the number stands without a unit.
void TestSectorBoards::flowAmount_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("亿, two decimals") << 123456789.0 << QStringLiteral("+1.23亿");
    QTest::newRow("万, one decimal") << -56780.0 << QStringLiteral("-5.7万");
    QTest::newRow("below 万") << 9800.0 << QStringLiteral("+9800");
    QTest::newRow("万 threshold") << 15000.0 << QStringLiteral("+1.5万");
    // Exactly 1e8 already counts as 亿, and a negative amount is measured by its absolute value.
    QTest::newRow("亿 threshold") << -1e8 << QStringLiteral("-1.00亿");
    // Zero, a number too large to print and NaN share the placeholder, so none of them can appear
    // as an amount with a sign.
    QTest::newRow("zero") << 0.0 << QStringLiteral("--");
    QTest::newRow("past what is printed") << 1e300 << QStringLiteral("--");
    QTest::newRow("not a number") << std::nan("") << QStringLiteral("--");
}

void TestSectorBoards::flowAmount()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(formatSectorFlowAmount(amount), text);
}

// The enums travel as int columns and are cast back in the test. The expected lists hold codes
// without the exchange suffix, as symbolsOf() returns them.
void TestSectorBoards::sortsAndFilters_data()
{
    QTest::addColumn<int>("sort");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("order");
    using S = ConstituentSort;
    using F = ConstituentSignalFilter;
    QTest::newRow("inflow") << int(S::MainInflowDesc) << int(F::All) << QStringList{"600001", "000003", "000004", "300005", "600002"};
    // Exactly the inflow order reversed: -8e7, -1e6, 0, 5e6, 3e7. Members with an inflow stay in
    // the list and come last.
    QTest::newRow("outflow: most negative first")
        << int(S::MainOutflowDesc) << int(F::All) << QStringList{"600002", "300005", "000004", "000003", "600001"};
    QTest::newRow("rise") << int(S::PctChgDesc) << int(F::All) << QStringList{"000003", "600001", "000004", "600002", "300005"};
    QTest::newRow("fall") << int(S::PctChgAsc) << int(F::All) << QStringList{"300005", "600002", "000004", "600001", "000003"};
    // Turnover runs 25, 12, 4.2, 1, 0, so a member with no turnover is sorted last and not
    // dropped.
    QTest::newRow("turnover") << int(S::TurnoverDesc) << int(F::All) << QStringList{"300005", "600002", "600001", "000004", "000003"};
    // 600001 passes through its badge and 600002 through its tags value of 4; either one is
    // enough.
    QTest::newRow("badge or tags") << int(S::MainInflowDesc) << int(F::QuantSignal) << QStringList{"600001", "600002"};
    // The tag 炸板 passes as well as 2连板. The rows then follow the chosen sort, with a change of 0
    // before 10.0.
    QTest::newRow("limit tags") << int(S::PctChgAsc) << int(F::LimitUp) << QStringList{"000004", "000003"};
}

// Calls the sorting function directly on parsed rows, without a state object or a request, so a
// failure here points to the parsing, the sort or the filter.
void TestSectorBoards::sortsAndFilters()
{
    QFETCH(int, sort);
    QFETCH(int, filter);
    QFETCH(QStringList, order);
    const QList<SectorConstituent> rows = SectorConstituents::fromJson(constituentsAnswer()).stocks;
    QCOMPARE(symbolsOf(filterAndSortConstituents(rows, ConstituentSort(sort), ConstituentSignalFilter(filter))), order);
}

void TestSectorBoards::figuresOverAllMembers()
{
    // With a handler the fake answers inside the call, so the load is complete when
    // fetchConstituents() returns and no event loop is needed.
    FakeApiGet api([](const ApiGetRequest&) { return FakeApiGet::Answer::success(constituentsAnswer()); });
    ThemeStocksState state(boardEntry(), api.get());
    state.fetchConstituents();
    // The filter leaves two of the five members. The figures checked below must still count the
    // other three.
    state.setFilter(ConstituentSignalFilter::LimitUp);
    QCOMPARE(state.visibleConstituents().size(), 2);
    const ConstituentTotals& t = state.totals();
    QCOMPARE(t.count, 5);
    QCOMPARE(t.countFor(ConstituentSignalFilter::QuantSignal), 2);
    QCOMPARE(t.countFor(ConstituentSignalFilter::LimitUp), 2);
    // The sums cover the filtered-out rows too: 1.23e8 bought and 1.69e8 sold. With the two
    // visible rows alone they would be 2e7 and 1.5e7.
    QCOMPARE(t.mainBuy, 9e7 + 1e7 + 2e7 + 0 + 3e6);
    QCOMPARE(t.mainSell, 6e7 + 9e7 + 1.5e7 + 0 + 4e6);
    // The state starts with the inflow sort, so 000003 with 5e6 comes before 000004 with 0.
    QCOMPARE(state.visibleConstituents().first().limitTag, QStringLiteral("2连板"));
}

void TestSectorBoards::loadFailures_data()
{
    QTest::addColumn<int>("kind"); // 0 failure, 1 answer that fails to parse, 2 request that cannot be sent
    QTest::addColumn<QString>("message");
    // Compared as a prefix, which lets the parse error row leave out the end of its text.
    QTest::addColumn<QString>("shown");
    QTest::newRow("server message") << 0 << QStringLiteral("板块数据维护中") << QStringLiteral("板块数据维护中");
    // A failure without a message must not leave the user with an empty error, so a fixed text
    // takes its place.
    QTest::newRow("empty message") << 0 << QString() << QStringLiteral("加载板块成分股失败，请重试");
    QTest::newRow("field of the wrong kind") << 1 << QString() << QStringLiteral("数据格式错误：close 应为");
    QTest::newRow("not sent") << 2 << QString() << QStringLiteral("网络连接异常，请重试");
}

// Loads once with success, then breaks the second load in one of three ways and checks that what
// the first load brought is still there. At the end a third load is held open to see the error go
// away.
void TestSectorBoards::loadFailures()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    FakeApiGet api([](const ApiGetRequest&) { return FakeApiGet::Answer::success(constituentsAnswer()); });
    // The state gets a wrapper around this function so that a request can throw before it reaches
    // the fake. The wrapper refers to local variables, so they have to be declared before the
    // state and thus outlive it.
    ApiGet get = api.get();
    bool broken = false;
    ThemeStocksState state(boardEntry(QStringLiteral("20240607")), [&](const ApiGetRequest& r, QObject* c, ApiGetSuccess ok, ApiGetFailure fail) {
        if (broken && kind == 2)
            throw std::runtime_error("no network access manager");
        get(r, c, std::move(ok), std::move(fail));
    });
    state.fetchConstituents();
    QCOMPARE(state.constituents().size(), 5);
    // A sort other than the starting one, since a reset to the default would otherwise go
    // unnoticed.
    state.setSort(ConstituentSort::TurnoverDesc);
    broken = true;
    if (kind == 0) {
        api.setHandler([message](const ApiGetRequest&) { return FakeApiGet::Answer::failure(500, message); });
    } else if (kind == 1) {
        api.setHandler([](const ApiGetRequest&) {
            // The bad answer also carries a later date. The base date must stay at 10 June, which
            // shows that an answer that fails to parse is not applied in part.
            Json bad = constituentsAnswer("20240611");
            bad["stocks"][0]["close"] = "10.5";
            return FakeApiGet::Answer::success(bad);
        });
    }
    state.fetchConstituents();
    QVERIFY(!state.loading());
    // This check has to come before the next one: it leaves the test when there is no error text,
    // and the next line dereferences it.
    QVERIFY(state.errorText());
    QVERIFY2(state.errorText()->startsWith(shown), qPrintable(*state.errorText()));
    // The last members, the sort and the base date survive.
    QCOMPARE(state.constituents().size(), 5);
    QCOMPARE(state.sort(), ConstituentSort::TurnoverDesc);
    QCOMPARE(state.baseDate(), std::optional<QDate>(QDate(2024, 6, 10)));
    // With kind 2 the wrapper throws before the fake is called, so the fake's last call would
    // still be the first, successful load.
    if (kind != 2) {
        // Every request carries the three keys, the name as received, and no toast.
        const FakeApiGet::Call& call = api.calls().last();
        QCOMPARE(call.request.path, QStringLiteral("app/numcat/moneyflow/theme/stocks"));
        QVERIFY(!call.request.showError);
        QCOMPARE(call.queryValue(QStringLiteral("theme_symbol")), QStringLiteral("BK2006"));
        QCOMPARE(call.queryValue(QStringLiteral("theme_name")), QStringLiteral("半导体"));
        QCOMPARE(call.queryValue(QStringLiteral("level")), QStringLiteral("child"));
    }
    // A reload clears the error while it runs.
    api.setHandler([](const ApiGetRequest&) { return FakeApiGet::Answer::hold(); });
    // Lets kind 2 reach the fake again; otherwise the reload would throw instead of staying open.
    broken = false;
    state.fetchConstituents();
    QVERIFY(state.loading());
    QVERIFY(!state.errorText());
}

// A successful answer that is a plain string ends the load without an error and without touching
// the rows. That differs from an object with a field of the wrong kind, which does give an error
// text.
void TestSectorBoards::answerThatIsNoMapKeepsTheRows()
{
    FakeApiGet api([](const ApiGetRequest&) { return FakeApiGet::Answer::success(constituentsAnswer()); });
    ThemeStocksState state(boardEntry(), api.get());
    state.fetchConstituents();
    api.setHandler([](const ApiGetRequest&) { return FakeApiGet::Answer::success(Json("unexpected")); });
    state.fetchConstituents();
    QVERIFY(!state.loading());
    QVERIFY(!state.errorText());
    QCOMPARE(state.constituents().size(), 5);
}

// The column "before" is the chip while the request is still open, "after" the chip once it is
// answered. An empty text stands for no base date.
void TestSectorBoards::baseDate_data()
{
    QTest::addColumn<QString>("entryDate");
    QTest::addColumn<QString>("answerDate");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("entry's date, then the answer's") << "20240607" << "20240610" << "06-07" << "06-10";
    QTest::newRow("directory entry: none until an answer") << "" << "20240610" << "" << "06-10";
    // A date is taken as eight digits in a row. One that can't be read does not erase the date
    // already held.
    QTest::newRow("dashed answer keeps the entry's") << "20240607" << "2024-06-10" << "06-07" << "06-07";
    // The fifth character is the letter O, not a zero.
    QTest::newRow("answer with a letter keeps none") << "" << "2024O610" << "" << "";
    // Eight digits are not enough: 31 February is no calendar day, so the entry starts without a
    // date.
    QTest::newRow("impossible entry date") << "20240231" << "" << "" << "";
}

void TestSectorBoards::baseDate()
{
    QFETCH(QString, entryDate);
    QFETCH(QString, answerDate);
    QFETCH(QString, before);
    QFETCH(QString, after);
    // Without a handler the request stays open until succeed() answers it by its index, which
    // gives the test a moment to look at the chip before the answer.
    FakeApiGet api;
    ThemeStocksState state(boardEntry(entryDate), api.get());
    const auto chip = [&state] { return state.baseDate() ? baseDateChipText(*state.baseDate()) : QString(); };
    state.fetchConstituents();
    QCOMPARE(chip(), before);
    // The temporary byte array lives until the end of this statement, long enough for the date to
    // be copied into the answer.
    api.succeed(0, constituentsAnswer(answerDate.toUtf8().constData()));
    QCOMPARE(chip(), after);
}

void TestSectorBoards::answersAfterCloseAreDropped()
{
    FakeApiGet api;
    ThemeStocksState state(boardEntry(), api.get());
    QSignalSpy changed(&state, &ThemeStocksState::changed);
    state.fetchConstituents();
    state.close();
    // Counted after close(), so signals from the fetch or from closing itself don't matter and
    // just the late answer is measured.
    const int before = int(changed.size());
    api.succeed(0, constituentsAnswer());
    QCOMPARE(int(changed.size()), before);
    QVERIFY(state.constituents().isEmpty());
    QVERIFY(!state.baseDate());
}

// The generation number tells a view whether to take the list anew. It must stay the same when
// nothing changed, and must change even when a reload brings equal members.
void TestSectorBoards::visibleListFollowsItsInputs()
{
    FakeApiGet api([](const ApiGetRequest&) { return FakeApiGet::Answer::success(constituentsAnswer()); });
    ThemeStocksState state(boardEntry(), api.get());
    state.fetchConstituents();
    const std::uint64_t first = state.visibleGeneration();
    // Reading the list must not raise the number either: the value noted before this call is
    // compared after it.
    state.visibleConstituents();
    state.setSort(ConstituentSort::MainInflowDesc); // unchanged
    QCOMPARE(state.visibleGeneration(), first);
    state.setSort(ConstituentSort::PctChgDesc);
    const std::uint64_t resorted = state.visibleGeneration();
    QVERIFY(resorted != first);
    // The same members again are a new list: made again though they compare equal.
    state.fetchConstituents();
    QVERIFY(state.visibleGeneration() != resorted);
    // The sort by change survives the reload, so 000003 with 10.0 still leads.
    QCOMPARE(symbolsOf(state.visibleConstituents()).first(), QStringLiteral("000003"));
}

// Three states share one catalogue service, as dialogs opened one after another would. The cache
// belongs to the service, so what the first state loads decides how the next two start.
void TestSectorBoards::directoryStart()
{
    FakeApiGet api([](const ApiGetRequest&) { return FakeApiGet::Answer::success(catalogueAnswer()); });
    SectorCatalogService catalogue(api.get());
    // Nothing held: the first load shows its progress.
    api.setHandler([](const ApiGetRequest&) { return FakeApiGet::Answer::hold(); });
    ThemeDirectoryState first(QStringLiteral("parent"), catalogue);
    first.start();
    QVERIFY(first.loading());
    QCOMPARE(first.visibleCount(), 0);
    api.succeed(0, catalogueAnswer());
    QVERIFY(!first.loading());
    // The level given at construction already filters: the two parents remain, 4e6 before -1.5e8.
    QCOMPARE(symbolsOf(first), (QStringList{"BK1002", "BK1001"}));
    // Within five minutes the held entries show at once and the silent load asks nothing.
    m_clock->advance(4 * 60000);
    ThemeDirectoryState second(QStringLiteral("all"), catalogue);
    second.start();
    QVERIFY(!second.loading());
    QCOMPARE(second.visibleCount(), 5);
    QCOMPARE(api.count(), 1);
    // Later the silent load refreshes without the progress and keeps the entries meanwhile.
    m_clock->advance(2 * 60000);
    // Six minutes have passed since the answer, one more than the cache allows.
    ThemeDirectoryState third(QStringLiteral("all"), catalogue);
    third.start();
    QVERIFY(!third.loading());
    QCOMPARE(api.count(), 2);
    QCOMPARE(third.visibleCount(), 5);
    third.close();
    api.succeed(1, Json::array());
    QCOMPARE(third.visibleCount(), 5); // closed: the answer changes nothing
}

void TestSectorBoards::directoryEmptyOrFailedCatalogue_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("empty catalogue") << false;
    QTest::newRow("failed request, nothing held") << true;
}

// Both cases end in the same message. The server's own error text is not shown, and a query typed
// afterwards must not turn the message into a "no match" result.
void TestSectorBoards::directoryEmptyOrFailedCatalogue()
{
    QFETCH(bool, fails);
    FakeApiGet api([fails](const ApiGetRequest&) {
        return fails ? FakeApiGet::Answer::failure(500, QStringLiteral("服务暂时不可用")) : FakeApiGet::Answer::success(Json::array());
    });
    SectorCatalogService catalogue(api.get());
    ThemeDirectoryState state(QStringLiteral("all"), catalogue);
    state.start();
    QVERIFY(!state.loading());
    QCOMPARE(state.message().value_or(QString()), QStringLiteral("暂未收录板块数据"));
    state.setQuery(QStringLiteral("bdt"));
    QCOMPARE(state.message().value_or(QString()), QStringLiteral("暂未收录板块数据")); // whatever the filters say
    QCOMPARE(state.visibleCount(), 0);
}

void TestSectorBoards::directoryFilters_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("sort");
    QTest::addColumn<QStringList>("symbols");
    using S = SectorSortOrder;
    // Blanks alone leave the five entries in inflow order: 3.2e8, 4e6, 0, -1.5e8, -2e9.
    QTest::newRow("blanks count as no query") << "all" << "   " << int(S::MainInflowDesc)
                                              << QStringList{"BK2006", "BK1002", "BK3003", "BK1001", "BK2001"};
    QTest::newRow("initials") << "all" << "bdt" << int(S::StockCountDesc) << QStringList{"BK2006", "BK1002"};
    QTest::newRow("industries only") << "parent" << "bdt" << int(S::MainInflowDesc) << QStringList{"BK1002"};
    QTest::newRow("parent, concept-only query") << "parent" << "算力" << int(S::MainInflowDesc) << QStringList{};
    // The initials hgt fit 沪股通, but its level is empty, so neither parent nor child would list it.
    QTest::newRow("no level only under all") << "child" << "hgt" << int(S::MainInflowDesc) << QStringList{};
    QTest::newRow("outflow: most negative first") << "all" << "" << int(S::MainOutflowDesc)
                                                  << QStringList{"BK2001", "BK1001", "BK3003", "BK1002", "BK2006"};
}

// The setters run one after another on a loaded state, and the result must fit all three inputs
// together.
void TestSectorBoards::directoryFilters()
{
    QFETCH(QString, level);
    QFETCH(QString, query);
    QFETCH(int, sort);
    QFETCH(QStringList, symbols);
    FakeApiGet api([](const ApiGetRequest&) { return FakeApiGet::Answer::success(catalogueAnswer()); });
    SectorCatalogService catalogue(api.get());
    ThemeDirectoryState state(QStringLiteral("all"), catalogue);
    state.start();
    QCOMPARE(state.visibleCount(), 5);
    const std::uint64_t shown = state.visibleGeneration();
    state.setLevelFilter(level);
    state.setQuery(query);
    state.setSortOrder(SectorSortOrder(sort));
    QCOMPARE(state.query(), query.trimmed());
    QCOMPARE(symbolsOf(state), symbols);
    // An empty result from the filters is not the same as an empty catalogue, so there is no
    // message even in the rows that expect no symbols.
    QVERIFY(!state.message());
    // Checked in both directions: blanks, the level "all" and sort 0 leave the inputs as they
    // were, so the list must not be made again; any other row must give a new generation.
    QCOMPARE(state.visibleGeneration() == shown, level == QLatin1String("all") && query.trimmed().isEmpty() && sort == 0);
}

// No test here creates a widget, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestSectorBoards)
#include "tst_sector_boards.moc"

// A theme's tier ladder: the records and what both screens derive from them, the theme tier
// panel (the small windows' sheet) and the theme tier matrix (题材梯队全景), each over the
// development server on a real socket, and with made-up answers for the figures the server's
// days do not give.
#include "base/json_reader.h"
#include "config/app_config_store.h"
#include "market/boards/theme_tier_ladder.h"
#include "market/boards/ui/board_palette.h"
#include "market/boards/ui/limit_up_board.h"
#include "market/boards/ui/theme_ladder_panel.h"
#include "market/boards/ui/theme_tier_matrix.h"
#include "market/boards/ui/theme_tier_matrix_dialog.h"
#include "market/boards/ui/theme_tier_parts.h"
#include "market/overview/market_json.h"
#include "market/overview/ui/refresh_icon_button.h"
#include "market_screen_fixture.h"
#include "stocks/ui/kline_browser_page.h"
#include "stocks/ui/stock_action_row.h"
#include "stocks/ui/stock_kline_dialog.h"
#include "store/session.h"
#include "store/user_data.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "tools/devserver/dev_market.h"
#include "ui_test_helpers.h"
#include "watchlist/favorites_service.h"
#include "widgets/ui/segmented_tabs.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QUrlQuery>
#include <QtTest>

using namespace tavo;

namespace {

// Both the filter for the recorded requests and the target of injected faults. It is compared
// whole with the path that requestServed reports, so it carries no leading slash.
const QString kTiers = QStringLiteral("app/market/theme/tier-ladder");

// Builds one record whose figures hang on boards. Above zero the stock is at the limit, with a
// first time, a seal order of 2.5亿 and +10.01%. At zero the time is empty, the seal order is 0 and
// the change is -1.50%. The card tests spell out texts made from these numbers, so a change here
// breaks them.
ThemeTierStock tierStock(const QString& code, int boards = 0, const QString& reason = {})
{
    ThemeTierStock s;
    s.code = code;
    // The name takes the last three of the six digits: 600001.SH is cut to 600001, then to 001,
    // giving 股001.
    s.name = QStringLiteral("股") + code.left(6).right(3);
    s.limitTimes = boards;
    s.firstTime = boards > 0 ? QStringLiteral("09:31:05") : QString();
    s.fdAmount = boards > 0 ? 2.5e8 : 0;
    s.price = 12.3;
    s.pctChg = boards > 0 ? 10.01 : -1.5;
    s.amount = 8.8e8;
    s.turnoverRate = 4.56;
    s.reason = reason;
    return s;
}

// The theme's own figures are taken as given and not worked out from the stocks, so a test can
// pair, say, a count of 0 with any height. Stock 600001 stands both as leader and as volume
// leader: the lists hold four records but only three different stocks.
ThemeTierLadder madeLadder(int limitUps, int maxHeight, double amount)
{
    ThemeTierLadder l;
    l.themeSymbol = QStringLiteral("BK2001");
    l.themeName = QStringLiteral("算力");
    l.limitUpCount = limitUps;
    l.maxHeight = maxHeight;
    l.totalAmount = amount;
    l.leadingStocks = {tierStock(QStringLiteral("600001.SH"), maxHeight, QStringLiteral("算力龙头"))};
    l.followingStocks = {tierStock(QStringLiteral("000002.SZ")), tierStock(QStringLiteral("300003.SZ"))};
    // This second record of the leader has no reason, unlike the one in leadingStocks.
    l.volumeLeaders = {tierStock(QStringLiteral("600001.SH"), maxHeight)};
    return l;
}

// The ladder the server answers for a theme on the fixture's day.
ThemeTierLadder serverLadder(const QString& symbol, const QString& name)
{
    // The day comes from the fixture's trading time and not from the machine's clock, so that the
    // result can be compared with what a screen gets from the server.
    const QDate today = test::MarketScreenFixture::tradingTime().date();
    const QDate day = *dev::devMarket().tradingDayFor(QString(), today);
    // Asks the development market in process, without the socket. The answers are dereferenced
    // unchecked, so the theme has to be one the market knows.
    return ThemeTierLadder::fromJson(*dev::devMarket().tierLadder(symbol, name, day, today));
}

// The concepts of the catalogue.
QStringList conceptNames()
{
    // Filled on the first call and kept for the life of the process, since several tests walk the
    // catalogue. Only entries of level "child" count.
    static QStringList names;
    if (names.isEmpty())
        for (const Json& t : dev::devMarket().themeList(QDate::currentDate()))
            if (t["level"] == "child")
                names << QString::fromStdString(t["theme_name"].get<std::string>());
    return names;
}

// Finds a theme by its figures instead of by a fixed name, so a test does not depend on which
// concept happens to have them. It asks by name alone, in catalogue order, and returns an empty
// string when none fits; callers check for that before they open a screen.
QString firstConcept(const std::function<bool(const ThemeTierLadder&)>& test)
{
    for (const QString& name : conceptNames())
        if (test(serverLadder(QString(), name)))
            return name;
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Json)

class TestThemeTiers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function and around each row of its data, so
    // every row starts with a fresh fixture and no recorded queries.
    void init();
    void cleanup();

    // Records and rules.
    void parse_data();
    void parse();
    void writesTenKeysInOrder();
    void tierAmounts_data();
    void tierAmounts();
    void labels_data();
    void labels();
    void walkLists();
    void queries();

    // The panel.
    void panelAsksAndShows();
    void panelWordsWithoutLimitUps();
    void panelChips_data();
    void panelChips();
    void panelCards();
    void panelCardOpensTheBrowser();
    void panelLongPressOffersActions();
    void panelErrors_data();
    void panelErrors();
    void panelFollowsTheUser();

    // The matrix.
    void matrixOpensOnTheTheme();
    void matrixLayoutsByWidth();
    void matrixChipAndSearch();
    void matrixSelectedChipWhileLoading();
    void matrixHeader_data();
    void matrixHeader();
    void matrixEmptyColumnAndErrors();
    void matrixWalkKeepsTheHighlight();
    void matrixMenu();
    void screenshots();

private:
    ThemeLadderPanel* openPanel(const QString& symbol, const QString& name, const std::optional<QString>& date = {});
    ThemeTierMatrix* showMatrix(const QString& symbol, const QString& name, const std::optional<QStringList>& choices = {});
    test::MarketScreenFixture m_fx;
    // Kept in the order served and emptied by init, so index 0 is the test's first tier request.
    // An entry appears only once the server has handled the request, which is why tests wait for
    // the count after a click.
    QList<QUrlQuery> m_queries; // of the tier-ladder requests served
};

void TestThemeTiers::init()
{
    // Comes first, as the connection below needs the fixture's server.
    QVERIFY(m_fx.setUp());
    // The service is a singleton that outlives a test, so it is reset here and again in cleanup.
    FavoritesService::instance().resetForTests();
    m_queries.clear();
    connect(m_fx.server.get(), &dev::DevServer::requestServed, this,
            [this](const QString&, const QString& path, const nlohmann::ordered_json&, const QUrlQuery& query) {
                if (path == kTiers)
                    m_queries << query;
            });
}

// Takes things down from the outside in: dialogs and browser pages go and pending events run while
// the window and the server still stand. The recorder is cut off after that and before tearDown.
void TestThemeTiers::cleanup()
{
    test::setTestTheme(false);
    BarrierDialog::closeAllNow();
    test::deleteTopLevel<KlineBrowserPage>();
    QCoreApplication::processEvents();
    // Drops every connection from the server to this object, including the one matrixMenu adds for
    // itself.
    disconnect(m_fx.server.get(), nullptr, this, nullptr);
    FavoritesService::instance().resetForTests();
    m_fx.tearDown();
}

// Opens the sheet and returns its panel once the first answer is in. Callers check the pointer,
// since the sheet might hold no panel.
ThemeLadderPanel* TestThemeTiers::openPanel(const QString& symbol, const QString& name, const std::optional<QString>& date)
{
    AdaptiveSheetDialog* sheet = showThemeLadderPanel(m_fx.window.get(), symbol, name, date);
    auto* panel = sheet->findChild<ThemeLadderPanel*>();
    // QTRY_VERIFY leaves the enclosing function with a bare return when it fails, which would not
    // compile in a function that returns a pointer. Inside the lambda it leaves only the lambda;
    // the failure is still recorded.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(panel && !panel->isLoading(), 30000); }();
    return panel;
}

// Shows a matrix without its dialog, with no date. Without choices the matrix uses its default
// themes. The symbol comes before the name here, while showThemeTierMatrixDialog takes the name
// first.
ThemeTierMatrix* TestThemeTiers::showMatrix(const QString& symbol, const QString& name, const std::optional<QStringList>& choices)
{
    auto* matrix = new ThemeTierMatrix(symbol, name, std::nullopt, choices);
    m_fx.showAlone(matrix);
    // In a lambda for the same reason as in openPanel.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!matrix->isFetching(), 30000); }();
    return matrix;
}

// --- Records and rules -----------------------------------------------------------------------------

void TestThemeTiers::parse_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    // The count 3.9 must come out as 3, cut and not rounded, and the null list as an empty one.
    QTest::newRow("full") << QByteArray(R"({"theme_symbol":"BK1","theme_name":"算力","trade_date":"20261209",
        "updated_at":"2026-12-09 15:05:00","limit_up_count":3.9,"max_height":2,"total_amount":1.5e8,
        "leading_stocks":[{"code":"600001.SH","name":"甲","limit_times":2,"first_time":"09:31:05","fd_amount":1e7,
        "price":10.5,"pct_chg":10.0,"amount":2e8,"turnover_rate":3.2,"reason":"龙头"}],"following_stocks":[],
        "volume_leaders":null})") << true;
    // Null and absent keys are both accepted here: most keys are missing from the theme and from
    // its one stock.
    QTest::newRow("nulls give defaults")
        << QByteArray(R"({"theme_symbol":null,"limit_up_count":null,"leading_stocks":[{"code":null,"price":null}]})") << true;
    // From here on the rows hold a value of the wrong type, which must be refused and not
    // converted.
    QTest::newRow("a number as text") << QByteArray(R"({"limit_up_count":"3"})") << false;
    QTest::newRow("a text element") << QByteArray(R"({"following_stocks":["600001"]})") << false;
    // The types are checked inside the stocks too, not just on the theme's own keys.
    QTest::newRow("a stock's number as text") << QByteArray(R"({"volume_leaders":[{"price":"10.5"}]})") << false;
    QTest::newRow("a list as text") << QByteArray(R"({"leading_stocks":"none"})") << false;
    QTest::newRow("a date as a number") << QByteArray(R"({"trade_date":20261209})") << false;
}

void TestThemeTiers::parse()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    // Parsed outside the exception check, so each row must be well-formed JSON. What is under test
    // is the reading of the values.
    const Json v = Json::parse(json.toStdString());
    if (!ok) {
        QVERIFY_THROWS_EXCEPTION(MarketJsonError, ThemeTierLadder::fromJson(v));
        return;
    }
    const ThemeTierLadder l = ThemeTierLadder::fromJson(v);
    // The tag picks the checks, so renaming the "full" row sends it to the branch for defaults.
    // QByteArray makes this a comparison of contents and not of pointers.
    if (QByteArray(QTest::currentDataTag()) == "full") {
        QCOMPARE(l.themeName, QStringLiteral("算力"));
        QCOMPARE(l.limitUpCount, 3);
        QCOMPARE(l.totalAmount, 1.5e8);
        QCOMPARE(l.leadingStocks.size(), 1);
        QCOMPARE(l.leadingStocks[0].bareCode(), QStringLiteral("600001"));
        QCOMPARE(l.leadingStocks[0].reason, QStringLiteral("龙头"));
        QVERIFY(l.volumeLeaders.isEmpty());
    } else {
        QCOMPARE(l.themeSymbol, QString());
        QCOMPARE(l.limitUpCount, 0);
        // Compared with a whole default record, so a null code and price must leave nothing else
        // set either.
        QCOMPARE(l.leadingStocks[0], ThemeTierStock{});
    }
}

// The expected order is not alphabetical, so this also fails if Json stops keeping its keys in the
// order of insertion.
void TestThemeTiers::writesTenKeysInOrder()
{
    const Json j = tierStock(QStringLiteral("600001.SH"), 2, QStringLiteral("龙头")).toJson();
    QStringList keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys << QString::fromStdString(it.key());
    QCOMPARE(keys, (QStringList{"code", "name", "limit_times", "first_time", "fd_amount", "price", "pct_chg", "amount",
                                "turnover_rate", "reason"}));
    // The round trip: what toJson writes, fromJson must read back to an equal record.
    QCOMPARE(ThemeTierStock::fromJson(j), tierStock(QStringLiteral("600001.SH"), 2, QStringLiteral("龙头")));
}

void TestThemeTiers::tierAmounts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.5亿") << 150000000.0 << "1.5亿";
    // 23456 is 2.3456万, and 万 amounts carry no decimals, so 2万; 亿 amounts keep one.
    QTest::newRow("2万") << 23456.0 << "2万";
    QTest::newRow("9999") << 9999.0 << "9999";
    // 2.5万 lies halfway and must go up to 3万, not to the even 2万.
    QTest::newRow("3万") << 25000.0 << "3万";
    // The lowest amount written in 万; 9999 above is still written in full.
    QTest::newRow("1万") << 1e4 << "1万";
    // The units go by the signed value: a negative amount is below both thresholds however large
    // it is.
    QTest::newRow("negative in full") << -2.5e8 << "-250000000";
}

void TestThemeTiers::tierAmounts()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(formatTierAmount(value), text);
}

void TestThemeTiers::labels_data()
{
    QTest::addColumn<int>("boards");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("label");
    // A reason wins even over three boards.
    QTest::newRow("the reason") << 3 << "算力龙头" << "算力龙头";
    // Without a reason the number of boards decides, and zero has words of its own instead of a
    // count.
    QTest::newRow("no board") << 0 << "" << "核心成分股";
    QTest::newRow("boards") << 3 << "" << "3连板";
}

void TestThemeTiers::labels()
{
    QFETCH(int, boards);
    QFETCH(QString, reason);
    QFETCH(QString, label);
    QCOMPARE(tierStock(QStringLiteral("600001.SH"), boards, reason).label(), label);
}

// The two screens build their walk lists differently from the same ladder: the panel joins
// repeats, the matrix keeps them. These records repeat codes within one list, across lists, and
// with and without a suffix.
void TestThemeTiers::walkLists()
{
    ThemeTierLadder l;
    ThemeTierStock early = tierStock(QStringLiteral("600001.SH"), 1);
    // The suffix differs but the six digits match, so by bare code this is the same stock as the
    // one above.
    ThemeTierStock later = tierStock(QStringLiteral("600001.SZ"), 3, QStringLiteral("换了记录"));
    l.leadingStocks = {early, tierStock(QStringLiteral("600002.SH"), 2), later};
    // 600002 has no suffix here and still repeats the second leader.
    l.followingStocks = {tierStock(QStringLiteral("600002")), tierStock(QStringLiteral("000003.SZ"))};
    l.volumeLeaders = {tierStock(QStringLiteral("000003")), tierStock(QStringLiteral("600004.SH"))};
    // The panel: each bare code once; the later leader in the earlier one's place.
    const QList<ThemeTierStock> panel = themePanelWalkList(l);
    QStringList codes;
    for (const ThemeTierStock& s : panel)
        codes << s.bareCode();
    // The three lists give 600001, 600002, 600001, then 600002, 000003, then 000003, 600004; with
    // the repeats joined four codes stay, in the order they first appear.
    QCOMPARE(codes, (QStringList{"600001", "600002", "000003", "600004"}));
    QCOMPARE(panel[0], later);
    // The matrix: repeats kept, the start at the first of a bare code.
    const QList<ThemeTierStock> matrix = themeMatrixWalkList(l);
    // Three leaders, two followers and two volume leaders, nothing joined.
    QCOMPARE(matrix.size(), 7);
    // 000003 stands at 4 and at 5, counted from 0; the walk starts at the first.
    QCOMPARE(themeWalkStart(matrix, QStringLiteral("000003")), 4);
    // An unknown code falls back to the start of the list instead of giving -1.
    QCOMPARE(themeWalkStart(matrix, QStringLiteral("999999")), 0);
}

// The panel always sends the symbol and the name, even when they are empty, while the matrix
// leaves empty ones out. In both an empty date counts as no date, and a date that is given goes
// out in the form it came in.
void TestThemeTiers::queries()
{
    QCOMPARE(themePanelQuery(QString(), QStringLiteral("算力"), std::nullopt), (Json{{"theme_symbol", ""}, {"theme_name", "算力"}}));
    QCOMPARE(themePanelQuery(QStringLiteral("BK1"), QString(), QString()), (Json{{"theme_symbol", "BK1"}, {"theme_name", ""}}));
    QCOMPARE(themePanelQuery(QString(), QString(), QStringLiteral("2026-12-08")),
             (Json{{"theme_symbol", ""}, {"theme_name", ""}, {"date", "2026-12-08"}}));
    QCOMPARE(themeMatrixQuery(QString(), QStringLiteral("算力"), QString()), (Json{{"theme_name", "算力"}}));
    QCOMPARE(themeMatrixQuery(QStringLiteral("BK1"), QString(), QStringLiteral("20261208")),
             (Json{{"theme_symbol", "BK1"}, {"date", "20261208"}}));
    // Must be an empty object; a default Json would be null and would not compare equal.
    QCOMPARE(themeMatrixQuery(QString(), QString(), std::nullopt), Json::object());
}

// --- Panel -----------------------------------------------------------------------------------------

void TestThemeTiers::panelAsksAndShows()
{
    ThemeLadderPanel* panel = openPanel(QString(), QStringLiteral("算力"));
    QVERIFY(panel);
    QCOMPARE(m_queries.size(), 1);
    // The key has to be there with an empty value. queryItemValue alone gives an empty string for
    // a missing key as well, so both checks are needed.
    QVERIFY(m_queries[0].hasQueryItem(QStringLiteral("theme_symbol")));
    QCOMPARE(m_queries[0].queryItemValue(QStringLiteral("theme_symbol")), QString());
    QCOMPARE(m_queries[0].queryItemValue(QStringLiteral("theme_name")), QStringLiteral("算力"));
    QVERIFY(!m_queries[0].hasQueryItem(QStringLiteral("date")));
    // The same ladder taken without the socket, so the comparison covers the server's answer, the
    // transfer and the reading together.
    const ThemeTierLadder expected = serverLadder(QString(), QStringLiteral("算力"));
    QCOMPARE(*panel->ladder(), expected);
    QCOMPARE(panel->body(), ThemeLadderPanel::Body::AllTiers);
    QCOMPARE(panel->titleText(), QStringLiteral("算力"));
    QCOMPARE(panel->chipTexts().first(), QStringLiteral("%1 只涨停").arg(expected.limitUpCount));
    // The tabs run: 0 all tiers, 1 leaders, 2 followers, 3 volume leaders. setSelectedTier takes
    // the same numbers.
    QCOMPARE(panel->tierTabs()->entries().at(3).second, QStringLiteral("中军(%1)").arg(expected.volumeLeaders.size()));
    // A single tier: its cards alone; tab changes fetch nothing.
    panel->setSelectedTier(3);
    QCOMPARE(panel->body(), ThemeLadderPanel::Body::SingleTier);
    QCOMPARE(panel->cards().size(), expected.volumeLeaders.size());
    QVERIFY(panel->cards().first()->isVolumeForm());
    QCOMPARE(m_queries.size(), 1);
    // A date goes with the request.
    openPanel(QStringLiteral("BK2001"), QStringLiteral("算力"), QStringLiteral("2026-12-08"));
    // The first panel's request is still in the list, so the new one is read from the end.
    QCOMPARE(m_queries.last().queryItemValue(QStringLiteral("date")), QStringLiteral("2026-12-08"));
}

void TestThemeTiers::panelWordsWithoutLimitUps()
{
    // A concept of the server's without a stock at the limit.
    const QString quiet = firstConcept([](const ThemeTierLadder& l) { return l.limitUpCount == 0 && !l.followingStocks.isEmpty(); });
    QVERIFY(!quiet.isEmpty());
    ThemeLadderPanel* panel = openPanel(QString(), quiet);
    QVERIFY(panel);
    // A reference into the panel's own ladder, so it is used up before applyAnswer below hands the
    // panel another one.
    const ThemeTierLadder& l = *panel->ladder();
    QCOMPARE(l.limitUpCount, 0);
    // With nobody at the limit the tabs say 前排 and 活跃, because words about board heights would not
    // fit.
    QCOMPARE(panel->tierTabs()->entries().at(1).second, QStringLiteral("前排(%1)").arg(l.leadingStocks.size()));
    QCOMPARE(panel->tierTabs()->entries().at(2).second, QStringLiteral("活跃(%1)").arg(l.followingStocks.size()));
    QCOMPARE(panel->sectionTitles().first(), QStringLiteral("👑 前排领涨先锋 (板块标杆)"));
    QCOMPARE(panel->sectionTitles().at(1), QStringLiteral("⚡ 板块活跃梯队 (弹性跟风)"));
    // There is no chip for the height when the greatest height is 0.
    QCOMPARE(panel->chipTexts(), (QStringList{"0 只涨停", QStringLiteral("成交 ") + formatTierAmount(l.totalAmount)}));
    // Made-up answers: a follower at the limit, a leader of five boards.
    ThemeTierLadder next = madeLadder(0, 0, 0);
    // The theme's count stays 0 here. The heading of the followers' section must react to a
    // follower's own boards and not to that count.
    next.followingStocks[0].limitTimes = 1;
    // applyAnswer feeds the panel a ladder, or an error text in the second place, without a
    // request, so the figures can be ones the server's days do not have.
    panel->applyAnswer({next, std::nullopt, false});
    QCOMPARE(panel->sectionTitles().at(1), QStringLiteral("⚡ 梯队跟风助攻 (首板/二板)"));
    next = madeLadder(4, 5, 0);
    panel->applyAnswer({next, std::nullopt, false});
    // The leader has five boards and neither follower has one, so only the followers' heading
    // speaks of 前排活跃.
    QCOMPARE(panel->sectionTitles(), (QStringList{"👑 空间高度龙 (连板标杆)", "⚡ 梯队跟风助攻 (前排活跃)", "💰 容量核心中军 (大成交大市值)"}));
    // The chosen tier outlives the next answer, which is how the empty leading tier below comes to
    // be shown.
    panel->setSelectedTier(1);
    QCOMPARE(panel->body(), ThemeLadderPanel::Body::SingleTier);
    // An empty tier says so.
    next.leadingStocks.clear();
    panel->applyAnswer({next, std::nullopt, false});
    QCOMPARE(panel->messageLabel()->text(), QStringLiteral("暂无 空间高度龙头"));
    // An empty tier is a valid answer and not a failure, so there is nothing to load again.
    QVERIFY(!panel->reloadButton()->isVisible());
}

void TestThemeTiers::panelChips_data()
{
    QTest::addColumn<int>("maxHeight");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QStringList>("chips");
    // Zero height and zero amount drop their chips instead of showing a 0.
    QTest::newRow("no height, no amount") << 0 << 0.0 << QStringList{"2 只涨停"};
    // One board has its own word; from two on the number is written, as in the next row.
    QTest::newRow("首板") << 1 << 23456.0 << QStringList{"2 只涨停", "首板", "成交 2万"};
    QTest::newRow("5 连板") << 5 << 150000000.0 << QStringList{"2 只涨停", "5 连板", "成交 1.5亿"};
}

void TestThemeTiers::panelChips()
{
    QFETCH(int, maxHeight);
    QFETCH(double, amount);
    QFETCH(QStringList, chips);
    ThemeLadderPanel* panel = openPanel(QString(), QStringLiteral("算力"));
    QVERIFY(panel);
    panel->applyAnswer({madeLadder(2, maxHeight, amount), std::nullopt, false});
    QCOMPARE(panel->chipTexts(), chips);
    // The count of limit-ups stands out from the other chips by the rising colour and the bold
    // weight.
    QCOMPARE(panel->chips().first()->look().text, upColor(false));
    QCOMPARE(panel->chips().first()->look().font.weight(), QFont::Bold);
    // A third chip exists only when height and amount are both shown, and then it is the amount.
    if (chips.size() > 2)
        QCOMPARE(panel->chips().at(2)->look().font.weight(), QFont::Medium);
}

void TestThemeTiers::panelCards()
{
    ThemeLadderPanel* panel = openPanel(QString(), QStringLiteral("算力"));
    QVERIFY(panel);
    ThemeTierLadder l = madeLadder(2, 3, 1e9);
    // Without a name the bare code takes its place in the first line; the second line still shows
    // the code as well.
    l.leadingStocks[0].name.clear();
    // Shorter than HH:MM, so there is nothing to cut off.
    l.followingStocks[0].firstTime = QStringLiteral("0931");
    // This follower has a time and a seal order but no boards, which shows that the second line
    // goes by those two fields and not by the number of boards.
    l.followingStocks[0].fdAmount = 3e7;
    panel->applyAnswer({l, std::nullopt, false});
    const QList<ThemeTierStockCard*> cards = panel->cards();
    // One leader, two followers and one volume leader: the cards count places and not stocks.
    QCOMPARE(cards.size(), 4);
    // A leader without a name: its bare code; 09:31:05 cut to 09:31; a seal order hides the amount.
    QCOMPARE(cards[0]->firstLine(), (QStringList{"600001", "3连板", "12.30", "+10.01%"}));
    // The seal order is 2.5e8, so 2.5亿, and the turnover rate 4.56 is rounded to 4.6%.
    QCOMPARE(cards[0]->secondLine(), (QStringList{"600001", "09:31 首封", "封单 2.5亿", "换手 4.6%"}));
    QCOMPARE(cards[0]->reasonText(), QStringLiteral("算力龙头"));
    QCOMPARE(cards[0]->borderColour(), withOpacity(upColor(false), 0.20));
    // A follower: a short time whole; no reason, no third line.
    QCOMPARE(cards[1]->secondLine(), (QStringList{"000002", "0931 首封", "封单 3000万", "换手 4.6%"}));
    QCOMPARE(cards[1]->reasonText(), QString());
    // An untouched follower has no badge in its first line, and with no seal order its second line
    // shows the amount instead.
    QCOMPARE(cards[2]->firstLine(), (QStringList{"股003", "12.30", "-1.50%"}));
    QCOMPARE(cards[2]->secondLine(), (QStringList{"300003", "成交 8.8亿", "换手 4.6%"}));
    // The volume form shows both amounts; the leader stands in both sections, once in the walk.
    QVERIFY(cards[3]->isVolumeForm());
    QCOMPARE(cards[3]->secondLine(), (QStringList{"600001", "09:31 首封", "封单 2.5亿", "成交 8.8亿", "换手 4.6%"}));
    // Four cards but three entries, since 600001 is walked once.
    QCOMPARE(panel->walkList().size(), 3);
    // A volume leader without boards wears the volume badge.
    l.volumeLeaders = {tierStock(QStringLiteral("000009.SZ"))};
    panel->applyAnswer({l, std::nullopt, false});
    // The badge is the second text of the first line, after the name.
    QCOMPARE(panel->cards().last()->firstLine().at(1), QStringLiteral("容量中军"));
}

void TestThemeTiers::panelCardOpensTheBrowser()
{
    // A theme whose leader is also a volume leader on the server's day.
    const QString name = firstConcept([](const ThemeTierLadder& l) {
        // Matched by bare code, as the walk does. The follower that is also required puts a gap
        // between the stock's leading place and its volume place, so starting at the wrong one
        // would show.
        for (const ThemeTierStock& v : l.volumeLeaders)
            for (const ThemeTierStock& s : l.leadingStocks)
                if (v.bareCode() == s.bareCode())
                    return l.followingStocks.size() >= 1;
        return false;
    });
    QVERIFY(!name.isEmpty());
    ThemeLadderPanel* panel = openPanel(QString(), name);
    QVERIFY(panel);
    const QList<ThemeTierStock> walk = panel->walkList();
    QSet<QString> bare;
    for (const ThemeTierStock& s : walk)
        bare.insert(s.bareCode());
    // Set and list are equally long only if no bare code comes twice.
    QCOMPARE(bare.size(), walk.size());
    // A volume card of a stock that also leads: the page starts at its leading place.
    ThemeTierStockCard* card = nullptr;
    // Set together with card, so the two always belong to the same stock; with several matches the
    // last one is used.
    int start = -1;
    const QList<ThemeTierStockCard*> cards = panel->cards();
    // The walk begins with the leaders, so an index below this count is a leading place.
    const int leaders = int(panel->ladder()->leadingStocks.size());
    for (ThemeTierStockCard* c : cards) {
        const int at = themeWalkStart(walk, c->stock().bareCode());
        if (c->isVolumeForm() && at < leaders) {
            card = c;
            start = at;
        }
    }
    QVERIFY(card);
    auto* sheet = qobject_cast<BarrierDialog*>(panel->window());
    QVERIFY(sheet);
    // Volume cards come last in the list and may lie outside the visible part until it is
    // scrolled.
    panel->listArea()->ensureWidgetVisible(card);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 12));
    KlineBrowserPage* page = nullptr;
    // The page is a top-level window of its own and not a child of the sheet, so it is searched
    // for among those until it turns up. The outer brackets keep the lambda a single macro
    // argument.
    QTRY_VERIFY((page = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<KlineBrowserPage*>(w))
                return p;
        return static_cast<KlineBrowserPage*>(nullptr);
    }()));
    QCOMPARE(page->params().startIndex, start);
    QCOMPARE(page->params().stocks.size(), walk.size());
    // The page gets bare codes, without the suffix the ladder may carry.
    QCOMPARE(page->params().stocks.at(start).code, card->stock().bareCode());
    // The stock's label travels in the industry field.
    QCOMPARE(page->params().stocks.at(start).industry, card->stock().label());
    QVERIFY(page->params().showTypeTag);
    QVERIFY(page->params().fullScreen);
    QVERIFY(page->params().stayOnWideLayout);
    // The sheet steps aside while the page is open and comes back after.
    QVERIFY(sheet->isSuspended());
    QVERIFY(!sheet->isVisible());
    // Deleting the page is all it takes to bring the sheet back, and card and panel are still
    // alive then.
    delete page;
    QTRY_VERIFY(sheet->isVisible());
    QVERIFY(!sheet->isSuspended());
}

void TestThemeTiers::panelLongPressOffersActions()
{
    ThemeLadderPanel* panel = openPanel(QString(), QStringLiteral("算力"));
    QVERIFY(panel);
    ThemeTierLadder l = madeLadder(2, 3, 1e9);
    panel->applyAnswer({l, std::nullopt, false});
    // Holds the button 150 ms longer than the threshold. qWait keeps the event loop running, so
    // the long press can fire while the button is still down; the release after it must not count
    // as a click.
    const auto press = [](QWidget* card) {
        QTest::mousePress(card, Qt::LeftButton, {}, QPoint(20, 12));
        QTest::qWait(ThemeTierStockCard::kLongPressMs + 150);
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(20, 12));
    };
    press(panel->cards().first());
    StockActionSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = test::shownDialog<StockActionSheet>()));
    QCOMPARE(sheet->row()->params().code, QStringLiteral("600001"));
    // The row's industry is the theme's name here, and the stock's reason goes into the extra
    // text. On the browser page the industry is the stock's label.
    QCOMPARE(sheet->row()->params().industry, QStringLiteral("算力"));
    QCOMPARE(sheet->row()->params().extraText, std::optional<QString>(QStringLiteral("算力龙头")));
    // A long press opens no page.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<KlineBrowserPage*>(w));
    // The first sheet has to be gone, or shownDialog could find it again for the second press.
    sheet->closeNow();
    QCoreApplication::processEvents();
    // No reason, no note.
    press(panel->cards().at(1));
    QTRY_VERIFY((sheet = test::shownDialog<StockActionSheet>()));
    // The follower's empty reason must become no value at all and not an empty text.
    QCOMPARE(sheet->row()->params().extraText, std::nullopt);
}

void TestThemeTiers::panelErrors_data()
{
    QTest::addColumn<QString>("fault"); // empty: an unknown theme
    QTest::addColumn<QString>("text");
    QTest::newRow("the server's message") << "error-envelope" << "服务暂时不可用";
    // The server refuses an unknown theme with an empty message, so the panel puts in its own
    // words.
    QTest::newRow("an empty message") << "" << "加载题材梯队全景失败，请稍后重试";
    // An empty text means that the wording is left open: the test only asks for some message.
    QTest::newRow("a mistyped answer") << "wrong-type" << "";
}

void TestThemeTiers::panelErrors()
{
    QFETCH(QString, fault);
    QFETCH(QString, text);
    // The fault is used up by one request on this path, so the reload at the end gets a proper
    // answer.
    if (!fault.isEmpty())
        m_fx.server->addFault(*dev::DevServer::faultFromName(fault), 1, 0, kTiers);
    ThemeLadderPanel* panel = openPanel(QString(), fault.isEmpty() ? QStringLiteral("不存在的题材") : QStringLiteral("算力"));
    QVERIFY(panel);
    QCOMPARE(panel->body(), ThemeLadderPanel::Body::Error);
    QVERIFY(panel->reloadButton()->isVisible());
    if (text.isEmpty())
        QVERIFY(!panel->messageLabel()->text().isEmpty()); // the reader's failure
    else
        QCOMPARE(panel->messageLabel()->text(), text);
    // Without a ladder the title falls back on the name the panel was opened with.
    QCOMPARE(panel->titleText(), fault.isEmpty() ? QStringLiteral("不存在的题材") : QStringLiteral("算力"));
    QCOMPARE(panel->chipTexts(), QStringList{"0 只涨停"});
    // For an unknown theme a second request would only bring the same error.
    if (fault.isEmpty())
        return;
    // 重新加载 asks again and shows the theme.
    QTest::mouseClick(panel->reloadButton(), Qt::LeftButton);
    // Checked without a wait: the click itself must put the panel into loading.
    QVERIFY(panel->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isLoading(), 30000);
    QCOMPARE(panel->body(), ThemeLadderPanel::Body::AllTiers);
}

void TestThemeTiers::panelFollowsTheUser()
{
    ThemeLadderPanel* panel = openPanel(QString(), QStringLiteral("算力"));
    QVERIFY(panel);
    // A configuration change only rebuilds.
    AppConfigStore::instance().revision().bump();
    // Gives a wrongly sent request time to reach the server, as the check below would otherwise
    // pass too early.
    QTest::qWait(100);
    QCOMPARE(m_queries.size(), 1);
    // Another user: a silent request, the list stays meanwhile.
    Session::setToken(m_fx.server->users().issueToken(m_fx.server->users().ensureDemo().id));
    UserInfo user;
    user.id = 4242;
    Session::setCurrentUser(user);
    UserData::userRevision().bump();
    // No events have run since the bump, so this is the moment the request is under way; the list
    // must not give way to a loading view.
    QCOMPARE(panel->body(), ThemeLadderPanel::Body::AllTiers);
    QTRY_COMPARE(m_queries.size(), 2);
    // The session is global, so no user is left set for the tests that follow.
    Session::setCurrentUser(std::nullopt);
    UserData::userRevision().bump();
}

// --- Matrix ----------------------------------------------------------------------------------------

void TestThemeTiers::matrixOpensOnTheTheme()
{
    // No name, no choices: 低空经济, by name alone.
    ThemeTierMatrixDialog* dialog = showThemeTierMatrixDialog(m_fx.window.get(), QString(), QString(), std::nullopt);
    ThemeTierMatrix* matrix = dialog->matrix();
    // The name is chosen on opening, before any answer has come.
    QCOMPARE(matrix->selectedName(), QStringLiteral("低空经济"));
    QTRY_VERIFY_WITH_TIMEOUT(!matrix->isFetching(), 30000);
    QCOMPARE(m_queries.size(), 1);
    // The whole query is compared, so neither a symbol nor a date may slip in. It is decoded to
    // make the Chinese name readable.
    QCOMPARE(m_queries[0].toString(QUrl::FullyDecoded), QStringLiteral("theme_name=低空经济"));
    QCOMPARE(dialog->titleText(), QStringLiteral("【低空经济】题材梯队全景"));
    QCOMPARE(matrix->body(), ThemeTierMatrix::Body::Columns);
    QCOMPARE(matrix->themeChoices(), ThemeTierMatrix::defaultHotThemes());
    QVERIFY(matrix->themeChips().first()->isSelected());
    QCOMPARE(matrix->searchField()->text(), QStringLiteral("低空经济"));
    QCOMPARE(matrix->searchField()->placeholderText(), QStringLiteral("搜索题材或概念..."));
    // The ladder board's button hands its choices and the pool's day; the first choice stands in for no name.
    dialog->closeNow();
    // The arguments run name, symbol, date, choices; the empty first one is the missing name.
    dialog = showThemeTierMatrixDialog(m_fx.window.get(), QString(), QStringLiteral("BK2001"), QStringLiteral("2026-12-08"),
                                       QStringList{QStringLiteral("算力"), QStringLiteral("机器人")});
    QCOMPARE(dialog->matrix()->selectedName(), QStringLiteral("算力"));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->matrix()->isFetching(), 30000);
    // Index 1 is the second dialog's request, after the one of the dialog just closed.
    QCOMPARE(m_queries[1].queryItemValue(QStringLiteral("theme_symbol")), QStringLiteral("BK2001"));
    QCOMPARE(m_queries[1].queryItemValue(QStringLiteral("date")), QStringLiteral("2026-12-08"));
    QCOMPARE(dialog->matrix()->themeChips().size(), 2);
}

// Tests two separate breakpoints, each at the last wide pixel and one below it. Both loops end on
// the narrow case, and the checks after each loop rely on that.
void TestThemeTiers::matrixLayoutsByWidth()
{
    ThemeTierMatrix* matrix = showMatrix(QString(), QStringLiteral("算力"));
    QVERIFY(matrix);
    const auto widthOf = [](QWidget* w) { return w->width(); };
    // 700 is still wide and 699 is not.
    const struct {
        int columns;
        bool wide;
    } columnCases[] = {{700, true}, {699, false}};
    for (const auto& c : columnCases) {
        // The window is moved by the difference between the wanted width and the present one. With
        // the area at 650, say, the window grows by 50, which works because the area takes up the
        // whole change.
        m_fx.window->resize(m_fx.window->width() + c.columns - widthOf(matrix->columnsArea()), 760);
        QTRY_COMPARE(matrix->columnsArea()->width(), c.columns);
        QCOMPARE(matrix->columnsWide(), c.wide);
        QCOMPARE(matrix->columnTabs()->isVisible(), !c.wide);
        // Narrow shows one column at a time, at first column 0.
        QCOMPARE(matrix->columns().at(1)->isVisible(), c.wide);
        // In the narrow layout the tabs carry the titles, so the column drops its own header.
        QCOMPARE(matrix->columns().at(0)->isHeaderVisible(), c.wide);
    }
    // Narrow: the tabs with their counts; another tab shows its column and keeps the others.
    const ThemeTierLadder& l = *matrix->ladder();
    // The word depends on the theme's limit-ups, as it does in the panel, so the check follows the
    // server's figures instead of fixing one of the two.
    QCOMPARE(matrix->columnTabs()->entries().at(1).second,
             (l.hasLimitUps() ? QStringLiteral("梯队助攻 (%1)") : QStringLiteral("活跃梯队 (%1)")).arg(l.followingStocks.size()));
    QCOMPARE(matrix->columnTabs()->entries().at(2).second, QStringLiteral("容量中军 (%1)").arg(l.volumeLeaders.size()));
    ThemeTierColumn* first = matrix->columns().at(0);
    matrix->setSelectedColumn(2);
    QVERIFY(matrix->columns().at(2)->isVisible());
    QVERIFY(!first->isVisible());
    // The same object as before: changing the tab hides a column and does not build it again.
    QCOMPARE(matrix->columns().at(0), first);
    // The theme bar has its own limit of 680, measured on the bar and not on the columns.
    const struct {
        int bar;
        bool wide;
    } barCases[] = {{680, true}, {679, false}};
    for (const auto& c : barCases) {
        m_fx.window->resize(m_fx.window->width() + c.bar - widthOf(matrix->themeBar()), 760);
        QTRY_COMPARE(matrix->themeBar()->width(), c.bar);
        QCOMPARE(matrix->themeBarWide(), c.wide);
        // Beside the chips the field has a fixed width; in a row of its own it stretches past
        // that.
        QTRY_VERIFY(c.wide ? matrix->searchField()->width() == ThemeTierMatrix::kSearchWidth
                           : matrix->searchField()->width() > ThemeTierMatrix::kSearchWidth);
    }
    // Under the search row: the chips stand below the field.
    QVERIFY(matrix->themeChips().first()->mapTo(matrix, QPoint(0, 0)).y()
            > matrix->searchField()->mapTo(matrix, QPoint(0, 0)).y() + ThemeSearchField::kHeight / 2);
}

void TestThemeTiers::matrixChipAndSearch()
{
    // Here the name comes first and the symbol after it, the other way round from showMatrix.
    ThemeTierMatrixDialog* dialog = showThemeTierMatrixDialog(m_fx.window.get(), QStringLiteral("机器人"), QString(), std::nullopt);
    ThemeTierMatrix* matrix = dialog->matrix();
    QTRY_VERIFY_WITH_TIMEOUT(!matrix->isFetching(), 30000);
    // 算力租赁: the server answers 算力, which becomes the theme; no chip is 算力.
    ThemeChoiceChip* rent = matrix->themeChips().at(ThemeTierMatrix::defaultHotThemes().indexOf(QStringLiteral("算力租赁")));
    QTest::mouseClick(rent, Qt::LeftButton);
    QVERIFY(rent->isSelected()); // while it loads
    QVERIFY(matrix->isFetching());
    QTRY_COMPARE(m_queries.last().toString(QUrl::FullyDecoded), QStringLiteral("theme_name=算力租赁"));
    QTRY_VERIFY_WITH_TIMEOUT(!matrix->isFetching(), 30000);
    // The answer's name replaces the one that was clicked, and the field, the title and the chips
    // all follow it.
    QCOMPARE(matrix->selectedName(), QStringLiteral("算力"));
    QCOMPARE(matrix->selectedSymbol(), QStringLiteral("BK2001"));
    QCOMPARE(matrix->searchField()->text(), QStringLiteral("算力"));
    QCOMPARE(dialog->titleText(), QStringLiteral("【算力】题材梯队全景"));
    for (ThemeChoiceChip* chip : matrix->themeChips())
        QVERIFY(!chip->isSelected());
    // Spaces only: nothing.
    matrix->searchField()->setText(QStringLiteral("   "));
    QTest::keyClick(matrix->searchField(), Qt::Key_Return);
    QVERIFY(!matrix->isFetching());
    QCOMPARE(matrix->selectedName(), QStringLiteral("算力"));
    // A name with spaces around: the name; the field lets the focus go.
    matrix->searchField()->setFocus();
    matrix->searchField()->setText(QStringLiteral("  固态电池 "));
    QTest::keyClick(matrix->searchField(), Qt::Key_Return);
    QVERIFY(!matrix->searchField()->hasFocus());
    // The symbol BK2001 taken over from the last answer must not go along, or the request would
    // name two different themes.
    QTRY_COMPARE(m_queries.last().toString(QUrl::FullyDecoded), QStringLiteral("theme_name=固态电池"));
    QTRY_VERIFY_WITH_TIMEOUT(!matrix->isFetching(), 30000);
    // This time the answer's name is also one of the choices, so its chip is selected.
    QVERIFY(matrix->themeChips().at(ThemeTierMatrix::defaultHotThemes().indexOf(QStringLiteral("固态电池")))->isSelected());
    // An answer without a name leaves the title, empties the field, selects no chip.
    ThemeTierLadder nameless = madeLadder(1, 1, 1e8);
    // Only the name is missing; the stocks are there, so this is an answer and not an error.
    nameless.themeName.clear();
    matrix->applyAnswer({nameless, std::nullopt, false});
    // The title keeps the last theme that had a name, while the field and the chips take the empty
    // one.
    QCOMPARE(dialog->titleText(), QStringLiteral("【固态电池】题材梯队全景"));
    QCOMPARE(matrix->searchField()->text(), QString());
    for (ThemeChoiceChip* chip : matrix->themeChips())
        QVERIFY(!chip->isSelected());
}

void TestThemeTiers::matrixSelectedChipWhileLoading()
{
    ThemeTierMatrix* matrix = showMatrix(QString(), QStringLiteral("机器人"));
    QVERIFY(matrix);
    ThemeChoiceChip* robots = matrix->themeChips().at(ThemeTierMatrix::defaultHotThemes().indexOf(QStringLiteral("机器人")));
    QVERIFY(robots->isSelected());
    // Loaded: the selected chip does nothing.
    const int sent = int(m_queries.size());
    QTest::mouseClick(robots, Qt::LeftButton);
    QVERIFY(!matrix->isFetching());
    // Leaves time for a request that should not exist to show itself.
    QTest::qWait(50);
    QCOMPARE(m_queries.size(), sent);
    // While a request runs the same chip asks again.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 400, kTiers);
    matrix->fetchTierLadder(false);
    // The slow fault holds this answer back for 400 ms, so the click below surely lands while a
    // request runs.
    QVERIFY(matrix->isFetching());
    QTest::mouseClick(robots, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!matrix->isFetching(), 30000);
    // The held request and the chip's own.
    QCOMPARE(m_queries.size(), sent + 2);
    QVERIFY(robots->isSelected());
}

void TestThemeTiers::matrixHeader_data()
{
    QTest::addColumn<int>("maxHeight");
    QTest::addColumn<QString>("heightText");
    QTest::addColumn<bool>("grey");
    // Height 0 is the one case with words instead of a number of boards and without the rising
    // colour.
    QTest::newRow("无涨停") << 0 << "无涨停" << true;
    QTest::newRow("首板") << 1 << "首板" << false;
    QTest::newRow("连板") << 4 << "4 连板" << false;
}

void TestThemeTiers::matrixHeader()
{
    QFETCH(int, maxHeight);
    QFETCH(QString, heightText);
    QFETCH(bool, grey);
    ThemeTierMatrix* matrix = showMatrix(QString(), QStringLiteral("算力"));
    QVERIFY(matrix);
    matrix->applyAnswer({madeLadder(3, maxHeight, 1.5e9), std::nullopt, false});
    // 1.5e9 is 15.0亿; the decimal stays even when it is zero.
    QCOMPARE(matrix->headerTexts(), (QStringList{"算力", "BK2001", "3 只", heightText, "15.0亿"}));
    // Two truth values are compared: the height has the rising colour exactly when the row is not
    // grey.
    QCOMPARE(matrix->heightColor() == upColor(false), !grey);
    QVERIFY(matrix->headerCard()->isVisible());
    QVERIFY(matrix->refreshButton()->isEnabled());
    // The leading column's words follow the figures.
    QCOMPARE(matrix->columns().at(0)->title(), QStringLiteral("空间高度龙"));
    // Heights 0 and 1 share one subtitle, and the other begins at two boards.
    QCOMPARE(matrix->columns().at(0)->subtitle(), maxHeight < 2 ? QStringLiteral("首板先锋 · 领涨标杆") : QStringLiteral("核心标杆 · 连板领跑"));
    QCOMPARE(matrix->columns().at(1)->subtitle(), QStringLiteral("前排活跃 · 梯队跟风"));
    // The refresh button asks again; a ring stands in its place meanwhile.
    QTest::mouseClick(matrix->refreshButton(), Qt::LeftButton);
    // Checked straight after the click: the button must lock at once, so that it cannot be pressed
    // twice.
    QVERIFY(matrix->refreshButton()->busy());
    QVERIFY(!matrix->refreshButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!matrix->isFetching(), 30000);
    QVERIFY(!matrix->refreshButton()->busy());
}

void TestThemeTiers::matrixEmptyColumnAndErrors()
{
    ThemeTierMatrix* matrix = showMatrix(QString(), QStringLiteral("不存在的题材"));
    QVERIFY(matrix);
    // The same unknown theme is an error in the panel, but the matrix shows its empty view and
    // names the theme that was asked for.
    QCOMPARE(matrix->body(), ThemeTierMatrix::Body::Empty);
    QCOMPARE(matrix->emptyText()->text(), QStringLiteral("未查询到题材【不存在的题材】的梯队数据"));
    QVERIFY(!matrix->headerCard()->isVisible());
    // 重新加载 asks again.
    QTest::mouseClick(matrix->reloadButton(), Qt::LeftButton);
    QTRY_COMPARE(m_queries.size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!matrix->isFetching(), 30000);
    // A ladder with an empty column; a later error leaves the columns in place.
    ThemeTierLadder l = madeLadder(1, 1, 1e8);
    // One empty list is enough for the column's own message; the matrix as a whole is not empty.
    l.followingStocks.clear();
    matrix->applyAnswer({l, std::nullopt, false});
    QCOMPARE(matrix->body(), ThemeTierMatrix::Body::Columns);
    QVERIFY(matrix->columns().at(1)->emptyLabel()->isVisible());
    QCOMPARE(matrix->columns().at(1)->emptyLabel()->text(), QStringLiteral("当前题材暂无该梯队标的"));
    QCOMPARE(matrix->columns().at(0)->items().size(), 1);
    // The matrix item always puts the code in the first line, and it marks prices with ¥ and
    // shortens the labels, unlike the panel's card.
    QCOMPARE(matrix->columns().at(0)->items().first()->firstLine(), (QStringList{"股001", "600001", "首板", "+10.01%"}));
    QCOMPARE(matrix->columns().at(0)->items().first()->secondLine(), (QStringList{"¥12.30", "额: 8.8亿", "换: 4.6%", "封: 2.5亿"}));
    // An error takes over the view only when there is no ladder to show.
    matrix->applyAnswer({std::nullopt, QStringLiteral("服务暂时不可用"), false});
    QCOMPARE(matrix->body(), ThemeTierMatrix::Body::Columns);
    // An answer that is no object changes nothing.
    matrix->applyAnswer({std::nullopt, std::nullopt, false});
    // The ladder from before the two failed answers must still be there, unchanged.
    QCOMPARE(*matrix->ladder(), l);
}

void TestThemeTiers::matrixWalkKeepsTheHighlight()
{
    ThemeTierMatrix* matrix = showMatrix(QString(), QStringLiteral("算力"));
    QVERIFY(matrix);
    const QList<ThemeTierStock> walk = themeMatrixWalkList(*matrix->ladder());
    // The walk below goes one step down, so there has to be a second entry to go to.
    QVERIFY(walk.size() >= 3);
    ThemeTierItem* item = matrix->columns().at(0)->items().first();
    QTest::mouseMove(item, QPoint(10, 10));
    // Hovering sets the highlight by bare code and not by item.
    QTRY_COMPARE(matrix->highlightedCode(), std::optional<QString>(item->stock().bareCode()));
    QVERIFY(item->isHighlighted());
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(10, 10));
    StockKlineDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = test::shownDialog<StockKlineDialog>()));
    QCOMPARE(dialog->stocks().size(), walk.size());
    // The first leader is the first entry of the walk.
    QCOMPARE(dialog->index(), 0);
    QTest::keyClick(dialog, Qt::Key_Down);
    // Moving on in the dialog moves the matrix's highlight with it, while the dialog is still
    // open.
    QCOMPARE(matrix->highlightedCode(), std::optional<QString>(walk[1].bareCode()));
    // Only the first item with this code is taken, because the matrix can show a stock in more
    // than one column.
    ThemeTierItem* second = nullptr;
    for (ThemeTierColumn* c : matrix->columns())
        for (ThemeTierItem* i : c->items())
            if (!second && i->stock().bareCode() == walk[1].bareCode())
                second = i;
    QVERIFY(second && second->isHighlighted());
    // The walk keeps repeats, so the next entry may be the same stock; then the first item rightly
    // stays lit.
    QVERIFY(!item->isHighlighted() || item->stock().bareCode() == walk[1].bareCode());
}

void TestThemeTiers::matrixMenu()
{
    // Adding a favourite needs a signed-in user, so the token is set before the menu is used.
    Session::setToken(m_fx.server->users().issueToken(m_fx.server->users().ensureDemo().id));
    QList<nlohmann::ordered_json> posts;
    // A second listener beside the one from init. It takes three of the signal's four arguments,
    // as Qt lets a slot leave out trailing ones.
    connect(m_fx.server.get(), &dev::DevServer::requestServed, this,
            [&posts](const QString& method, const QString& path, const nlohmann::ordered_json& body) {
                if (method == QLatin1String("POST") && path == QLatin1String("app/favorite"))
                    posts << body;
            });
    ThemeTierMatrix* matrix = showMatrix(QString(), QStringLiteral("算力"));
    QVERIFY(matrix);
    ThemeTierItem* item = matrix->columns().at(0)->items().first();
    // Returns while the menu is still open instead of waiting for a choice, which lets the test
    // read the actions and trigger one itself.
    QMenu* menu = matrix->showItemMenu(item->stock(), item->mapToGlobal(QPoint(10, 10)));
    QStringList labels;
    QAction* add = nullptr;
    for (QAction* a : menu->actions()) {
        labels << a->text();
        if (a->text() == QStringLiteral("添加自选"))
            add = a;
    }
    // Compared as a list, so the order of the entries is fixed too.
    QCOMPARE(labels, (QStringList{"复制代码", "添加自选", "加入模拟跟踪...", "提醒"}));
    QVERIFY(add);
    add->trigger();
    // Closed so that the popup found at the end can only be the one from the right click.
    menu->close();
    QTRY_COMPARE(posts.size(), 1);
    // The favourite notes where it came from: the theme's name followed by 梯队.
    QCOMPARE(QString::fromStdString(posts[0]["shape"].get<std::string>()), QStringLiteral("算力梯队"));
    QCOMPARE(QString::fromStdString(posts[0]["industry"].get<std::string>()), QStringLiteral("算力"));
    QCOMPARE(QString::fromStdString(posts[0]["code"].get<std::string>()), item->stock().bareCode());
    // A constant day, so it has to come from the fixture's market time and not from the machine's
    // date.
    QCOMPARE(QString::fromStdString(posts[0]["created"].get<std::string>()), QStringLiteral("2026-12-09"));
    // The right click on the item opens the same menu.
    QTest::mouseClick(item, Qt::RightButton, {}, QPoint(10, 10));
    // QTest sends plain mouse events; the context menu event normally comes from the platform, so
    // the test delivers it by hand.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), item->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(item, &event);
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
}

void TestThemeTiers::screenshots()
{
    ThemeTierMatrixDialog* dialog = showThemeTierMatrixDialog(m_fx.window.get(), QStringLiteral("算力"), QString(), std::nullopt);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->matrix()->isFetching(), 30000);
    QTest::qWait(400);
    test::saveScreenshot(dialog, QStringLiteral("theme-tier-matrix-light"));
    test::setTestTheme(true);
    QTest::qWait(300);
    // Texts made before the change take the dark colours.
    QCOMPARE(dialog->matrix()->emptyText()->palette().color(QPalette::WindowText), ThemeTokens::current().textMuted);
    QCOMPARE(dialog->matrix()->columns().at(0)->emptyLabel()->palette().color(QPalette::WindowText),
             boardSecondaryGrey(true));
    test::saveScreenshot(dialog, QStringLiteral("theme-tier-matrix-dark"));
    dialog->closeNow();
    // The panel's picture is a light one, so the theme goes back before the panel is built.
    test::setTestTheme(false);
    // The height of 780 enters the check below: 0.88 * 780 is 686.4, cut to 686, less 2 for
    // rounding, so the panel needs at least 684.
    m_fx.window->resize(560, 780);
    // The sheet is sized from the window, so the new size must have arrived before the sheet
    // opens.
    QTRY_COMPARE(m_fx.window->size(), QSize(560, 780));
    QCoreApplication::processEvents();
    ThemeLadderPanel* panel = openPanel(QString(), QStringLiteral("算力"));
    QVERIFY(panel);
    QTest::qWait(400);
    // The sheet takes its whole share of the window, however little its wrapping texts need.
    QVERIFY2(panel->height() >= int(0.88 * 780) - 2, qPrintable(QString::number(panel->height())));
    test::saveScreenshot(panel->window(), QStringLiteral("theme-ladder-panel-light"));
}

// The test class with its Q_OBJECT is defined in this source file, so the generated moc code has
// to be included after it.
QTEST_MAIN(TestThemeTiers)
#include "tst_theme_tiers.moc"

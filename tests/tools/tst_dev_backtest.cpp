// The development server's backtest: rules compare full-precision values, no fill at a close on a
// price limit, every row's series over every trading day of the range, and the capital bound;
// on small hand-made series and on the generated bars over a real socket.
#include "net/api_client.h"
#include "recording_presenter.h"
#include "store/session.h"
#include "test_env.h"
#include "tools/devserver/dev_backtest.h"
#include "tools/devserver/dev_server.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace tavo;
using namespace tavo::dev;

namespace {

// Marks a column value that isn't there. Every ordered comparison with NaN is false, so a rule
// reading such a value doesn't hold by accident.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
const QDate kFirstDay(2024, 3, 4); // a Monday

// Consecutive weekdays from kFirstDay.
QList<QDate> weekdays(int count)
{
    QList<QDate> out;
    // The loop counts collected days, not calendar days: asking for 6 gives Monday the 4th to
    // Friday the 8th and then Monday the 11th.
    for (QDate d = kFirstDay; out.size() < count; d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            out.append(d);
    return out;
}

// A series of closes (each bar's previous close is the close before; the first's is
// `firstPrevClose`) with block columns set where given, nothing elsewhere.
DevIndicatedBars series(const QString& code, const QString& name, const QList<double>& closes, double firstPrevClose,
                        const QList<std::pair<DevBlockField, QList<double>>>& columns = {})
{
    auto s = std::make_shared<DevSeries>();
    s->code = code;
    s->name = name;
    // Only codes starting with 51 become funds, which is what lets the 510300 rows test prices
    // with three decimals.
    s->kind = code.startsWith(QLatin1String("51")) ? DevSecurityKind::Etf : DevSecurityKind::Stock;
    DevIndicatedBars b;
    b.series = s;
    const QList<QDate> days = weekdays(int(closes.size()));
    // Each column gets one slot per bar before any is filled, so a rule that reads a column the
    // test didn't set finds NaN and not a missing element.
    for (std::vector<double>& column : b.table.columns)
        column.assign(std::size_t(closes.size()), kNone);
    for (qsizetype i = 0; i < closes.size(); ++i) {
        DevBar bar;
        bar.date = days[i];
        bar.prevClose = i > 0 ? closes[i - 1] : firstPrevClose;
        // The bar spans exactly the move from the previous close: from 10 to 11.5 it opens at its
        // low of 10 with a high of 11.5, and from 10 to 9 it opens at its low of 9 with a high of
        // 10.
        bar.open = bar.low = std::min(bar.prevClose, closes[i]);
        bar.high = std::max(bar.prevClose, closes[i]);
        bar.close = closes[i];
        // The same on every bar, so a volume rule is decided by the average alone, as in the
        // VolMA5 row.
        bar.volume = 1000;
        b.bars.append(bar);
    }
    for (const auto& [field, values] : columns)
        for (qsizetype i = 0; i < values.size() && i < closes.size(); ++i)
            b.table[field][std::size_t(i)] = values[i];
    return b;
}

// Compiles a rule or ends the whole test program, since a typo in a test's rule would otherwise
// look like a run without trades. Empty text must compile too, because setupFor passes it for
// rules a test leaves out.
DevRule rule(const QString& text)
{
    QString error;
    std::optional<DevRule> r = DevRule::compile(text, &error);
    if (!r)
        qFatal("%s: %s", qPrintable(text), qPrintable(error));
    // The move is spelled out because *r is not a plain local variable, so a bare return would
    // copy it.
    return std::move(*r);
}

DevBacktestSetup setupFor(const QString& buy, const QString& sell = {}, const QString& takeProfit = {})
{
    DevBacktestSetup s;
    // Wide enough to hold every hand-made date, so the days passed to rowOf decide what is run.
    s.start = QDate(2000, 1, 1);
    s.end = QDate(2030, 1, 1);
    s.initialCapital = 100000;
    s.buy = rule(buy);
    s.sell = rule(sell);
    s.takeProfit = rule(takeProfit);
    return s;
}

// One stock's row over those days, parsed; nothing when the run wrote no row.
std::optional<Json> rowOf(const DevBacktestSetup& setup, const DevIndicatedBars& bars, const QList<QDate>& days,
                          std::vector<double> benchmark)
{
    // Filled by the run as JSON text, and read only if the run reports that it wrote a row.
    std::string text;
    if (!devBacktestRow(setup, DevRuleData(bars), devBacktestDays(days, std::move(benchmark)), text))
        return std::nullopt;
    return parseJson(QByteArray::fromStdString(text));
}

// The trades of a run on bars over the bars' own days, as "type index" (the index of the day).
QStringList tradesOf(const DevBacktestSetup& setup, const DevIndicatedBars& bars, Json* row = nullptr)
{
    QList<QDate> days;
    for (const DevBar& b : bars.bars)
        days.append(b.date);
    // A flat benchmark at the starting capital: these tests look only at trades, but the run wants
    // one value for each day.
    const std::optional<Json> r = rowOf(setup, bars, days, std::vector<double>(days.size(), setup.initialCapital));
    QStringList out;
    // Kept distinct from an empty list. A refused fill expects a row without trades, and a run
    // that wrote no row at all must not pass for one.
    if (!r)
        return {QStringLiteral("no row")};
    for (const Json& t : r->at("data")) {
        // The first ten characters are the date: "2024-09-18 15:00:00" becomes 2024-09-18. A trade
        // on a day outside the series would show index -1.
        const QDate day = QDate::fromString(QString::fromStdString(t["created"].get<std::string>()).left(10), Qt::ISODate);
        out << QString::fromStdString(t["type"].get<std::string>()) + QLatin1Char(' ') + QString::number(days.indexOf(day));
    }
    if (row)
        *row = *r;
    return out;
}

using Columns = QList<std::pair<DevBlockField, QList<double>>>;

} // namespace

// Needed to use the type as a QtTest column. The alias matters as well, because the comma inside
// the template would split the macro's argument.
Q_DECLARE_METATYPE(Columns)

class TestDevBacktest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void rulesReadFullPrecision_data();
    void rulesReadFullPrecision();
    void limitCloseRefusesFill_data();
    void limitCloseRefusesFill();
    void beforeTheFirstBarIsCash();

    void limitDaysOverTheWire();
    void lateListingOverTheWire();
    void capitalBound_data();
    void capitalBound();

private:
    // Called only by the tests that go over the wire; the hand-made series run the backtest
    // directly and need neither server nor session.
    void useDevServer();
    qint64 strategyWith(const QString& buy, const QString& sell = {});
    // The rows of strategy/test, or the refusal's code and message.
    std::variant<Json, std::pair<qint64, QString>> post(const Json& body);

    std::unique_ptr<test::TestEnv> m_env;
    std::shared_ptr<test::RecordingPresenter> m_presenter;
    std::unique_ptr<DevServer> m_server;
};

void TestDevBacktest::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
}

void TestDevBacktest::cleanup()
{
    // Runs after the hand-made rows too, where the pointer is empty and this does nothing.
    m_server.reset();
    Session::setToken(QString());
    ApiClient::instance().resetForTests();
    test::RecordingPresenter::uninstall();
}

// --- Hand-made series -----------------------------------------------------------------------------

void TestDevBacktest::rulesReadFullPrecision_data()
{
    using F = DevBlockField;
    QTest::addColumn<QString>("buy");
    QTest::addColumn<QString>("takeProfit");
    QTest::addColumn<double>("buyFee");
    QTest::addColumn<QList<double>>("closes");
    QTest::addColumn<Columns>("columns");
    // Each entry is the trade's type and the index of its day, as tradesOf writes them.
    QTest::addColumn<QStringList>("trades");
    // Bought at a cost price of 10.0002 (the fee): 11.50 is 14.9977 % up, which shows as 15.00 %.
    QTest::newRow("profit ratio a hair under the line") << "Close > 0" << "RuntimeProfitRatio >= 15" << 0.00002
                                                        << QList<double>{10, 10.5, 11.5, 11.6} << Columns{}
                                                        << QStringList{"B 0", "TP 3"};
    // Shown to 0.001 the averages tie on day 1 (31.638 and 31.638); the cross is there.
    QTest::newRow("averages apart by less than shown") << "(prev1_MA5 < prev1_MA20 && MA5 > MA20 && MA5 > prev1_MA5)" << "" << 0.0
                                                       << QList<double>{31.5, 31.6, 31.9}
                                                       << Columns{{F::M5, {31.5, 31.638, 31.7}}, {F::M20, {31.7, 31.6384, 31.64}}}
                                                       << QStringList{"B 2"};
    // The volume is 1000 on both days. Against 1000.4 the rule fails on day 0, against 999.6 it
    // holds on day 1; an average rounded to whole numbers would tie both times.
    QTest::newRow("volume over a fractional average") << "Volume > VolMA5" << "" << 0.0 << QList<double>{10, 10.1}
                                                      << Columns{{F::Vm5, {1000.4, 999.6}}} << QStringList{"B 1"};
    // Both values print as 0.00 with two decimals, yet only the second is below zero, so the buy
    // belongs to day 1.
    QTest::newRow("J below zero by a hair") << "J < 0" << "" << 0.0 << QList<double>{10, 10.1}
                                            << Columns{{F::J, {0.004, -0.004}}} << QStringList{"B 1"};
}

void TestDevBacktest::rulesReadFullPrecision()
{
    QFETCH(QString, buy);
    QFETCH(QString, takeProfit);
    QFETCH(double, buyFee);
    QFETCH(QList<double>, closes);
    QFETCH(Columns, columns);
    QFETCH(QStringList, trades);
    DevBacktestSetup setup = setupFor(buy, {}, takeProfit);
    setup.buyFee = buyFee;
    // Passing the first close as its own previous close makes day 0 a flat day, so no price limit
    // interferes with a buy there.
    const DevIndicatedBars bars = series(QStringLiteral("600000"), QStringLiteral("浦发银行"), closes, closes.first(), columns);
    Json row;
    QCOMPARE(tradesOf(setup, bars, &row), trades);
    // Only the profit row has a take-profit rule. Its second trade is the sale on day 3: 11.6 over
    // a cost of 10.0002 is up 15.9977 %.
    if (!takeProfit.isEmpty()) {
        // The reason shows the value the rule read.
        const QString desc = QString::fromStdString(row["data"][1]["conditions"][0]["desc"].get<std::string>());
        QCOMPARE(desc, QStringLiteral("表达式触发: RuntimeProfitRatio >= 15 (RuntimeProfitRatio:15.9977)"));
    }
    // What app/day/his shows stays rounded.
    if (!columns.isEmpty() && columns.first().first == DevBlockField::M5) {
        // The display block rounds 31.6384 to 31.638, equal to the other average, while the rule
        // saw 31.638 < 31.6384 on day 1 and so found the cross on day 2.
        const Json shown = bars.table.block(1);
        QCOMPARE(shown["m5"].get<double>(), 31.638);
        QCOMPARE(shown["m20"].get<double>(), 31.638);
    }
}

void TestDevBacktest::limitCloseRefusesFill_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    // Upper limits concern buys and lower limits concern sales, so each row tests a single
    // direction.
    QTest::addColumn<bool>("buying");   // else selling
    QTest::addColumn<double>("prevClose");
    QTest::addColumn<double>("close");  // of the day the rule holds
    QTest::addColumn<bool>("refused");
    // The board, and with it the width of the limit, follows from the code: the rows expect 10 %
    // for 600000, 20 % for 300750 and 688001, and 30 % for 920001.
    const QString main = QStringLiteral("600000"), growth = QStringLiteral("300750"), star = QStringLiteral("688001"),
                  beijing = QStringLiteral("920001"), fund = QStringLiteral("510300");
    const QString plain = QStringLiteral("示例股份"), st = QStringLiteral("ST示例"), starSt = QStringLiteral("*ST示例");
    QTest::newRow("main board at the upper limit") << main << plain << true << 10.0 << 11.0 << true;
    QTest::newRow("main board a fen under it") << main << plain << true << 10.0 << 10.99 << false;
    // A close past the limit is refused like one exactly on it, so the test is a bound and not an
    // equality.
    QTest::newRow("beyond the limit counts") << main << plain << true << 10.0 << 11.5 << true;
    // 10.05 x 1.1 is 11.055, which becomes a limit of 11.06. A close of 11.05 therefore lies under
    // it and fills; cutting the half off would wrongly refuse it.
    QTest::newRow("half a fen rounds up: 11.055 is 11.06") << main << plain << true << 10.05 << 11.05 << false;
    QTest::newRow("at 11.06") << main << plain << true << 10.05 << 11.06 << true;
    QTest::newRow("growth board 10 % is no limit") << growth << plain << true << 10.0 << 11.0 << false;
    QTest::newRow("growth board at 20 %") << growth << plain << true << 10.0 << 12.0 << true;
    QTest::newRow("star market at 20 %") << star << plain << true << 10.0 << 12.0 << true;
    QTest::newRow("beijing 20 % is no limit") << beijing << plain << true << 10.0 << 12.0 << false;
    QTest::newRow("beijing at 30 %") << beijing << plain << true << 10.0 << 13.0 << true;
    QTest::newRow("st at 5 %") << main << st << true << 10.0 << 10.5 << true;
    QTest::newRow("*st a fen under 5 %") << main << starSt << true << 10.0 << 10.49 << false;
    // The 5 % of an ST name applies on the main board only. Here the limit stays at 12.00, so
    // 10.50 is an ordinary close.
    QTest::newRow("st on the growth board keeps 20 %") << growth << st << true << 10.0 << 10.5 << false;
    // Funds round to three decimals: 1.005 x 1.1 is 1.1055, giving a limit of 1.106. With two
    // decimals it would be 1.11 and this close would fill.
    QTest::newRow("fund in li: 1.1055 is 1.106") << fund << QStringLiteral("沪深300ETF") << true << 1.005 << 1.106 << true;
    QTest::newRow("fund a li under") << fund << QStringLiteral("沪深300ETF") << true << 1.005 << 1.105 << false;
    QTest::newRow("main board at the lower limit") << main << plain << false << 10.0 << 9.0 << true;
    QTest::newRow("main board a fen above it") << main << plain << false << 10.0 << 9.01 << false;
    QTest::newRow("below the lower limit counts") << main << plain << false << 10.0 << 8.5 << true;
    QTest::newRow("st at minus 5 %") << main << st << false << 10.0 << 9.5 << true;
    QTest::newRow("growth board at minus 20 %") << growth << plain << false << 10.0 << 8.0 << true;
}

void TestDevBacktest::limitCloseRefusesFill()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(bool, buying);
    QFETCH(double, prevClose);
    QFETCH(double, close);
    QFETCH(bool, refused);
    // The rule holds on day 2 alone; the next day is an ordinary one, where nothing is left over.
    const QString onDay2 = QStringLiteral("Close == %1 && prev1_Close == %2").arg(close).arg(prevClose);
    // With 10 and 11 the closes run 10, 10, 11, 11. Only day 2 has a close of 11 after one of 10,
    // so a refused order gets no second chance on day 3. The two prices must differ, and their
    // text in the rule must read back as the same number, since it compares with ==.
    const QList<double> closes{prevClose, prevClose, close, close};
    if (buying) {
        const QStringList trades = tradesOf(setupFor(onDay2), series(code, name, closes, prevClose));
        QCOMPARE(trades, refused ? QStringList() : QStringList{"B 2"});
    } else {
        // Both places take the same price, so the stock is bought on day 1, a flat day away from
        // any limit. Day 0 has no previous bar to compare with.
        const QString onDay1 = QStringLiteral("Close == %1 && prev1_Close == %1").arg(prevClose);
        const QStringList trades = tradesOf(setupFor(onDay1, onDay2), series(code, name, closes, prevClose));
        // A refused sale leaves the position held to the end, with no later sale making up for it.
        const QStringList expected = refused ? QStringList{"B 1"} : QStringList{"B 1", "S 2"};
        QCOMPARE(trades, expected);
    }
}

void TestDevBacktest::beforeTheFirstBarIsCash()
{
    // Bars from the third day of five; the stock buys on its first bar.
    const DevIndicatedBars bars = series(QStringLiteral("600000"), QStringLiteral("浦发银行"), {20, 21, 22}, 20);
    // Trading days 2, 3 and 4 of the five. The series helper always starts at the first day, so
    // its bars are given these dates in a copy.
    const QList<QDate> late = weekdays(5).mid(2);
    DevIndicatedBars shifted = bars;
    for (qsizetype i = 0; i < shifted.bars.size(); ++i)
        shifted.bars[i].date = late[i];
    const QList<QDate> days = weekdays(5);
    // Rises by 100 a day, so a benchmark shifted or cut to the stock's own bars would show up.
    const std::vector<double> benchmark{100000, 100100, 100200, 100300, 100400};
    const std::optional<Json> row = rowOf(setupFor(QStringLiteral("Close > 0")), shifted, days, benchmark);
    QVERIFY(row);
    // 5000 shares at 20 for the whole capital.
    QCOMPARE(row->at("netValues"), Json::array({100000.0, 100000.0, 100000.0, 105000.0, 110000.0}));
    QCOMPARE(row->at("benchmarkValues"), Json(benchmark));
    // The two days before the first bar count as empty and the three with bars as full, so
    // together they cover all five days.
    QCOMPARE(row->at("emptyPositionDays").get<int>(), 2);
    QCOMPARE(row->at("fullPositionDays").get<int>(), 3);
}

// --- Over a real socket ---------------------------------------------------------------------------

void TestDevBacktest::useDevServer()
{
    m_presenter = test::RecordingPresenter::install();
    DevServer::Options o = DevServer::defaultOptions();
    o.logRequests = false;
    m_server = std::make_unique<DevServer>(o);
    // Port 0 lets the system choose a free one; the real address is known only after this call, so
    // baseUrl is read later.
    QVERIFY(m_server->listen(0));
    // The reset comes before the address and token are set, so it can't undo them.
    ApiClient::instance().resetForTests();
    ApiClient::setBaseUrl(m_server->baseUrl());
    Session::setToken(m_server->users().issueToken(m_server->users().ensureDemo().id));
}

qint64 TestDevBacktest::strategyWith(const QString& buy, const QString& sell)
{
    // The strategy is stored for the demo user, the one whose token useDevServer put in the
    // session, and goes straight into the server's store without a request.
    const qint64 user = m_server->users().ensureDemo().id;
    const Json record = m_server->strategies().create(user, Json{{"name", "t"}, {"buyExpr", buy.toStdString()}, {"sellExpr", sell.toStdString()}});
    return jsonInteger(record, "sid", 0);
}

std::variant<Json, std::pair<qint64, QString>> TestDevBacktest::post(const Json& body)
{
    std::optional<std::variant<Json, std::pair<qint64, QString>>> answer;
    ApiRequestOptions o;
    o.body = body;
    // A refusal is returned to the test as a code and message, so it needn't show as a toast.
    o.showError = false;
    o.receiveTimeoutMs = 60000;
    o.onSuccess = [&](const Json& data) { answer = data; };
    o.onError = [&](const ApiError& e) { answer = std::pair(qint64(e.code), e.message); };
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("strategy/test"), std::move(o));
    // Waits inside the lambda because post returns a value. The callbacks write to the local
    // answer, so post must not return early.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 60000); }();
    // After a timeout the result is a pair with code -1, which matches neither a list of rows nor
    // the 400 that capitalBound expects.
    return answer.value_or(std::pair(qint64(-1), QStringLiteral("no answer")));
}

void TestDevBacktest::limitDaysOverTheWire()
{
    useDevServer();
    // Taken from the server's clock, so the range ends on the same day the server regards as
    // today.
    const QDate today = QDateTime::fromMSecsSinceEpoch(m_server->nowMs()).date();
    const QDate start = today.addYears(-3);
    const QStringList codes = {"600519", "000001", "000002", "600036", "300750", "601318", "000858", "002594", "600030", "688001"};
    int upDays = 0, downDays = 0;
    for (const QString& code : codes)
        for (const DevDailyBar& b : devKline().series(code, today)->bars)
            if (b.date >= start) {
                upDays += b.limitUp ? 1 : 0;
                downDays += b.limitDown ? 1 : 0;
            }
    // A precondition, not a result: without enough limit days in the range, the zero fills checked
    // below would prove nothing.
    QVERIFY2(upDays >= 5 && downDays >= 3, qPrintable(QStringLiteral("%1 up, %2 down").arg(upDays).arg(downDays)));

    Json codeList = Json::array();
    for (const QString& code : codes)
        codeList.push_back(code.toStdString());
    const auto run = [&](qint64 sid) {
        const auto answer = post(Json{{"sids", {sid}}, {"start", start.toString(Qt::ISODate).toStdString()},
                                      {"end", today.toString(Qt::ISODate).toStdString()}, {"codes", codeList},
                                      {"initialCapital", 100000}});
        // A refusal turns into an empty value whose trade count is 0, so a check for zero trades
        // needs a second check that rows really came back.
        return std::get_if<Json>(&answer) ? std::get<Json>(answer) : Json();
    };
    const auto count = [](const Json& rows, const char* type) {
        int n = 0;
        for (const Json& r : rows)
            for (const Json& t : r["data"])
                n += t["type"] == type ? 1 : 0;
        return n;
    };
    // Every day that closes at the upper limit is a buy signal, and none fills.
    const Json upBuys = run(strategyWith(QStringLiteral("IsLimitUp")));
    // Without this, a refused request would pass the next line, which also counts 0.
    QCOMPARE(upBuys.size(), std::size_t(codes.size()));
    QCOMPARE(count(upBuys, "B"), 0);
    // Held from the first day, every close at the lower limit is a sell signal, and none fills.
    const Json downSales = run(strategyWith(QStringLiteral("Close > 0"), QStringLiteral("IsLimitDown")));
    // One buy per code and no more: the position is never sold, so the always-true buy rule can't
    // enter again.
    QCOMPARE(count(downSales, "B"), int(codes.size()));
    QCOMPARE(count(downSales, "S"), 0);
    // The day after fills (unless it is at the limit again).
    const Json dayAfter = run(strategyWith(QStringLiteral("prev1_IsLimitUp"), QStringLiteral("prev1_IsLimitDown")));
    QVERIFY(count(dayAfter, "B") > 0);
}

void TestDevBacktest::lateListingOverTheWire()
{
    useDevServer();
    // 301000 lists on 2024-09-18.
    const auto answer = post(Json{{"sids", {strategyWith(QStringLiteral("Close > 0"))}}, {"start", "2024-01-01"}, {"end", "2024-12-31"},
                                  {"codes", {"301000", "600519"}}, {"initialCapital", 50000}});
    QVERIFY(std::get_if<Json>(&answer));
    const Json rows = std::get<Json>(answer);
    QCOMPARE(rows.size(), std::size_t(2));
    const QDate today = QDateTime::fromMSecsSinceEpoch(m_server->nowMs()).date();
    // The index supplies the trading days of the year, against which the stock's shorter history
    // is measured.
    const Json days = devKline().bars(QStringLiteral("000300.SH"), today, 0, QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), {}, false);
    const Json late = devKline().bars(QStringLiteral("301000"), today, 0, QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), {}, false);
    // Makes sure the case is a real one: the stock has more than 50 bars in the year and lacks
    // more than 100 of its trading days.
    QVERIFY(late.size() > 50 && late.size() + 100 < days.size());
    for (const Json& r : rows) {
        QCOMPARE(r["netValues"].size(), days.size());
        QCOMPARE(r["benchmarkValues"].size(), days.size());
    }
    const Json& net = rows[0]["netValues"];
    // Days less bars is the number of days before the listing, provided the stock has a bar on
    // every trading day after it.
    const std::size_t before = days.size() - late.size();
    QCOMPARE(late.front()["d"].get<std::string>(), std::string("2024-09-18"));
    // Until the listing the money lies idle, so the value must equal the starting capital exactly
    // and not be missing or zero.
    for (std::size_t j = 0; j < before; ++j)
        QCOMPARE(net[j].get<double>(), 50000.0);
    // The very first bar already fills, at its close, which the row stamps as 15:00:00.
    QCOMPARE(rows[0]["data"][0]["created"].get<std::string>(), std::string("2024-09-18 15:00:00"));
    QCOMPARE(rows[0]["emptyPositionDays"].get<std::size_t>(), before);
}

void TestDevBacktest::capitalBound_data()
{
    QTest::addColumn<double>("capital");
    QTest::addColumn<bool>("accepted");
    // The bound itself is still accepted, so the run has to get through the trade checks below
    // with the largest capital allowed.
    QTest::newRow("at the bound") << DevBacktestSetup::kMaxInitialCapital << true;
    QTest::newRow("above it") << DevBacktestSetup::kMaxInitialCapital * 1.0001 << false;
    // At a price of 100 this capital would buy 1e19 shares, more than the roughly 9.2e18 a qint64
    // can hold.
    QTest::newRow("where lots times 100 overflowed") << 1e21 << false;
    QTest::newRow("where nothing traded") << 1e23 << false;
}

void TestDevBacktest::capitalBound()
{
    QFETCH(double, capital);
    QFETCH(bool, accepted);
    useDevServer();
    // Selling after five days held makes each stock trade several times in the quarter, so the buy
    // and sell checks both get work.
    const auto answer = post(Json{{"sids", {strategyWith(QStringLiteral("Close > 0"), QStringLiteral("RuntimeHoldDays >= 5"))}},
                                  {"start", "2024-01-01"}, {"end", "2024-03-31"}, {"codes", {"600519", "510300"}},
                                  {"initialCapital", capital}, {"buyFee", 0.0003}, {"sellFee", 0.0013}});
    if (!accepted) {
        using Refusal = std::pair<qint64, QString>;
        QVERIFY(std::get_if<Refusal>(&answer));
        // Too much capital is refused as a whole with 400; it isn't lowered to the bound.
        QCOMPARE(std::get<Refusal>(answer).first, qint64(400));
        QCOMPARE(std::get<Refusal>(answer).second, QStringLiteral("初始资金过大"));
        return;
    }
    QVERIFY(std::get_if<Json>(&answer));
    int trades = 0;
    for (const Json& r : std::get<Json>(answer)) {
        // Holds the quantity of the latest buy, so that each sale can be checked to close the
        // entire position.
        qint64 bought = 0;
        for (const Json& t : r["data"]) {
            const auto quantity = t["quantity"].get<qint64>();
            // Shares come in lots of 100. An overflowed quantity would most likely fail here,
            // being negative or no multiple of 100.
            QVERIFY(quantity > 0 && quantity % 100 == 0);
            if (t["type"] == "B") {
                QVERIFY(double(quantity) * t["price"].get<double>() <= capital);
                bought = quantity;
            } else {
                QCOMPARE(quantity, bought);
            }
            ++trades;
        }
        // A wide band rather than exact values: it catches a net value that turned negative or
        // grew absurdly large.
        for (const Json& v : r["netValues"])
            QVERIFY(v.get<double>() > 0 && v.get<double>() < capital * 10);
    }
    // Counts both stocks together. Rows without any trade would pass all the loops above, so this
    // makes sure there was something to check.
    QVERIFY(trades >= 4);
}

QTEST_MAIN(TestDevBacktest)
#include "tst_dev_backtest.moc"

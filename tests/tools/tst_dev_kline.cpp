// The development server's day bars: trading days only, limits, price ranges by kind, history
// length, request forms, aggregation, indicators from the bars, and the app's strict parser on
// what goes over a real socket.
#include "base/json_reader.h"
#include "net/api_client.h"
#include "recording_presenter.h"
#include "stocks/kline_bar.h"
#include "test_env.h"
#include "tools/devserver/dev_kline.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_stock_universe.h"

#include <QtTest>
#include <cmath>

using namespace tavo;

namespace {
// The fixed day makes the run independent of the real clock. Because it is a trading day, the
// newest bar must carry exactly this date, which tradingDaysOnly checks.
const QDate kToday(2026, 12, 15); // a Tuesday

// A limit of 0 sets no cap, so the two dates alone decide the range. An empty klt asks for day
// bars, "102" for week bars and "103" for month bars.
Json bars(const QString& code, int limit, const QString& start = {}, const QString& end = {}, const QString& klt = {})
{
    return dev::devKline().bars(code, kToday, limit, start, end, klt, false);
}

// The format must match exactly, as QDate gives an invalid date for other text. A bar whose "d" is
// not a string throws here.
QDate dateOf(const Json& bar)
{
    return QDate::fromString(QString::fromStdString(bar["d"].get<std::string>()), QStringLiteral("yyyy-MM-dd"));
}
} // namespace

// QtTest runs the slots in declared order and feeds a slot from its _data partner. The slots ask
// the generator directly, except overTheWire, which sends its requests through a real server and
// the API client.
class TestDevKline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tradingDaysOnly();
    void pricesWithinLimitsAndRanges_data();
    void pricesWithinLimitsAndRanges();
    void sampleOfUniverseInRange();
    void historyLength();
    void requestForms();
    void weekAndMonthBars();
    void indicatorsFromBars();
    void rulesOfTheSchema_data();
    void rulesOfTheSchema();
    void limitEventsMatchBars();
    void overTheWire();
};

// The limit counts bars, not calendar days: 2000 of them span about eight years, so the loop meets
// several Octobers and New Years.
void TestDevKline::tradingDaysOnly()
{
    const Json list = bars(QStringLiteral("600000"), 2000);
    QCOMPARE(list.size(), std::size_t(2000));
    QDate previous;
    for (const Json& b : list) {
        const QDate d = dateOf(b);
        QVERIFY(d.dayOfWeek() <= 5);
        QVERIFY2(!(d.month() == 10 && d.day() <= 5) && !(d.month() == 1 && d.day() == 1), qPrintable(d.toString()));
        QVERIFY(d != QDate(2026, 2, 17) && d != QDate(2025, 1, 29)); // configured spring festival days
        // The strict comparison refuses a repeated day as well as a wrong order. The first bar has
        // no valid predecessor and passes.
        QVERIFY(!previous.isValid() || previous < d);
        previous = d;
    }
    QCOMPARE(dateOf(list.back()), kToday);
    // The same code gives the same bars.
    QCOMPARE(bars(QStringLiteral("600000"), 50), Json(list.end() - 50, list.end()));
}

// The limit is a fraction of the previous close, while low and high bound the closing price in
// absolute terms.
void TestDevKline::pricesWithinLimitsAndRanges_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("limit");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("main board") << "600000" << 0.10 << 2.0 << 2000.0;
    QTest::newRow("shenzhen") << "000001" << 0.10 << 2.0 << 2000.0;
    QTest::newRow("growth board") << "300750" << 0.20 << 2.0 << 2000.0;
    QTest::newRow("star market") << "688001" << 0.20 << 2.0 << 2000.0;
    QTest::newRow("beijing") << "920001" << 0.30 << 2.0 << 2000.0;
    QTest::newRow("etf") << "510300" << 0.10 << 0.5 << 6.5;
    // The suffix selects the index; the plain 000001 above is a Shenzhen stock with the same
    // digits.
    QTest::newRow("index") << "000001.SH" << 0.10 << 1000.0 << 12000.0;
}

void TestDevKline::pricesWithinLimitsAndRanges()
{
    QFETCH(QString, code);
    QFETCH(double, limit);
    QFETCH(double, low);
    QFETCH(double, high);
    const Json list = bars(code, 1500);
    // An unknown code gives an empty list, so the row is reported as skipped instead of passing
    // with nothing checked.
    if (list.empty())
        QSKIP("code not in this universe");
    // Zero marks the first bar, whose previous close lies outside the list, so its limit check is
    // left out.
    double previousClose = 0;
    for (const Json& b : list) {
        const double o = b["o"], h = b["h"], l = b["l"], c = b["cl"];
        QVERIFY(l <= o && o <= h && l <= c && c <= h);
        QVERIFY2(c >= low && c <= high, qPrintable(QStringLiteral("%1 close %2").arg(code).arg(c)));
        if (previousClose > 0) {
            // Limit prices are rounded to a cent and may pass the exact product. After a close of
            // 10.05 the 10 % limit is 11.055; a high of 11.06 is accepted because the bound
            // becomes 11.066.
            const double tick = 0.011;
            QVERIFY2(h <= previousClose * (1 + limit) + tick && l >= previousClose * (1 - limit) - tick,
                     qPrintable(QStringLiteral("%1 %2").arg(code, QString::fromStdString(b["d"]))));
        }
        QVERIFY(b["v"].get<std::int64_t>() > 0);
        previousClose = c;
    }
}

// Takes each 23rd code to keep the run short. Securities that are neither stock nor ETF must have
// a series too, but their prices have no bounds here.
void TestDevKline::sampleOfUniverseInRange()
{
    const auto& stocks = dev::devStockUniverse().stocks;
    int checked = 0;
    for (qsizetype i = 0; i < stocks.size(); i += 23) {
        const auto s = dev::devKline().series(stocks[i].code, kToday);
        QVERIFY(s);
        const bool stock = s->kind == dev::DevSecurityKind::Stock;
        for (const dev::DevDailyBar& b : s->bars) {
            if (stock)
                QVERIFY2(b.close >= 2 && b.close <= 2000, qPrintable(stocks[i].code + QString::number(b.close)));
            else if (s->kind == dev::DevSecurityKind::Etf)
                QVERIFY2(b.close >= 0.5 && b.close <= 6.5, qPrintable(stocks[i].code + QString::number(b.close)));
        }
        ++checked;
    }
    // More than 100 samples at a step of 23 need a universe of over 2300 codes, so a shrunken
    // universe fails here.
    QVERIFY(checked > 100);
}

void TestDevKline::historyLength()
{
    // An old main-board code and an index reach back more than ten years; a recent listing less.
    const Json old = bars(QStringLiteral("000001.SH"), 0, QStringLiteral("1990-01-01"), QStringLiteral("2030-01-01"));
    // Ten years back from the fixed day is 2016-12-15, and the first bar must not be later than
    // that.
    QVERIFY(dateOf(old.front()) <= kToday.addYears(-10));
    // With roughly 245 trading days a year, 5000 bars are about twenty years.
    QVERIFY(old.size() >= 5000);
    const Json recent = bars(QStringLiteral("920001"), 0, QStringLiteral("1990-01-01"), QStringLiteral("2030-01-01"));
    // The code may be absent from the universe; if it is there, its history must not begin before
    // 2021.
    if (!recent.empty())
        QVERIFY(dateOf(recent.front()) >= QDate(2021, 1, 1));
    // An unknown code is answered with an empty list, not an exception. The skip in
    // pricesWithinLimitsAndRanges relies on that.
    QVERIFY(bars(QStringLiteral("999999"), 10).empty());
}

void TestDevKline::requestForms()
{
    const Json range = bars(QStringLiteral("600000"), 0, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
    QVERIFY(!range.empty());
    QVERIFY(dateOf(range.front()) >= QDate(2024, 3, 1));
    QVERIFY(dateOf(range.back()) <= QDate(2024, 3, 31));
    // March 2024 has 21 weekdays, and the bounds leave two either way.
    QVERIFY(range.size() >= 19 && range.size() <= 23);
    const Json limited = bars(QStringLiteral("600000"), 5, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
    // The limit applies after the date range and keeps the newest bars: the last five of March,
    // not the first five.
    QCOMPARE(limited, Json(range.end() - 5, range.end()));
    const Json latest = bars(QStringLiteral("600000"), 140);
    QCOMPARE(latest.size(), std::size_t(140));
    QCOMPARE(latest.back()["c"], "600000");
    QVERIFY(!latest.back()["n"].get<std::string>().empty());
}

void TestDevKline::weekAndMonthBars()
{
    const Json days = bars(QStringLiteral("600000"), 0, QStringLiteral("2024-01-01"), QStringLiteral("2024-06-30"));
    const Json weeks = bars(QStringLiteral("600000"), 0, QStringLiteral("2024-01-01"), QStringLiteral("2024-06-30"), "102");
    const Json months = bars(QStringLiteral("600000"), 0, QStringLiteral("2024-01-01"), QStringLiteral("2024-06-30"), "103");
    // January to June gives one bar a month, with no empty or split month.
    QCOMPARE(months.size(), std::size_t(6));
    // The half year is 182 days from a Monday to a Sunday, which makes 26 calendar weeks. The
    // bounds allow for a week without trading and for a different cut at the edges.
    QVERIFY(weeks.size() >= 24 && weeks.size() <= 27);
    // A month bar: the first open, the last close, the extremes and the summed volume of its days.
    double high = 0, low = 1e9;
    std::int64_t volume = 0;
    // Both start as null; the null in first tells the loop that no March day has been seen yet.
    Json first, last;
    for (const Json& d : days)
        if (dateOf(d).month() == 3) {
            if (first.is_null())
                first = d;
            last = d;
            high = std::max(high, d["h"].get<double>());
            low = std::min(low, d["l"].get<double>());
            volume += d["v"].get<std::int64_t>();
        }
    // Months count from January at index 0, so index 2 is March.
    const Json& march = months[2];
    // The bar is dated by its last trading day. The 31st was a Sunday, so a calendar month end
    // would not match.
    QCOMPARE(march["d"], last["d"]);
    QCOMPARE(march["o"], first["o"]);
    QCOMPARE(march["cl"], last["cl"]);
    QCOMPARE(march["h"].get<double>(), high);
    QCOMPARE(march["l"].get<double>(), low);
    QCOMPARE(march["v"].get<std::int64_t>(), volume);
}

void TestDevKline::indicatorsFromBars()
{
    // Checking starts at bar 300 of 600, which leaves earlier bars for the look-back of four
    // closes and two bars below.
    const Json list = bars(QStringLiteral("600000"), 600);
    int gaps = 0;
    for (std::size_t i = 300; i < list.size(); ++i) {
        const Json& t = list[i]["ti"];
        double sum = 0;
        for (std::size_t k = i - 4; k <= i; ++k)
            sum += list[k]["cl"].get<double>();
        QVERIFY(std::fabs(t["m5"].get<double>() - sum / 5) < 0.002);
        // The tolerance leaves room for rounded fields: if all three have three decimals, the
        // error can reach 0.0005 + 2 * 0.001 = 0.0025.
        QVERIFY(std::fabs(t["mcd"].get<double>() - 2 * (t["dif"].get<double>() - t["dea"].get<double>())) < 0.003);
        QVERIFY(std::fabs(t["j"].get<double>() - (3 * t["k"].get<double>() - 2 * t["d"].get<double>())) < 0.03);
        const double prev = list[i - 1]["cl"];
        // The change is in percent: a close of 10.5 after 10 gives 5.
        QVERIFY(std::fabs(t["inc"].get<double>() - (list[i]["cl"].get<double>() / prev - 1) * 100) < 0.006);
        // The gap flag sits on the third bar of a real gap, and only there.
        const bool up = list[i]["l"].get<double>() > list[i - 2]["h"].get<double>();
        // The gap compares this bar with the one two before it, skipping the middle bar. A high of
        // 10.00 two bars ago and a low of 10.05 now give 1. Both directions cannot hold at once,
        // since a bar's low is not above its high.
        const bool down = list[i]["h"].get<double>() < list[i - 2]["l"].get<double>();
        QCOMPARE(t["fvd"].get<int>(), up ? 1 : (down ? -1 : 0));
        gaps += up || down;
        QVERIFY(t["r1"].get<double>() >= 0 && t["r1"].get<double>() <= 100);
        QCOMPARE(t["dvc"].get<int>(), std::popcount(t["dvh"].get<std::uint64_t>()));
    }
    // Without a gap the flag comparison would have seen zeros alone. This also fails if the list
    // was too short for the loop to run.
    QVERIFY(gaps > 0);
}

void TestDevKline::rulesOfTheSchema_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("klt");
    QTest::newRow("stock, day bars") << "600000" << "";
    QTest::newRow("growth board, day bars") << "300750" << "";
    // On week bars the same rules apply from bar to bar, so the volume rule compares a week with
    // the week before.
    QTest::newRow("stock, week bars") << "600519" << "102";
    QTest::newRow("index, day bars") << "000001.SH" << "";
}

// Over a whole history, from its first bar: RSI(6) over close-to-close moves (both averages
// start at the first move), 短线洗盘 (洗盘长线 > 74 and at least 50 above 洗盘短线) and the 倍量
// days (a rising candle on at least 90 % more volume than the day before), as the schema says.
void TestDevKline::rulesOfTheSchema()
{
    QFETCH(QString, code);
    QFETCH(QString, klt);
    // No limit and no dates give the history from its first bar. The RSI averages depend on where
    // they start, so a shortened list would give different values.
    const Json list = dev::devKline().bars(code, kToday, 0, {}, {}, klt, false);
    QVERIFY(list.size() > 200);
    std::vector<double> o, h, l, c, v;
    for (const Json& b : list) {
        o.push_back(b["o"]);
        h.push_back(b["h"]);
        l.push_back(b["l"]);
        c.push_back(b["cl"]);
        v.push_back(double(b["v"].get<std::int64_t>()));
    }
    // Running averages of the rises and of all moves, each weighted one sixth new and five sixths
    // old. Closes of 10, 10.6 and 10 give up 0.6 then 0.5, all 0.6 then 0.6, so the RSI goes from
    // 100 to 83.33.
    double up = 0, all = 0;
    double worstRsi = 0;
    int washouts = 0, doubleVolumeDays = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& t = list[i]["ti"];
        if (i >= 1) {
            const double move = c[i] - c[i - 1];
            up = i == 1 ? std::max(move, 0.0) : (std::max(move, 0.0) + 5 * up) / 6;
            all = i == 1 ? std::fabs(move) : (std::fabs(move) + 5 * all) / 6;
        }
        // The first bar, or a history that has not moved yet, has no average to divide by and
        // counts as 50.
        const double rsi = all > 0 ? up / all * 100 : 50;
        worstRsi = std::max(worstRsi, std::fabs(t["r1"].get<double>() - rsi));

        double low = l[i], highClose = c[i];
        // The window is this bar and the 20 before it. The condition keeps the unsigned
        // subtraction from wrapping on early bars.
        for (std::size_t k = i >= 20 ? i - 20 : 0; k <= i; ++k) {
            low = std::min(low, l[k]);
            highClose = std::max(highClose, c[k]);
        }
        // Places the close between the lowest low and the highest close. With 10, 12 and a close
        // of 11.6 it gives 80, so the flag is due when the short line is at most 30. A window
        // without height gives 50.
        const double longLine = highClose > low ? (c[i] - low) / (highClose - low) * 100 : 50;
        const double shortLine = t["zl"];
        // The short line is read from the bar, not recomputed. Within 0.01 of either threshold a
        // tiny numeric difference could turn the flag, so those bars are not compared.
        const bool nearEdge = std::fabs(longLine - 74) < 0.01 || std::fabs(longLine - shortLine - 50) < 0.01;
        if (!nearEdge)
            QCOMPARE(t["dzh"].get<int>(), longLine > 74 && longLine - shortLine >= 50 ? 1 : 0);
        washouts += t["dzh"].get<int>();

        std::uint64_t bits = 0;
        // Bit 0 is this bar and each higher bit one bar earlier, up to 30. The second condition
        // stops at bar 1, the first with a volume to compare: for i = 2 the bits cover bars 2 and
        // 1.
        for (std::size_t bit = 0; bit < 30 && bit + 1 <= i; ++bit) {
            const std::size_t day = i - bit;
            if (c[day] > o[day] && v[day - 1] > 0 && v[day] >= 1.9 * v[day - 1])
                bits |= std::uint64_t(1) << bit;
        }
        QCOMPARE(t["dvh"].get<std::uint64_t>(), bits);
        QCOMPARE(t["dvc"].get<int>(), std::popcount(bits));
        // Counts a day when it is the newest in its mask; its bit stays set in the masks of later
        // bars.
        doubleVolumeDays += bits & 1;
    }
    QVERIFY2(worstRsi < 0.006, qPrintable(QString::number(worstRsi)));
    // These totals prove that the comparisons above met raised flags in each row, not just zeros.
    QVERIFY(washouts > 0);
    QVERIFY(doubleVolumeDays > 0);
}

void TestDevKline::limitEventsMatchBars()
{
    // The market paths list limit-ups from the events alone; the bars must agree.
    dev::DevKline& k = dev::devKline();
    const auto s = k.series(QStringLiteral("600000"), kToday);
    QVERIFY(s);
    int limitUps = 0;
    // Looks at the newest 500 bars. The comparison works both ways: a flag without an event fails,
    // and so does an event without a flag.
    for (const dev::DevDailyBar& b : s->bars.mid(s->bars.size() - 500)) {
        const bool event = k.eventOf(s->code, b.date) == dev::DevKline::Event::LimitUp;
        QCOMPARE(b.limitUp, event);
        if (b.limitUp) {
            ++limitUps;
            // The factor 1.1 fits this main-board code. A previous close of 10.03 gives 11.033, so
            // the close must be 11.03.
            QCOMPARE(b.close, std::round(b.prevClose * 1.1 * 100) / 100);
        }
    }
    QVERIFY(limitUps > 0);
}

void TestDevKline::overTheWire()
{
    test::TestEnv env;
    auto presenter = test::RecordingPresenter::install();
    ApiClient::instance().resetForTests();
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    dev::DevServer server(o);
    // Port 0 lets the system choose a free port, so the base URL can be read only after listening
    // has begun.
    QVERIFY(server.listen(0));
    ApiClient::setBaseUrl(server.baseUrl());

    const auto post = [](const Json& body) {
        std::optional<Json> data;
        std::optional<ApiError> error;
        ApiRequestOptions opt;
        opt.body = body;
        opt.expect = ApiExpect::Any;
        opt.showError = false;
        opt.onSuccess = [&](const Json& d) { data = d; };
        opt.onError = [&](const ApiError& e) { error = e; };
        ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/day/his"), opt);
        // On failure the macro runs a plain return, which would not compile in a lambda returning
        // a pair. The inner lambda takes it, and after a timeout the caller finds both values
        // empty.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(data || error, 20000); }();
        return std::make_pair(data, error);
    };

    for (const char* klt : {"", "102", "103"}) {
        Json body = {{"code", "600000"}, {"limit", 140}, {"start", ""}, {"end", ""}};
        // For day bars the field is left out of the body altogether, not sent empty.
        if (*klt)
            body["klt"] = klt;
        const auto [data, error] = post(body);
        QVERIFY(data);
        KlineParseError e;
        const auto parsed = parseKlineBars(*data, {}, &e);
        QVERIFY2(parsed, qPrintable(e.message));
        QVERIFY(!parsed->bars.isEmpty());
        QCOMPARE(parsed->bars.last().code, QStringLiteral("600000"));
        QVERIFY(parsed->candles.back()->time > 0);
    }
    // The switch for end-to-end runs: a price as text, which the strict parser refuses.
    server.addFault(dev::DevServer::Fault::WrongType, 1, 0, dev::DevServer::faultPathFromName("malformed-kline"));
    const auto [bad, badError] = post(Json{{"code", "600000"}, {"limit", 20}, {"start", ""}, {"end", ""}});
    // The request itself still succeeds. The fault changes a value inside the data, so it is the
    // parser that has to refuse it.
    QVERIFY(bad);
    KlineParseError e;
    QVERIFY(!parseKlineBars(*bad, {}, &e));
    QVERIFY(e.message.contains(QLatin1String("o")));
    // A malformed request is refused in the envelope.
    const auto [none, refused] = post(Json{{"limit", 20}});
    // The body has no code. The refusal must arrive through the error callback with the envelope's
    // own code.
    QVERIFY(refused);
    QCOMPARE(refused->code, 400);

    ApiClient::instance().resetForTests();
    test::RecordingPresenter::uninstall();
}

QTEST_MAIN(TestDevKline)
#include "tst_dev_kline.moc"

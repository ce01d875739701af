// The tracking pool's records and service: how a position and the pool's answer are read, the
// bodies each change sends (against the development server on a real socket), the list's query
// and loading text, the close toast, failed and unreadable answers, and when the revision rises.
#include "account/auth_service.h"
#include "base/json_reader.h"
#include "net/api_client.h"
#include "recording_presenter.h"
#include "store/session.h"
#include "test_env.h"
#include "test_server.h"
#include "tools/devserver/dev_server.h"
#include "watchlist/portfolio_service.h"

#include <QSignalSpy>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

using test::RecordingPresenter;

// Request bodies are compared as dumped text, not as Json values, so a change in key order fails a
// row as surely as a changed value.
QString compact(const Json& value)
{
    return json::dump(value);
}

// The JSON text as the client would write it (key order kept).
QString normalised(const QByteArray& text)
{
    // Text that does not parse falls back to a default Json, so a typo in an expected body shows
    // up as a failed comparison instead of the dereference of an empty optional.
    return json::dump(json::parse(text).value_or(Json()));
}

} // namespace

// QtTest runs init() and cleanup() around every data row, so each row starts with a new
// development server, a new recording presenter and a reset service. The tests call the real
// PortfolioService over HTTP through await() or fetch(), then check what the server got
// (m_served), what the user would see (m_presenter) and the service's revision. Tests that need a
// fixed answer or the query string switch to m_fake with useTestServer().
class TestPortfolioService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void positionReading_data();
    void positionReading();
    void summaryReading_data();
    void summaryReading();
    void requestBodies_data();
    void requestBodies();
    void listQueryAndLoadingText_data();
    void listQueryAndLoadingText();
    void closeToast_data();
    void closeToast();
    void failedListGivesNothing_data();
    void failedListGivesNothing();
    void revisionRisesOncePerSuccessBeforeTheResult();

private:
    // An empty result means the callback did not come in time. That is why the tests compare with
    // std::optional<bool>(true) or (false): a timeout then never passes for a refusal.
    std::optional<bool> await(const std::function<void(PortfolioService::Done)>& call);
    // The outer optional tells whether the callback came at all, the inner one whether the service
    // had a summary to give. A failed list is an outer value holding an empty inner one.
    std::optional<std::optional<PortfolioSummary>> fetch(const QString& status, bool showLoading);
    void useTestServer();

    std::unique_ptr<test::TestEnv> m_env;
    std::shared_ptr<RecordingPresenter> m_presenter;
    std::unique_ptr<dev::DevServer> m_dev;
    // Null until a test calls useTestServer(); the development server keeps running beside it, but
    // the client no longer points there.
    std::unique_ptr<test::TestServer> m_fake;
    // One request as the development server reported it. There is no query here, so the list query
    // has to be checked through m_fake.
    struct Served {
        QString method, path;
        Json body;
    };
    QList<Served> m_served;
};

void TestPortfolioService::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_presenter = RecordingPresenter::install();
    ApiClient::instance().resetForTests();
    AuthService::resetForTests();
    // The service is a singleton, so without this reset its revision would carry over from row to
    // row, and tests that expect an exact count, such as 1 after one close, would fail.
    PortfolioService::instance().resetForTests();
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    m_dev = std::make_unique<dev::DevServer>(o);
    // Listening comes before baseUrl() is read below. If it fails, QVERIFY leaves init() and
    // QtTest does not run the test function.
    QVERIFY(m_dev->listen(0));
    m_served.clear();
    // Requests are appended in the order they are served. The connection ends with m_dev, which
    // cleanup() destroys after each row.
    connect(m_dev.get(), &dev::DevServer::requestServed, this, [this](const QString& method, const QString& path, const Json& body) {
        m_served << Served{method, path, body};
    });
    ApiClient::setBaseUrl(m_dev->baseUrl());
    // The token must come from this server's own users. It makes the requests act for the demo
    // account, whose positions 1, 2 and 3 the tests change by id.
    Session::setToken(m_dev->users().issueToken(m_dev->users().ensureDemo().id));
}

void TestPortfolioService::cleanup()
{
    // The servers go first, then the client and services are reset while the presenter and the
    // environment still exist. Those two go last, in the reverse of the order init() made them.
    m_fake.reset();
    m_dev.reset();
    ApiClient::instance().resetForTests();
    AuthService::resetForTests();
    PortfolioService::instance().resetForTests();
    RecordingPresenter::uninstall();
    m_env.reset();
}

void TestPortfolioService::useTestServer()
{
    m_fake = std::make_unique<test::TestServer>();
    QVERIFY(m_fake->start());
    // Only the base URL changes, so this has to run before the request under test is sent.
    ApiClient::setBaseUrl(m_fake->baseUrl());
}

std::optional<bool> TestPortfolioService::await(const std::function<void(PortfolioService::Done)>& call)
{
    std::optional<bool> result;
    // The wait spins the event loop, which the socket needs to deliver the answer. qWaitFor tests
    // its condition before waiting too, so a callback that runs at once is also seen.
    call([&result](bool ok) { result = ok; });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 8000);
    return result;
}

std::optional<std::optional<PortfolioSummary>> TestPortfolioService::fetch(const QString& status, bool showLoading)
{
    std::optional<std::optional<PortfolioSummary>> result;
    PortfolioService::instance().fetchPortfolio(status, showLoading,
                                                [&result](std::optional<PortfolioSummary> s) { result = std::move(s); });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 8000);
    return result;
}

// --- Records ------------------------------------------------------------------------------------

void TestPortfolioService::positionReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("expected"); // the fields read, as "id|status|holdDays|tpHit|slHit|tag"
    // updated_at is "x" here and the row is still accepted: the reader does not insist on a date
    // in that field.
    QTest::newRow("a full row")
        << QByteArray(R"({"id":7,"user_id":3,"code":"600519","name":"贵州茅台","cost_price":1500.5,"current_price":1520,)"
                      R"("buy_date":"2026-01-05","strategy_tag":"B1选股","target_tp":10,"target_sl":-5,"status":"closed",)"
                      R"("close_price":1600,"close_date":"2026-02-01","profit_rate":6.63,"hold_days":18,"notes":"n",)"
                      R"("tp_hit":true,"sl_hit":false,"created_at":"2026-01-05 10:00:00","updated_at":"x"})")
        << true << QStringLiteral("7|closed|18|1|0|B1选股");
    QTest::newRow("missing status is open, flags false")
        << QByteArray(R"({"id":1,"code":"600519"})") << true << QStringLiteral("1|holding|0|0|0|模拟跟踪");
    // A null counts as absent, unlike a value of the wrong type, which refuses the whole record in
    // the rows below. The empty tag is then shown by displayTag() as 模拟跟踪.
    QTest::newRow("nulls keep the defaults")
        << QByteArray(R"({"id":null,"status":null,"tp_hit":null,"strategy_tag":null})") << true
        << QStringLiteral("0|holding|0|0|0|模拟跟踪");
    // 3.9 days reads as 3, cut and not rounded to 4, and 12.0 is accepted as the id 12.
    QTest::newRow("integers take the whole part of a real")
        << QByteArray(R"({"id":12.0,"hold_days":3.9})") << true << QStringLiteral("12|holding|3|0|0|模拟跟踪");
    QTest::newRow("a price as text refuses") << QByteArray(R"({"id":1,"cost_price":"10.5"})") << false << QString();
    QTest::newRow("a flag as a number refuses") << QByteArray(R"({"id":1,"tp_hit":1})") << false << QString();
    QTest::newRow("an id as text refuses") << QByteArray(R"({"id":"1"})") << false << QString();
    // 1e12 is far above 2147483647, the largest 32-bit int. The record is refused, so no wrapped
    // or clamped number of days gets through.
    QTest::newRow("hold days past an int refuse") << QByteArray(R"({"hold_days":1e12})") << false << QString();
    QTest::newRow("not an object") << QByteArray(R"([1])") << false << QString();
}

void TestPortfolioService::positionReading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, accepted);
    // The parse result is dereferenced unchecked, so every row must hold valid JSON, even the
    // refused ones: [1] parses but is not an object.
    const auto p = TrackedPosition::fromJson(*json::parse(json));
    QCOMPARE(p.has_value(), accepted);
    if (!accepted)
        return;
    QFETCH(QString, expected);
    QCOMPARE(QStringLiteral("%1|%2|%3|%4|%5|%6").arg(p->id).arg(p->status).arg(p->holdDays).arg(int(p->tpHit)).arg(int(p->slHit)).arg(p->displayTag()),
             expected);
    // Written back with all twenty keys, and read again to the same record.
    const Json back = p->toJson();
    QCOMPARE(int(back.size()), 20);
    // The round trip compares whole records, so it also covers fields the expected text leaves
    // out, such as prices, dates and notes.
    QCOMPARE(*TrackedPosition::fromJson(back), *p);
}

void TestPortfolioService::summaryReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("expected"); // "total|holding|closed|wins|losses|rate|avg|items"
    // The counts stand as sent, with 3 positions in total and no items; the reader does not work
    // them out from the list.
    QTest::newRow("without items: the counts as sent")
        << QByteArray(R"({"total_positions":3,"holding_count":2,"closed_count":1,"win_count":2,"loss_count":1,"win_rate":66.67,"avg_profit_rate":-1.5})")
        << true << QStringLiteral("3|2|1|2|1|66.67|-1.5|0");
    QTest::newRow("nothing at all") << QByteArray(R"({})") << true << QStringLiteral("0|0|0|0|0|0|0|0");
    // The opposite case: two items are read while every count stays 0.
    QTest::newRow("items in order") << QByteArray(R"({"items":[{"id":2},{"id":1}]})") << true << QStringLiteral("0|0|0|0|0|0|0|2");
    QTest::newRow("items that are not a list") << QByteArray(R"({"items":{"id":1}})") << false << QString();
    // One unreadable item refuses the whole summary; it is not dropped with the good one kept.
    QTest::newRow("an item that does not read") << QByteArray(R"({"items":[{"id":1},{"cost_price":"x"}]})") << false << QString();
    QTest::newRow("a count as text") << QByteArray(R"({"total_positions":"3"})") << false << QString();
}

void TestPortfolioService::summaryReading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, accepted);
    const auto s = PortfolioSummary::fromJson(*json::parse(json));
    QCOMPARE(s.has_value(), accepted);
    if (!accepted)
        return;
    QFETCH(QString, expected);
    // arg() prints a double in its short form, so 66.67 stays "66.67" and 0.0 becomes "0", which
    // is what the expected texts rely on.
    QCOMPARE(QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                 .arg(s->totalPositions).arg(s->holdingCount).arg(s->closedCount).arg(s->winCount).arg(s->lossCount)
                 .arg(s->winRate).arg(s->avgProfitRate).arg(s->items.size()),
             expected);
}

// --- Requests -----------------------------------------------------------------------------------

void TestPortfolioService::requestBodies_data()
{
    QTest::addColumn<QString>("operation");
    // Has two uses: the cost price for create and update, and the closing price for close. The
    // delete row ignores it.
    QTest::addColumn<double>("cost");
    QTest::addColumn<double>("takeProfit");
    QTest::addColumn<double>("stopLoss");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body"); // exactly, in this key order
    QTest::addColumn<QString>("toast");
    // Position 1 of the demo account is open.
    QTest::newRow("create without lines and notes")
        << "create" << 1500.5 << 0.0 << 0.0 << "" << "2024-03-01" << "B1选股" << "POST" << "app/portfolio/create"
        << QByteArray(R"({"code":"600519","name":"贵州茅台","cost_price":1500.5,"buy_date":"2024-03-01","strategy_tag":"B1选股"})")
        << "已加入模拟跟踪池";
    QTest::newRow("create with everything")
        << "create" << 1500.5 << 12.5 << -5.0 << "突破买入" << "2024-03-01" << "自选跟踪" << "POST" << "app/portfolio/create"
        << QByteArray(R"({"code":"600519","name":"贵州茅台","cost_price":1500.5,"buy_date":"2024-03-01","strategy_tag":"自选跟踪",)"
                      R"("target_tp":12.5,"target_sl":-5.0,"notes":"突破买入"})")
        << "已加入模拟跟踪池";
    // A take-profit of -3 is left out just as 0 is, and so are the empty date and tag. Only code,
    // name and cost remain.
    QTest::newRow("create: a take-profit below 0, no date or tag")
        << "create" << 8.0 << -3.0 << 0.0 << "" << "" << "" << "POST" << "app/portfolio/create"
        << QByteArray(R"({"code":"600519","name":"贵州茅台","cost_price":8.0})") << "已加入模拟跟踪池";
    // Update treats the same values differently from create: target_tp and target_sl go out as 0.0
    // and notes as "", because leaving them out could not clear what is stored. A cost of 0 is
    // still left out.
    QTest::newRow("update with 0 and an empty note clears them")
        << "update" << 0.0 << 0.0 << 0.0 << "" << "2024-03-01" << "倍量选股" << "POST" << "app/portfolio/update"
        << QByteArray(R"({"id":1,"buy_date":"2024-03-01","strategy_tag":"倍量选股","target_tp":0.0,"target_sl":0.0,"notes":""})")
        << "修改成功";
    QTest::newRow("update with a cost")
        << "update" << 20.5 << 10.0 << -4.0 << "加仓" << "" << "" << "POST" << "app/portfolio/update"
        << QByteArray(R"({"id":1,"cost_price":20.5,"target_tp":10.0,"target_sl":-4.0,"notes":"加仓"})") << "修改成功";
    // The profit in this toast depends on the server's data, so the expected text stops before the
    // number and the test compares only the start.
    QTest::newRow("close at a price") << "close" << 30.0 << 0.0 << 0.0 << "" << "" << "" << "POST" << "app/portfolio/close"
                                      << QByteArray(R"({"id":1,"close_price":30.0})") << "平仓成功 (最终盈亏: ";
    QTest::newRow("close with 0 sends only the id")
        << "close" << 0.0 << 0.0 << 0.0 << "" << "" << "" << "POST" << "app/portfolio/close" << QByteArray(R"({"id":1})")
        << "平仓成功 (最终盈亏: ";
    QTest::newRow("delete names the id in its body")
        << "delete" << 0.0 << 0.0 << 0.0 << "" << "" << "" << "DELETE" << "app/portfolio/delete" << QByteArray(R"({"id":1})")
        << "删除成功";
}

void TestPortfolioService::requestBodies()
{
    QFETCH(QString, operation);
    QFETCH(double, cost);
    QFETCH(double, takeProfit);
    QFETCH(double, stopLoss);
    QFETCH(QString, notes);
    QFETCH(QString, date);
    QFETCH(QString, tag);
    // Code and name are set for every row, although the update bodies expect neither. This also
    // checks that an update does not send them.
    TrackingDraft d;
    d.code = QStringLiteral("600519");
    d.name = QStringLiteral("贵州茅台");
    d.costPrice = cost;
    d.targetTp = takeProfit;
    d.targetSl = stopLoss;
    d.notes = notes;
    d.buyDate = date;
    d.strategyTag = tag;
    PortfolioService& s = PortfolioService::instance();
    // Any operation other than the three named here runs the delete, so a misspelt name in a row
    // would send a DELETE request.
    const std::optional<bool> ok = await([&](PortfolioService::Done done) {
        if (operation == QLatin1String("create"))
            s.createPosition(d, done);
        else if (operation == QLatin1String("update"))
            s.updatePosition(1, d, done);
        else if (operation == QLatin1String("close"))
            s.closePosition(1, cost, done);
        else
            s.deletePosition(1, done);
    });
    QCOMPARE(ok, std::optional<bool>(true));
    // Exactly one request: a change is neither sent twice nor followed by a reload of the list
    // from the service itself.
    QCOMPARE(m_served.size(), 1);
    QTEST(m_served.first().method, "method");
    QTEST(m_served.first().path, "path");
    QFETCH(QByteArray, body);
    // Both sides go through the same dump, so spacing in the row does not matter, while an absent,
    // extra or moved key does.
    QCOMPARE(compact(m_served.first().body), normalised(body));
    QFETCH(QString, toast);
    QCOMPARE(m_presenter->toasts().size(), 1);
    QVERIFY2(m_presenter->toasts().first().startsWith(toast), qPrintable(m_presenter->toasts().first()));
    QCOMPARE(m_presenter->events.first().kind, ToastKind::Info);
}

void TestPortfolioService::listQueryAndLoadingText_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("showLoading");
    QTest::addColumn<QString>("query");
    // An empty status adds no parameter at all, not an empty "status=".
    QTest::newRow("empty status, quiet") << QString() << false << QString();
    QTest::newRow("a status") << QStringLiteral("closed") << false << QStringLiteral("status=closed");
    QTest::newRow("with loading") << QString() << true << QString();
}

void TestPortfolioService::listQueryAndLoadingText()
{
    useTestServer();
    m_fake->route("GET", QStringLiteral("app/portfolio/list"), test::TestServer::envelope(R"({"items":[]})"));
    QFETCH(QString, status);
    QFETCH(bool, showLoading);
    const auto result = fetch(status, showLoading);
    // Checks both levels: the callback came, and it brought a summary. An empty items list is a
    // valid answer, not a failure.
    QVERIFY(result && *result);
    QTEST(m_fake->lastRequest(QStringLiteral("app/portfolio/list")).query.toString(), "query");
    const QList<RecordingPresenter::Event> overlay = m_presenter->overlayEvents();
    if (showLoading) {
        QVERIFY(!overlay.isEmpty());
        QCOMPARE(overlay.first().text, QStringLiteral("正在获取模拟跟踪数据..."));
    } else {
        // A quiet fetch must leave no overlay event whatsoever, not even one that is shown and
        // hidden again.
        QVERIFY(overlay.isEmpty());
    }
}

void TestPortfolioService::closeToast_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("toast");
    // The percentage is rounded to two decimals, so -3.456 becomes -3.46. The rows below show that
    // gains and an exact 0 get a plus sign.
    QTest::newRow("a loss") << QByteArray(R"({"final_profit":-3.456})") << QStringLiteral("平仓成功 (最终盈亏: -3.46%)");
    QTest::newRow("a gain") << QByteArray(R"({"final_profit":12.5})") << QStringLiteral("平仓成功 (最终盈亏: +12.50%)");
    QTest::newRow("exactly 0") << QByteArray(R"({"final_profit":0})") << QStringLiteral("平仓成功 (最终盈亏: +0.00%)");
    QTest::newRow("missing") << QByteArray(R"({})") << QStringLiteral("平仓成功 (最终盈亏: +0.00%)");
    // A success envelope whose data is null still counts as a closed position, with the profit
    // taken as 0.
    QTest::newRow("no data") << QByteArray("null") << QStringLiteral("平仓成功 (最终盈亏: +0.00%)");
}

void TestPortfolioService::closeToast()
{
    useTestServer();
    QFETCH(QByteArray, data);
    m_fake->route("POST", QStringLiteral("app/portfolio/close"), test::TestServer::envelope(data));
    // The route gives the same answer for any id, so 4 has no meaning here. The price of 0 means
    // none is sent.
    QCOMPARE(await([](PortfolioService::Done done) { PortfolioService::instance().closePosition(4, 0, done); }),
             std::optional<bool>(true));
    // value(0) gives an empty string when no toast was shown, so that case fails as a comparison
    // instead of asserting on an empty list.
    QTEST(m_presenter->toasts().value(0), "toast");
    QCOMPARE(PortfolioService::instance().revision().value(), 1);
}

void TestPortfolioService::failedListGivesNothing_data()
{
    // The enum travels as an int and is cast back in the test, so the column uses a type QtTest
    // already knows.
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("showLoading");
    QTest::addColumn<QStringList>("toasts"); // in order; "*" stands for any text
    QTest::addColumn<QString>("kinds");
    const int wrongType = int(dev::DevServer::Fault::WrongType);
    const int envelope = int(dev::DevServer::Fault::ErrorEnvelope);
    QTest::newRow("wrong-type, quiet: the message once")
        << wrongType << false << QStringList{QStringLiteral("模拟跟踪数据格式不正确")} << QStringLiteral("info");
    QTest::newRow("wrong-type with loading: the client's toast first")
        << wrongType << true << QStringList{QStringLiteral("[-2] 模拟跟踪数据格式不正确"), QStringLiteral("模拟跟踪数据格式不正确")}
        << QStringLiteral("warning,info");
    QTest::newRow("error envelope, quiet") << envelope << false << QStringList{QStringLiteral("服务暂时不可用")}
                                           << QStringLiteral("info");
    // A failure the server reports reaches the service before the client's own toast.
    QTest::newRow("error envelope with loading")
        << envelope << true << QStringList{QStringLiteral("服务暂时不可用"), QStringLiteral("[500] 服务暂时不可用")}
        << QStringLiteral("info,warning");
}

void TestPortfolioService::failedListGivesNothing()
{
    QFETCH(int, fault);
    QFETCH(bool, showLoading);
    // The fault is used up by the first list request, which lets the second fetch below get a real
    // answer.
    m_dev->addFault(dev::DevServer::Fault(fault), 1, 0, QStringLiteral("app/portfolio/list"));
    const auto result = fetch(QString(), showLoading);
    QVERIFY(result.has_value());
    // The callback must come even on failure, with an empty summary; a caller waiting for it is
    // not left hanging.
    QVERIFY(!result->has_value());
    // With loading, the client has work left after telling the service: in the error envelope row
    // its own toast comes second. The overlay is waited out before the toasts are compared.
    QTRY_VERIFY(!m_presenter->overlayShown());
    QTEST(m_presenter->toasts(), "toasts");
    QStringList kinds;
    // Only toast events count here, since a row with loading records overlay events as well.
    for (const RecordingPresenter::Event& e : m_presenter->events)
        if (e.what == RecordingPresenter::What::Toast)
            kinds << (e.kind == ToastKind::Warning ? QStringLiteral("warning") : e.kind == ToastKind::Info ? QStringLiteral("info") : QStringLiteral("other"));
    QTEST(kinds.join(QLatin1Char(',')), "kinds");
    // The next answer reads again: the six positions of the demo account.
    const auto next = fetch(QString(), false);
    QVERIFY(next && *next);
    QCOMPARE((*next)->items.size(), 6);
    QCOMPARE((*next)->totalPositions, 6);
}

void TestPortfolioService::revisionRisesOncePerSuccessBeforeTheResult()
{
    PortfolioService& s = PortfolioService::instance();
    QStringList order;
    QObject listener; // goes before the reset in cleanup
    // Each entry notes how many toasts were already out when the signal fired, which fixes the
    // order of toast, revision and result in one list.
    connect(&s.revision(), &ChangeNotifier::changed, &listener,
            [&] { order << QStringLiteral("revision %1 after %2 toasts").arg(s.revision().value()).arg(m_presenter->toasts().size()); });
    TrackingDraft d;
    d.code = QStringLiteral("600036");
    d.name = QStringLiteral("招商银行");
    d.costPrice = 35;
    QCOMPARE(await([&](PortfolioService::Done done) {
                 // done is copied because it is a parameter of the outer lambda, which has
                 // returned by the time the answer arrives.
                 s.createPosition(d, [&, done](bool ok) {
                     order << QStringLiteral("result");
                     done(ok);
                 });
             }),
             std::optional<bool>(true));
    // A caller that reads the revision in its result callback therefore sees the raised value, and
    // the toast is already out.
    QCOMPARE(order, (QStringList{QStringLiteral("revision 1 after 1 toasts"), QStringLiteral("result")}));

    // A refusal: both toasts, no revision.
    d.costPrice = 0;
    QCOMPARE(await([&](PortfolioService::Done done) { s.createPosition(d, done); }), std::optional<bool>(false));
    QCOMPARE(s.revision().value(), 1);
    // mid(1) skips the success toast of the first create. The refusal then shows the plain message
    // from the service first, and the client's toast with the code 400 after it.
    QCOMPARE(m_presenter->toasts().mid(1),
             (QStringList{QStringLiteral("建仓成本价必须大于 0"), QStringLiteral("[400] 建仓成本价必须大于 0")}));
    // A failed close and delete of a position that is not there leave it too.
    QCOMPARE(await([&](PortfolioService::Done done) { s.closePosition(999, 0, done); }), std::optional<bool>(false));
    QCOMPARE(await([&](PortfolioService::Done done) { s.deletePosition(999, done); }), std::optional<bool>(false));
    QCOMPARE(s.revision().value(), 1);

    // Update, close and delete: one each.
    QCOMPARE(await([&](PortfolioService::Done done) { s.updatePosition(2, d, done); }), std::optional<bool>(true));
    QCOMPARE(await([&](PortfolioService::Done done) { s.closePosition(2, 0, done); }), std::optional<bool>(true));
    // The delete has to be last of the three, since the others need position 2 to be there.
    QCOMPARE(await([&](PortfolioService::Done done) { s.deletePosition(2, done); }), std::optional<bool>(true));
    // 1 from the create plus one for each of these three changes; the three failures added
    // nothing.
    QCOMPARE(s.revision().value(), 4);
    // Two entries from the create and one revision entry for each later success: 2 + 3 = 5. The
    // failures did not signal either.
    QCOMPARE(order.size(), 5);

    // A receiver that is gone hears nothing, and the change still counts.
    auto* receiver = new QObject;
    bool heard = false;
    // The third argument ties the callback to receiver. The event loop does not run between this
    // call and the delete below, so the receiver is gone before the answer can be handled.
    s.deletePosition(3, [&](bool) { heard = true; }, receiver);
    delete receiver;
    QTRY_COMPARE(s.revision().value(), 5);
    // Checked only after the revision has reached 5, which shows that the answer was handled.
    // Checked earlier, it would pass merely because nothing had arrived yet.
    QVERIFY(!heard);
}

// Supplies main() with the application object whose event loop the waits spin. The moc output is
// included after it because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestPortfolioService)
#include "tst_portfolio_service.moc"

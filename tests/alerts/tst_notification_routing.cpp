// A clicked notification's payload on its way to the navigation bus: maps and JSON texts, the
// inner payload, every row of the routing table, the strategy id's forms, the stock that waits for
// the navigator, and the payloads that cannot be read.
#include "alerts/push_manager.h"
#include "base/navigation_request_bus.h"
#include "platform/logger.h"

#include <QtTest>

using namespace tavo;

Q_DECLARE_METATYPE(std::optional<std::int64_t>)

class TstNotificationRouting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void routes_data();
    void routes();
    void postedOnALaterTurn();

private:
    // PushManager lines only, stored without their "[PushManager] " prefix, for one data row at a
    // time.
    QStringList m_log;
};

// Qt Test runs init() and cleanup() around each data row, not once per function, so no row sees
// the singleton state or log lines of the row before.
void TstNotificationRouting::init()
{
    PushManager::instance().resetForTests();
    m_log.clear();
    // Installed after the reset, so anything logged by the reset stays out of m_log. The 14
    // dropped characters are exactly the length of "[PushManager] ".
    Log::setSink([this](Log::Level, const QString&, const QString& line) {
        if (line.startsWith(QLatin1String("[PushManager] ")))
            m_log << line.mid(14);
    });
}

void TstNotificationRouting::cleanup()
{
    // The sink captures this and writes to m_log; it is removed before the reset so that the
    // reset's own lines are not collected.
    Log::setSink(nullptr);
    PushManager::instance().resetForTests();
}

namespace {
// "-" for no request, else "target|code|name|tab|sid" with "~" for none.
QString describe(const std::optional<NavigationRequest>& r)
{
    if (!r)
        return QStringLiteral("-");
    // "~" keeps an absent optional apart from an empty string. Code and name are plain strings, so
    // an empty one leaves nothing between its bars, as in "market|||ladder|~".
    const auto opt = [](const std::optional<QString>& v) { return v ? *v : QStringLiteral("~"); };
    return QStringList{opt(r->target), r->code, r->name, opt(r->tab), r->sid ? QString::number(*r->sid) : QStringLiteral("~")}.join(
        QLatin1Char('|'));
}
} // namespace

void TstNotificationRouting::routes_data()
{
    // Qt Test matches a cell's type with its column's exactly, which is why each payload below is
    // wrapped in QVariant(...) even when it is already a map.
    QTest::addColumn<QVariant>("payload");
    QTest::addColumn<bool>("navigatorReady");
    QTest::addColumn<QString>("posted");
    QTest::addColumn<QString>("logLine"); // a line the log must hold ("" for none expected)

    const QVariantMap stock{{"code", "600519"}, {"name", "贵州茅台"}, {"type", "priceHigh"}};
    QTest::newRow("map of a stock") << QVariant(stock) << true << "~|600519|贵州茅台|~|~"
                                    << "通知点击: type=priceHigh, code=600519, name=贵州茅台, target=null, tab=null, sid=null";
    QTest::newRow("the same as a JSON text") << QVariant(QStringLiteral(R"({"code":"600519","name":"贵州茅台","type":"priceHigh"})"))
                                             << true << "~|600519|贵州茅台|~|~" << "";
    // The outer "market" must lose to the inner "portfolio"; the two maps are not mixed.
    QTest::newRow("inner payload read instead")
        << QVariant(QVariantMap{{"target", "market"}, {"payload", QVariantMap{{"target", "portfolio"}, {"code", "000001"}}}}) << true
        << "portfolio|000001||~|~" << "";
    // A null inner payload counts as absent, so the outer map is read and "profile" survives.
    QTest::newRow("inner payload without a value") << QVariant(QVariantMap{{"target", "profile"}, {"payload", QVariant()}}) << true
                                                   << "profile|||~|~" << "";
    QTest::newRow("inner payload as a JSON text")
        << QVariant(QStringLiteral(R"({"payload":{"target":"backtest","code":"600519","sid":"12"}})")) << true
        << "backtest|600519||~|12" << "";
    // With no tab given, market falls back to "ladder".
    QTest::newRow("market without a tab") << QVariant(QVariantMap{{"target", "market"}}) << true << "market|||ladder|~" << "";
    QTest::newRow("market on its tab") << QVariant(QVariantMap{{"target", "market"}, {"tab", "sentiment"}}) << true
                                       << "market|||sentiment|~" << "";
    QTest::newRow("backtest, sid as text")
        << QVariant(QVariantMap{{"target", "backtest"}, {"code", "600519"}, {"name", "贵州茅台"}, {"sid", "12"}}) << true
        << "backtest|600519|贵州茅台|~|12" << "sid=12";
    QTest::newRow("backtest, sid as a number") << QVariant(QVariantMap{{"target", "backtest"}, {"sid", 12}}) << true
                                               << "backtest|||~|12" << "";
    QTest::newRow("backtest, sid as JSON number") << QVariant(QStringLiteral(R"({"target":"backtest","sid":12})")) << true
                                                  << "backtest|||~|12" << "";
    // An unreadable sid costs only the sid: the request still goes out, with "~" in its place.
    QTest::newRow("backtest, sid not a number") << QVariant(QVariantMap{{"target", "backtest"}, {"sid", "x"}}) << true
                                                << "backtest|||~|~" << "sid=null";
    QTest::newRow("portfolio") << QVariant(QVariantMap{{"target", "portfolio"}, {"name", "平安银行"}}) << true
                               << "portfolio||平安银行|~|~" << "";
    // "news" is no known target, so the code decides and the request carries no target at all.
    QTest::newRow("unknown target with a code is a stock") << QVariant(QVariantMap{{"target", "news"}, {"code", "510300"}}) << true
                                                           << "~|510300||~|~" << "";
    QTest::newRow("neither target nor code") << QVariant(QVariantMap{{"target", "news"}, {"type", "x"}}) << true << "-" << "";
    // Only the navigator flag differs from the first row: the stock is not posted and a log line
    // says why. The market row after it is posted despite the same flag.
    QTest::newRow("stock before the navigator") << QVariant(stock) << false << "-" << "NavigatorKey 未就绪，无法跳转";
    QTest::newRow("market before the navigator") << QVariant(QVariantMap{{"target", "market"}}) << false << "market|||ladder|~"
                                                 << "";
    // Code is strict about its type where sid is not: a numeric code fails the whole payload,
    // while sid may be 12 or "12".
    QTest::newRow("code that is a number") << QVariant(QStringLiteral(R"({"code": 5})")) << true << "-"
                                           << "解析通知 Payload 失败: ";
    QTest::newRow("target that is a list") << QVariant(QVariantMap{{"target", QVariantList{"market"}}}) << true << "-"
                                           << "解析通知 Payload 失败: ";
    QTest::newRow("text that is not JSON") << QVariant(QStringLiteral("not json")) << true << "-" << "解析通知 Payload 失败: ";
    QTest::newRow("JSON that is not an object") << QVariant(QStringLiteral("[1,2]")) << true << "-" << "解析通知 Payload 失败: ";
    // A non-null inner payload of the wrong type fails the click; the usable outer code 600519 is
    // not a fallback.
    QTest::newRow("inner payload not a map") << QVariant(QVariantMap{{"payload", "x"}, {"code", "600519"}}) << true << "-"
                                             << "解析通知 Payload 失败: ";
    // Neither map nor text: nothing is posted, and the empty log column makes routes() check that
    // no parse failure was logged either.
    QTest::newRow("a number is ignored") << QVariant(42) << true << "-" << "";
}

void TstNotificationRouting::routes()
{
    QFETCH(QVariant, payload);
    QFETCH(bool, navigatorReady);
    QFETCH(QString, posted);
    QFETCH(QString, logLine);
    PushManager::setNavigatorReadyCheck([navigatorReady] { return navigatorReady; });
    std::optional<NavigationRequest> seen;
    QMetaObject::Connection c = connect(&NavigationRequestBus::instance(), &NavigationRequestBus::requested, this,
                                        [&seen](const NavigationRequest& r) { seen = r; });
    PushManager::instance().handleNotificationPayload(payload);
    // A fixed wait that runs the event loop, since the post comes on a later turn and the "-" rows
    // have no signal to wait for.
    QTest::qWait(50);
    // The test object outlives this call but seen does not, and the lambda holds it by reference.
    disconnect(c);
    QCOMPARE(describe(seen), posted);
    if (!logLine.isEmpty())
        QVERIFY2(m_log.join(QLatin1Char('\n')).contains(logLine), qPrintable(m_log.join(QLatin1Char('\n'))));
    // Rows that post, or that expect no log line, must also be free of parse failures. Rows with
    // "-" and an expected line are left out, as that line may be the failure itself.
    if (posted != QLatin1String("-") || logLine.isEmpty()) {
        for (const QString& line : std::as_const(m_log))
            QVERIFY2(!line.startsWith(QLatin1String("解析通知 Payload 失败")), qPrintable(line));
    }
}

// The request goes out after the click's own turn, stamped when it is posted.
void TstNotificationRouting::postedOnALaterTurn()
{
    PushManager::setNavigatorReadyCheck([] { return true; });
    // A first request put in place directly, so that pending() has a known value to compare before
    // and after the click.
    NavigationRequestBus::instance().post(NavigationRequest::make(QStringLiteral("backtest")));
    PushManager::instance().handleNotificationPayload(QVariantMap{{"target", "portfolio"}});
    // No event loop has run since the click, so "backtest" still pending shows that the handler
    // did not post within its own call.
    QCOMPARE(NavigationRequestBus::instance().pending()->target.value_or(QString()), QStringLiteral("backtest"));
    // QTRY_COMPARE spins the event loop while it retries, which lets the delayed post arrive and
    // replace "backtest".
    QTRY_COMPARE(NavigationRequestBus::instance().pending()->target.value_or(QString()), QStringLiteral("portfolio"));
    QVERIFY(NavigationRequestBus::instance().take(QStringLiteral("portfolio")));
}

QTEST_MAIN(TstNotificationRouting)
#include "tst_notification_routing.moc"

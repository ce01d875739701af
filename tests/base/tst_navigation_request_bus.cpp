/*
 * Posts navigation requests to the one shared bus and takes them back by target name, checking the
 * age limit, the replacement of an older request and the delivery to signal listeners. The bus
 * outlives each case, so init() installs a manual clock and empties the bus before a case runs,
 * and a request ages only when a case advances that clock. Listeners are reached separately from
 * take(): the signal arrives once the event loop runs.
 */
#include "base/navigation_request_bus.h"
#include "test_env.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tavo;

class TstNavigationRequestBus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<test::TestEnv>();
        m_clock = &m_env->useManualClock();
        // Let whatever an earlier case left behind expire.
        m_clock->advance(NavigationRequestBus::kMaxAgeMs + 1);
        // Relies on what ageLimit() checks: a take() that finds the request expired also removes
        // it.
        NavigationRequestBus::instance().take(QString());
    }
    void cleanup() { m_env.reset(); }

    void ageLimit_data();
    void ageLimit();
    void otherTargetLeavesRequestPending();
    void secondPostReplacesFirst();
    void requestWithoutTargetOnlyReachesListeners();

private:
    std::unique_ptr<test::TestEnv> m_env;
    // Not owned; init() points it at the new environment's clock before each case.
    ManualClock* m_clock = nullptr;
};

void TstNavigationRequestBus::ageLimit_data()
{
    QTest::addColumn<int>("ageMs");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("fresh") << 0 << true;
    QTest::newRow("5000 ms") << 5000 << true;
    // The limit is inclusive: a request exactly 5000 ms old is still handed out, one millisecond
    // more and it is not.
    QTest::newRow("5001 ms") << 5001 << false;
}

void TstNavigationRequestBus::ageLimit()
{
    QFETCH(int, ageMs);
    QFETCH(bool, delivered);
    auto& bus = NavigationRequestBus::instance();
    bus.post(NavigationRequest::make(QStringLiteral("backtest"), "600519", "贵州茅台", {}, 42));
    m_clock->advance(ageMs);
    auto r = bus.take("backtest");
    QCOMPARE(r.has_value(), delivered);
    if (r) {
        QCOMPARE(r->code, QStringLiteral("600519"));
        QCOMPARE(r->sid, std::optional<std::int64_t>(42));
    }
    // Taken or expired, it is gone either way.
    QVERIFY(!bus.pending());
}

void TstNavigationRequestBus::otherTargetLeavesRequestPending()
{
    auto& bus = NavigationRequestBus::instance();
    bus.post(NavigationRequest::make(QStringLiteral("custom_strategy"), {}, {}, QStringLiteral("create")));
    QVERIFY(!bus.take("backtest"));
    // A refused take() must not consume the request, or its real target would find nothing.
    QVERIFY(bus.pending());
    auto r = bus.take("custom_strategy");
    QVERIFY(r);
    QCOMPARE(r->tab, std::optional<QString>("create"));
}

void TstNavigationRequestBus::secondPostReplacesFirst()
{
    auto& bus = NavigationRequestBus::instance();
    bus.post(NavigationRequest::make(QStringLiteral("backtest"), "000001"));
    bus.post(NavigationRequest::make(QStringLiteral("backtest"), "000002"));
    auto r = bus.take("backtest");
    QVERIFY(r);
    QCOMPARE(r->code, QStringLiteral("000002"));
    // There is one slot and no queue: 000001 was overwritten, so nothing is left after 000002.
    QVERIFY(!bus.take("backtest"));
}

void TstNavigationRequestBus::requestWithoutTargetOnlyReachesListeners()
{
    auto& bus = NavigationRequestBus::instance();
    QCoreApplication::processEvents(); // deliveries left from earlier cases
    QSignalSpy spy(&bus, &NavigationRequestBus::requested);
    bus.post(NavigationRequest::make(std::nullopt, "300750", "宁德时代"));
    QCOMPARE(spy.count(), 0); // listeners hear it after post() returns
    // An empty target name must not match a request that has no target at all.
    QVERIFY(!bus.take(QString()));
    QVERIFY(!bus.take("backtest"));
    // QTRY_COMPARE runs the event loop while it waits, which lets the deferred signal arrive.
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<NavigationRequest>().code, QStringLiteral("300750"));
}

QTEST_GUILESS_MAIN(TstNavigationRequestBus)
#include "tst_navigation_request_bus.moc"

/*
 * Exercises three basics of the platform layer: method calls between an app side and a host side,
 * a clock that tests move by hand, and the splitting of long log lines. Channel replies are
 * awaited through the event loop, while clock timers fire inside advance(). Channels and the
 * installed clock are shared by the whole process, so cleanup() resets both after each test and
 * data row.
 */
#include "platform/clock.h"
#include "platform/logger.h"
#include "platform/method_channel.h"

#include <QtTest>

using namespace tavo;

class TstPlatformBasics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { MethodChannel::resetAllForTests(); Clock::install(nullptr); }

    void channelAnswers_data();
    void channelAnswers();
    void channelDropsReplyWhenContextIsGone();
    void manualClockFiresTimersInOrder();
    void longLogLinesAreFramed();
};

void TstPlatformBasics::channelAnswers_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("kind");
    QTest::newRow("success") << "echo" << int(MethodResult::Kind::Success);
    QTest::newRow("error") << "fail" << int(MethodResult::Kind::Error);
    QTest::newRow("not implemented") << "other" << int(MethodResult::Kind::NotImplemented);
}

void TstPlatformBasics::channelAnswers()
{
    QFETCH(QString, method);
    QFETCH(int, kind);
    auto host = MethodChannel::hostSide("test/channel");
    // One handler serves all three rows: the method name alone picks the kind of answer.
    host.setMethodCallHandler([](const MethodCall& call, MethodChannel::Reply reply) {
        if (call.method == "echo")
            reply(MethodResult::success(call.arguments));
        else if (call.method == "fail")
            reply(MethodResult::error("E1", "failed"));
        else
            reply(MethodResult::notImplemented());
    });
    auto app = MethodChannel::appSide("test/channel");
    QVariantMap args{{"k", 1}};
    std::optional<MethodResult> got;
    app.invokeMethod(method, args, [&](MethodResult r) { got = r; });
    args["k"] = 2; // values are copied when the call is made
    QTRY_VERIFY(got.has_value());
    QCOMPARE(int(got->kind), kind);
    if (got->ok())
        QCOMPARE(got->value.toMap().value("k").toInt(), 1);
}

void TstPlatformBasics::channelDropsReplyWhenContextIsGone()
{
    auto app = MethodChannel::appSide("nobody/listens");
    bool called = false;
    auto* ctx = new QObject;
    // The context object is deleted before the event loop runs again, so the reply has no one left
    // to go to.
    app.invokeMethod("x", {}, [&](MethodResult) { called = true; }, ctx);
    delete ctx;
    // Runs the event loop for 20 ms; without it a late reply would have had no chance to arrive
    // and the check would prove nothing.
    QTest::qWait(20);
    QVERIFY(!called);
    std::optional<MethodResult> answer;
    // The same call without a context does get an answer, which shows that the silence above came
    // from the deleted object and not from the missing handler.
    app.invokeMethod("x", {}, [&](MethodResult r) { answer = r; });
    QTRY_VERIFY(answer);
    QCOMPARE(answer->kind, MethodResult::Kind::NotImplemented);
}

void TstPlatformBasics::manualClockFiresTimersInOrder()
{
    auto clock = std::make_shared<ManualClock>(1000);
    Clock::install(clock);
    QStringList fired;
    // The later timer is set first, so the order of firing can only come from the due times.
    Clock::instance().singleShot(300, nullptr, [&] { fired << QString("b@%1").arg(Clock::instance().nowMs()); });
    Clock::instance().singleShot(100, nullptr, [&] { fired << QString("a@%1").arg(Clock::instance().nowMs()); });
    const auto cancelled = Clock::instance().singleShot(200, nullptr, [&] { fired << "never"; });
    Clock::instance().cancel(cancelled);
    // Now 1250: the timer due at 1100 has fired, the one due at 1300 has not. Inside a callback
    // the clock shows the due time, hence "a@1100" and not "a@1250".
    clock->advance(250);
    QCOMPARE(fired, QStringList{"a@1100"});
    // Reaches 1300 exactly; a timer fires when its time is reached, not only once it has passed.
    clock->advance(50);
    QCOMPARE(fired, (QStringList{"a@1100", "b@1300"}));

    ClockTimer timer;
    int ticks = 0;
    timer.start(100, [&] { ++ticks; });
    // From 1300 to 1650 in one step: ticks at 1400, 1500 and 1600, so a single advance has to fire
    // a repeating timer several times.
    clock->advance(350);
    QCOMPARE(ticks, 3);
    timer.stop();
    clock->advance(500);
    QCOMPARE(ticks, 3);
}

void TstPlatformBasics::longLogLinesAreFramed()
{
    QCOMPARE(Log::formatLines(Log::Level::Error, "HTTP", "short"), QStringList{"[HTTP] E short"});
    const QString longText(300, QChar('x'));
    const QStringList lines = Log::formatLines(Log::Level::Error, "HTTP", longText);
    QCOMPARE(lines.size(), 5); // start rule, three pieces, end rule
    QVERIFY(lines.first().contains("┌"));
    QVERIFY(lines.last().contains("└"));
    // Only the x characters are counted, so frame and tag do not matter, but a character lost or
    // doubled at a cut would show.
    QCOMPARE(lines[1].count('x') + lines[2].count('x') + lines[3].count('x'), 300);
}

QTEST_GUILESS_MAIN(TstPlatformBasics)
#include "tst_platform_basics.moc"

// The app's lifecycle as the main window's events make it: minimised or hidden is hidden, shown
// or restored is resumed, a loss of focus while shown is inactive, and focus changes of a hidden
// window change nothing.
#include "base/app_lifecycle.h"
#include "platform/window_manager.h"

#include <QtTest>

using namespace tavo;

// Test columns carry their values in a QVariant, which needs these list types to be known to the
// meta-type system.
Q_DECLARE_METATYPE(QList<tavo::WindowEvent>)
Q_DECLARE_METATYPE(QList<tavo::AppLifecycleState>)

class TestAppLifecycle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowEvents_data();
    void windowEvents();
};

void TestAppLifecycle::windowEvents_data()
{
    using E = WindowEvent;
    using S = AppLifecycleState;
    QTest::addColumn<QList<WindowEvent>>("events");
    QTest::addColumn<QList<AppLifecycleState>>("reported");
    QTest::newRow("focus lost and back") << QList<E>{E::Blur, E::Focus} << QList<S>{S::Inactive, S::Resumed};
    // The closing Focus adds no report, because Restore has already brought the state back to
    // resumed.
    QTest::newRow("minimised and restored") << QList<E>{E::Blur, E::Minimize, E::Restore, E::Focus}
                                            << QList<S>{S::Inactive, S::Hidden, S::Resumed};
    QTest::newRow("focus while minimised") << QList<E>{E::Minimize, E::Blur, E::Focus, E::Restore}
                                           << QList<S>{S::Hidden, S::Resumed};
    QTest::newRow("hidden and shown") << QList<E>{E::Hide, E::Show} << QList<S>{S::Hidden, S::Resumed};
    // Focus arrives here while the state is already resumed, and a state that does not change is
    // not reported.
    QTest::newRow("other events") << QList<E>{E::Resize, E::Moved, E::Maximize, E::Focus} << QList<S>{};
}

void TestAppLifecycle::windowEvents()
{
    QFETCH(QList<WindowEvent>, events);
    QFETCH(QList<AppLifecycleState>, reported);
    AppLifecycle& lifecycle = AppLifecycle::instance();
    // The instance is shared by all rows, so the state the previous row left must go first.
    // Resetting before connecting keeps the reset itself out of the record.
    lifecycle.resetForTests();
    QList<AppLifecycleState> seen;
    auto c = connect(&lifecycle, &AppLifecycle::changed, this, [&seen](AppLifecycleState s) { seen << s; });
    for (WindowEvent e : events)
        lifecycle.onWindowEvent(e);
    // The lambda refers to the local list, which the shared instance outlives. Disconnecting comes
    // before the comparisons because a failed one returns at once.
    disconnect(c);
    QCOMPARE(seen, reported);
    // Without any report the state must still be the resumed one that the reset set.
    QCOMPARE(lifecycle.state(), reported.isEmpty() ? AppLifecycleState::Resumed : reported.last());
}

QTEST_MAIN(TestAppLifecycle)
#include "tst_app_lifecycle.moc"

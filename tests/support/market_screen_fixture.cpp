/*
 * Puts the real market page in the chart fixture's window and drives it as a user would, with the
 * configuration and lifecycle singletons reset both before and after a test. setUp comes first,
 * since the other methods rely on the window; openTab then builds on createPage and waitIdle
 * before it clicks. Served paths collect in one list, emptied by each setUp.
 */
#include "market_screen_fixture.h"

#include "base/app_lifecycle.h"
#include "config/app_config_store.h"
#include "market/overview/market_page_state.h"
#include "market/ui/market_page.h"
#include "market/ui/market_page_header.h"
#include "market/ui/paged_tab_body.h"
#include "platform/window_manager.h"
#include "widgets/ui/segmented_tabs.h"

#include <QtTest>

namespace tavo::test {

MarketScreenFixture::MarketScreenFixture() = default;
MarketScreenFixture::~MarketScreenFixture() = default;

bool MarketScreenFixture::setUp(const QDateTime& now, const QSize& windowSize)
{
    if (!ChartScreenFixture::setUp(windowSize, now))
        return false;
    AppConfigStore::instance().resetForTests();
    AppLifecycle::instance().resetForTests();
    windowManager = std::make_unique<QtWindowManager>(window.get());
    AppLifecycle::instance().follow(*windowManager);
    paths.clear();
    // The window is the connection's context object, so recording ends when the window is
    // destroyed.
    QObject::connect(server.get(), &dev::DevServer::requestServed, window.get(),
                     [this](const QString&, const QString& path, const nlohmann::ordered_json&) { paths << path; });
    return true;
}

void MarketScreenFixture::tearDown()
{
    // The QPointer turns null if the page has already been destroyed, and deleting null does
    // nothing, so a test that made no page can call this too.
    delete page.data();
    windowManager.reset();
    ChartScreenFixture::tearDown();
    AppConfigStore::instance().resetForTests();
    AppLifecycle::instance().resetForTests();
}

MarketPage* MarketScreenFixture::createPage()
{
    page = new MarketPage;
    window->setCentralWidget(page);
    page->show();
    return page;
}

bool MarketScreenFixture::waitIdle()
{
    const MarketPageState& s = page->state();
    const auto idle = [&s] {
        return !s.timelineLoading() && !s.upDownLoading() && !s.limitPoolLoading() && !s.dragonTigerLoading();
    };
    bool ok = false;
    // QTRY_VERIFY returns from its enclosing function on failure. The lambda takes that return, so
    // after 60 s ok is still false and waitIdle can report it.
    [&] { QTRY_VERIFY_WITH_TIMEOUT((ok = idle()), 60000); }();
    // Idle has to hold again after 50 ms: a load that begins in the pause and is still running
    // makes the result false.
    QTest::qWait(50);
    return ok && idle();
}

QWidget* MarketScreenFixture::openTab(int index, const QString& pageKey)
{
    createPage();
    if (!waitIdle())
        return nullptr;
    SegmentedTabs* tabs = page->header()->tabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(index).center().toPoint());
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!page->state().tabSwitchRunning(), 5000); }();
    QWidget* body = page->body()->builtPage(pageKey);
    QTest::qWait(50);
    return body;
}

void MarketScreenFixture::showAlone(QWidget* widget)
{
    window->setCentralWidget(widget);
    widget->show();
    QCoreApplication::processEvents();
}

} // namespace tavo::test

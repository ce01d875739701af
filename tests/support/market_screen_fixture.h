#pragma once
// What a test of the market page sets up, on top of a chart screen's fixture: a manual clock and
// the server's clock at a chosen time, the configuration's defaults, the window's events fed to
// the app's lifecycle as at start-up, the paths the server served, and the real page in the window.
#include "chart_screen_fixture.h"

#include <QPointer>
#include <QStringList>

namespace tavo {
class MarketPage;
class QtWindowManager;
} // namespace tavo

namespace tavo::test {

class MarketScreenFixture : public ChartScreenFixture {
public:
    // A Wednesday inside the morning session.
    static QDateTime tradingTime() { return QDateTime(QDate(2026, 12, 9), QTime(10, 0)); }

    MarketScreenFixture();
    ~MarketScreenFixture();

    bool setUp(const QDateTime& now = tradingTime(), const QSize& windowSize = QSize(1280, 820));
    void tearDown();

    // The page as the window's central widget, shown; it starts loading at once.
    MarketPage* createPage();
    // Every record received and nothing loading.
    bool waitIdle();
    // A new page, idle, switched to the header's tab `index`: the body of that tab (its page
    // key, such as "tab_market_limit_ladder"), or none.
    QWidget* openTab(int index, const QString& pageKey);
    // A widget alone as the window's central widget, shown.
    void showAlone(QWidget* widget);
    int count(const QString& path) const { return int(paths.count(path)); }

    std::unique_ptr<QtWindowManager> windowManager;
    QPointer<MarketPage> page;
    QStringList paths; // the API paths the server served, in order
};

} // namespace tavo::test

// The top search box and its panel driven by keys over a real stock library and board catalogue
// (filled through their services from scripted answers), and inside the real main shell.
#include "stocks/type_ahead_search.h"
#include "market/overview/sector_catalog_service.h"
#include "market/ui/theme_stocks_dialog.h"
#include "platform/app_paths.h"
#include "platform/facilities.h"
#include "platform/platform_brightness.h"
#include "recording_presenter.h"
#include "shell/ui/account_button.h"
#include "stocks/ui/global_search_panel.h"
#include "shell/ui/top_search_box.h"
#include "shell/ui/top_search_field.h"
#include "shell/ui/top_tab_switcher.h"
#include "stocks/stock_library_updater.h"
#include "store/local_database.h"
#include "support/fake_api_get.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"
#include "theme/ui/app_theme.h"
#include "widgets/ui/overlay_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QVBoxLayout>
#include <QtTest>

using namespace tavo;
using test::FakeApiGet;

namespace {

// The names are chosen for their match counts: "茅台" hits one stock, "银行" three (two banks and the
// ETF), "600" two codes, 600519 and 600036, and "人工智能" none. A new entry that contains one of
// these texts changes what the highlight tests expect.
Json stockList()
{
    return *json::parse(QByteArray(R"({"version":"v1","data":[
        {"code":"600519","name":"贵州茅台","industry":"白酒"},
        {"code":"600036","name":"招商银行","industry":"银行"},
        {"code":"000001","name":"平安银行","industry":"银行"},
        {"code":"512800","name":"银行ETF","industry":"ETF"},
        {"code":"300750","name":"宁德时代","industry":"电池"}
    ]})"));
}

// A bare array, unlike the stock list with its version and data. "茅台", "银行" and "人工智能" match one
// board each. Two entries have no net amount, so the catalogue has to accept boards without it.
Json boardList()
{
    return *json::parse(QByteArray(R"([
        {"theme_symbol":"BK0475","theme_name":"银行","level":"parent","stock_count":42,"main_net_amount":-1.5e8},
        {"theme_symbol":"BK1101","theme_name":"人工智能","level":"child","stock_count":120},
        {"theme_symbol":"BK2001","theme_name":"茅台概念","level":"child","stock_count":8}
    ])"));
}

// The optional object name finds a dialog through its base class, as the tests do for
// "KlineDetailDialog". Dialogs that are closing but still visible are found too, so a test that
// waits for one to go has to poll.
template <class T>
T* openDialog(const QString& objectName = {})
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible() && (objectName.isEmpty() || d->objectName() == objectName))
            return d;
    return nullptr;
}

} // namespace

// Each test gets a new window with the box on top, a focusable widget below it and a second text
// input. Text put into the edit starts a debounced search, and resultsApplied reports when stocks,
// boards and highlight can be read. The entries are numbered with the boards first and the stocks
// after them, and -1 means no highlight.
class TstTopSearchBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void fieldWidthAndBadge();
    void ctrlKFocusesAndSelects();
    void ctrlKDoesNothingUnderADialog();
    void typingAnywhereStartsASearch();
    void typingIntoAnotherInputIsLeftAlone();
    void oneStockAndOneBoardHighlightsTheStock();
    void onlyBoardsHighlightsTheFirstBoard();
    void withoutHighlightEnterOpensTheFirstStock();
    void arrowUpFromNoneGivesTheLast();
    void escapeHidesAndFocusShowsAgain();
    void failedSearchShowsNoMatchAndToast();
    void destroyedWhileTheFieldHasTheFocus_data();
    void destroyedWhileTheFieldHasTheFocus();
    void screenshots();

private:
    void type(const QString& text);
    void waitForResults(const QString& query);

    // The environment has to outlive the database and the services, so it is made first and
    // released last.
    std::unique_ptr<test::TestEnv> m_env;
    std::shared_ptr<test::RecordingPresenter> m_presenter;
    std::unique_ptr<FakeApiGet> m_api;
    std::unique_ptr<StockLibraryUpdater> m_updater;
    std::unique_ptr<SectorCatalogService> m_catalogue;
    std::unique_ptr<QMainWindow> m_window;
    // Owned by the window through its layout. The test that deletes the box itself sets this to
    // null.
    TopSearchBox* m_box = nullptr;
    // Stands for any part of the window that takes the focus without being a text input; keys sent
    // here are meant to reach the box.
    QWidget* m_chart = nullptr;
    QLineEdit* m_other = nullptr;
};

void TstTopSearchBox::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_presenter = test::RecordingPresenter::install();
    // A fixed answer, installed before the theme, keeps the tests independent of the desktop's
    // dark mode.
    Facilities::set<PlatformBrightness>(std::make_shared<FixedPlatformBrightness>(false));
    AppTheme::instance().install();
    test::setTestTheme(false);
    // One fake serves both services: a path containing "numcat" gets the boards, any other path
    // the stocks.
    m_api = std::make_unique<FakeApiGet>([](const ApiGetRequest& r) {
        return FakeApiGet::Answer::success(r.path.contains(QLatin1String("numcat")) ? boardList() : stockList());
    });
    m_updater = std::make_unique<StockLibraryUpdater>(m_api->get());
    m_catalogue = std::make_unique<SectorCatalogService>(m_api->get());

    m_window = std::make_unique<QMainWindow>();
    auto* central = new QWidget;
    auto* col = new QVBoxLayout(central);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* leading = new QWidget;
    auto* row = new QHBoxLayout(leading);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new AccountButton);
    row->addWidget(new TopTabSwitcher);
    // The two widgets plus the row's spacing of 12. The margins are zero, so this is the exact
    // width that the box has to lay out around.
    leading->setFixedSize(AccountButton::kWidth + 12 + TopTabSwitcher::kWidth, 38);
    auto* trailing = new QWidget;
    trailing->setFixedSize(124, 36);
    m_box = new TopSearchBox(leading, trailing, nullptr, m_updater.get(), m_catalogue.get());
    col->addWidget(m_box);
    auto* body = new QHBoxLayout;
    m_chart = new QWidget;
    m_chart->setObjectName(QStringLiteral("chart"));
    // A plain QWidget takes no focus by default. With StrongFocus a click on it pulls the focus
    // out of the search field, which escapeHidesAndFocusShowsAgain() needs.
    m_chart->setFocusPolicy(Qt::StrongFocus);
    m_chart->setMinimumSize(400, 300);
    body->addWidget(m_chart, 1);
    m_other = new QLineEdit;
    body->addWidget(m_other, 0, Qt::AlignTop);
    col->addLayout(body, 1);
    m_window->setCentralWidget(central);
    m_window->resize(1200, 720);
    m_window->show();
    // Focus changes take effect in the active window only, so hasFocus() would be false in the
    // tests without this wait.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    setOverlayHostWindow(m_window.get());
    // Every test starts with the focus outside the search field.
    m_chart->setFocus();
    // The catalogue arrives on creation.
    QTRY_VERIFY(!m_catalogue->sectors().isEmpty());
}

// Takes things down in reverse order of use. The box holds plain pointers to the updater and the
// catalogue, and both were built on the fake, so the window goes before the services and the
// services before the fake. The database is closed before the environment is released.
void TstTopSearchBox::cleanup()
{
    test::deleteTopLevel<QDialog>();
    m_window.reset();
    m_catalogue.reset();
    m_updater.reset();
    m_api.reset();
    Facilities::remove<PlatformBrightness>();
    test::RecordingPresenter::uninstall();
    LocalDatabase::closeForTests();
    m_env.reset();
}

// clear() and insert() are two text changes right after each other. Both fall within the debounce,
// so one search follows, which waitForResults() relies on.
void TstTopSearchBox::type(const QString& text)
{
    QLineEdit* edit = m_box->edit();
    edit->setFocus();
    QVERIFY(edit->hasFocus());
    edit->clear();
    edit->insert(text); // as an input method commits it
}

void TstTopSearchBox::waitForResults(const QString& query)
{
    // The spy has to exist before the text goes in, or a quick result could be missed. The exact
    // count of 1 also catches a search that runs twice for one input.
    QSignalSpy applied(m_box, &TopSearchBox::resultsApplied);
    type(query);
    QTRY_COMPARE(applied.size(), 1);
    QVERIFY(m_box->isPanelShown());
}

void TstTopSearchBox::fieldWidthAndBadge()
{
    TopSearchField* field = m_box->searchField();
    QCOMPARE(field->width(), TopSearchField::kNarrowWidth);
    QVERIFY(field->isBadgeShown());
    QVERIFY(!field->isClearShown());
    QCOMPARE(TopSearchField::kShortcutBadge, QStringLiteral("Ctrl K"));
    QCOMPARE(m_box->edit()->placeholderText(), QStringLiteral("搜索代码/名称/拼音"));
    m_box->edit()->setFocus();
    QVERIFY(!field->isBadgeShown());
    // The width is animated, so it has to be polled; targetWidth() below gives the final value at
    // once.
    QTRY_COMPARE(field->width(), TopSearchField::kWideWidth);
    // The field stays centred over a wide bar while it grows.
    QTRY_VERIFY(std::abs(field->geometry().center().x() - m_box->width() / 2) <= 1); // placed on the layout's next pass
    m_box->edit()->insert(QStringLiteral("6"));
    QVERIFY(field->isClearShown());
    // Losing the focus does not narrow the field while it holds text.
    m_chart->setFocus();
    QVERIFY(!field->isBadgeShown()); // holds text
    QCOMPARE(field->targetWidth(), TopSearchField::kWideWidth);
    QTest::mouseClick(field->clearButton(), Qt::LeftButton);
    QCOMPARE(m_box->edit()->text(), QString());
    // The badge needs an empty field without the focus, so the click on the clear button must not
    // have moved the focus into the edit.
    QVERIFY(field->isBadgeShown());
    QTRY_COMPARE(field->width(), TopSearchField::kNarrowWidth);
    QVERIFY(!m_box->isPanelShown());
}

void TstTopSearchBox::ctrlKFocusesAndSelects()
{
    // Sent to the chart and not to the field, since the shortcut has to work from elsewhere in the
    // window.
    QTest::keyClick(m_chart, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(m_box->edit()->hasFocus());
    QVERIFY(!m_box->edit()->hasSelectedText());
    waitForResults(QStringLiteral("茅台"));
    m_chart->setFocus();
    QTest::keyClick(m_chart, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(m_box->edit()->hasFocus());
    // The old text is selected as a whole, so the next key replaces it.
    QCOMPARE(m_box->edit()->selectedText(), QStringLiteral("茅台"));
}

void TstTopSearchBox::ctrlKDoesNothingUnderADialog()
{
    ThemeFlowSeries series;
    series.themeSymbol = QStringLiteral("BK0475");
    series.themeName = QStringLiteral("银行");
    auto* dialog = showThemeStocksDialog(m_window.get(), series);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The key goes straight to the chart behind the dialog, so it is the box that has to notice
    // the dialog and hold back. The plain "6" below checks the same for typing anywhere.
    QTest::keyClick(m_chart, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(!m_box->edit()->hasFocus());
    QTest::keyClick(m_chart, Qt::Key_6);
    QCOMPARE(m_box->edit()->text(), QString());
    dialog->dismiss();
    // The dialog stays visible while it closes, hence the retry.
    QTRY_VERIFY(!openDialog<ThemeStocksDialog>());
    m_window->activateWindow(); // as the window manager does when a dialog goes
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_chart, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(m_box->edit()->hasFocus());
}

void TstTopSearchBox::typingAnywhereStartsASearch()
{
    QSignalSpy applied(m_box, &TopSearchBox::resultsApplied);
    QTest::keyClick(m_chart, Qt::Key_6);
    QVERIFY(m_box->edit()->hasFocus());
    QCOMPARE(m_box->edit()->text(), QStringLiteral("6"));
    // The first key is passed on and the cursor stands behind it with nothing selected. If the
    // focus change had selected the text, the next key would replace the "6".
    QCOMPARE(m_box->edit()->cursorPosition(), 1);
    // The next keys go to the field itself; 6, 60, 600 within 100 ms make one search.
    QTest::keyClick(m_box->edit(), Qt::Key_0);
    QTest::keyClick(m_box->edit(), Qt::Key_0);
    QCOMPARE(m_box->edit()->text(), QStringLiteral("600"));
    QTRY_COMPARE(applied.size(), 1);
    QCOMPARE(m_box->searchCount(), 1);
    QCOMPARE(m_box->search().lastQuery(), QStringLiteral("600"));
    QVERIFY(m_box->isPanelShown());
    // 600519 and 600036.
    QCOMPARE(m_box->stocks().size(), 2);
    // Leaves time for anything delayed by the focus change or the results. The cursor must still
    // be at the end, or further typing would land in the wrong place.
    QTest::qWait(30);
    QCOMPARE(m_box->edit()->cursorPosition(), 3);
    // Keys without a letter or digit are not taken.
    m_chart->setFocus();
    QTest::keyClick(m_chart, Qt::Key_Comma);
    QVERIFY(m_chart->hasFocus());
}

void TstTopSearchBox::typingIntoAnotherInputIsLeftAlone()
{
    m_other->setFocus();
    QTest::keyClick(m_other, Qt::Key_6);
    QCOMPARE(m_other->text(), QStringLiteral("6"));
    QCOMPARE(m_box->edit()->text(), QString());
    QVERIFY(m_other->hasFocus());
}

void TstTopSearchBox::oneStockAndOneBoardHighlightsTheStock()
{
    waitForResults(QStringLiteral("茅台"));
    QCOMPARE(m_box->stocks().size(), 1);
    QCOMPARE(m_box->boards().size(), 1);
    // The board is entry 0 and the stock entry 1. A single stock is highlighted even though a
    // board stands above it.
    QCOMPARE(m_box->highlight(), 1);
    QCOMPARE(m_box->panel()->highlight(), 1);
    QTest::keyClick(m_box->edit(), Qt::Key_Return);
    QTRY_VERIFY(openDialog<QDialog>(QStringLiteral("KlineDetailDialog")));
    // The choice clears the box.
    QCOMPARE(m_box->edit()->text(), QString());
    QVERIFY(!m_box->isPanelShown());
    QVERIFY(m_box->stocks().isEmpty());
}

void TstTopSearchBox::onlyBoardsHighlightsTheFirstBoard()
{
    waitForResults(QStringLiteral("人工智能"));
    QVERIFY(m_box->stocks().isEmpty());
    QCOMPARE(m_box->boards().size(), 1);
    QCOMPARE(m_box->highlight(), 0);
    // The Enter key of the number pad; the other tests use Return, and both have to work.
    QTest::keyClick(m_box->edit(), Qt::Key_Enter);
    ThemeStocksDialog* dialog = nullptr;
    // The assignment sits inside the macro so that each retry looks again and the found dialog is
    // kept for the checks below.
    QTRY_VERIFY((dialog = openDialog<ThemeStocksDialog>()));
    QCOMPARE(dialog->series().themeSymbol, QStringLiteral("BK1101"));
    QCOMPARE(dialog->barrier()->accessibleName(), QStringLiteral("ThemeStocksDialog_BK1101"));
    QCOMPARE(dialog->series().themeName, QStringLiteral("人工智能"));
}

void TstTopSearchBox::withoutHighlightEnterOpensTheFirstStock()
{
    waitForResults(QStringLiteral("银行"));
    QCOMPARE(m_box->boards().size(), 1);
    QVERIFY(m_box->stocks().size() >= 2);
    // With several stocks and a board no choice is obvious, so nothing is highlighted. Return then
    // takes the first stock and not entry 0, which is the board.
    QCOMPARE(m_box->highlight(), -1);
    QCOMPARE(m_box->panel()->entryCount(), 1 + int(m_box->stocks().size()));
    QTest::keyClick(m_box->edit(), Qt::Key_Return);
    QTRY_VERIFY(openDialog<QDialog>(QStringLiteral("KlineDetailDialog")));
    QVERIFY(!openDialog<ThemeStocksDialog>());
}

// The arrows wrap around. With one board and three stocks n is 4: Up from -1 gives 3, Down gives
// 0, and Up gives 3 again.
void TstTopSearchBox::arrowUpFromNoneGivesTheLast()
{
    waitForResults(QStringLiteral("银行"));
    const int n = m_box->entryCount();
    QCOMPARE(m_box->highlight(), -1);
    QTest::keyClick(m_box->edit(), Qt::Key_Up);
    QCOMPARE(m_box->highlight(), n - 1);
    QTest::keyClick(m_box->edit(), Qt::Key_Down);
    QCOMPARE(m_box->highlight(), 0);
    QTest::keyClick(m_box->edit(), Qt::Key_Up);
    QCOMPARE(m_box->highlight(), n - 1);
}

void TstTopSearchBox::escapeHidesAndFocusShowsAgain()
{
    waitForResults(QStringLiteral("银行"));
    const int stocks = int(m_box->stocks().size());
    QTest::keyClick(m_box->edit(), Qt::Key_Escape);
    QVERIFY(!m_box->isPanelShown());
    QVERIFY(!m_box->edit()->hasFocus());
    // Escape hides the panel but keeps the text and the results, so the focus brings the same list
    // back at once without a new search.
    QCOMPARE(m_box->edit()->text(), QStringLiteral("银行"));
    m_box->edit()->setFocus();
    QVERIFY(m_box->isPanelShown());
    QCOMPARE(m_box->stocks().size(), stocks);
    // A press elsewhere takes the focus; the panel goes 200 ms later.
    QTest::mouseClick(m_chart, Qt::LeftButton);
    QVERIFY(!m_box->edit()->hasFocus());
    QVERIFY(m_box->isPanelShown());
    QTRY_VERIFY(!m_box->isPanelShown());
}

void TstTopSearchBox::failedSearchShowsNoMatchAndToast()
{
    LocalDatabase::closeForTests();
    // A plain file takes the place of the data folder, so the database can be neither opened nor
    // created there. It must be closed first, or the open connection would go on working.
    const QString dir = AppPaths::current().appDataDir();
    QVERIFY(QDir(dir).removeRecursively());
    QFile blocker(dir);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    StockLibraryUpdater failing(m_api->get());
    // On the stack and declared after its updater, so it is destroyed first. Its destructor also
    // takes it out of the window, which would otherwise delete it a second time.
    TopSearchBox box(new QWidget, new QWidget, nullptr, &failing, m_catalogue.get());
    m_window->centralWidget()->layout()->addWidget(&box);
    QSignalSpy applied(&box, &TopSearchBox::resultsApplied);
    box.edit()->setFocus();
    box.edit()->insert(QStringLiteral("600519"));
    // The signal comes after a failure too; otherwise the box would wait for results for ever.
    QTRY_COMPARE(applied.size(), 1);
    QVERIFY(box.isPanelShown());
    QVERIFY(box.panel()->isNoMatchShown());
    QVERIFY(m_presenter->toasts().contains(QStringLiteral("股票搜索失败，请稍后重试")));
    // Frees the path again before cleanup() releases the environment.
    QFile::remove(dir);
}

void TstTopSearchBox::destroyedWhileTheFieldHasTheFocus_data()
{
    QTest::addColumn<bool>("wholeBox");
    QTest::newRow("the box") << true;
    QTest::newRow("the field alone") << false;
}

// The edit, deleted with the rest while it has the focus, still sends its focus-out through the
// field's filters and slots; a search waits for its debounce and the panel is up. Under the
// sanitizers a handler that runs on the half-destroyed box or field fails this suite.
void TstTopSearchBox::destroyedWhileTheFieldHasTheFocus()
{
    QFETCH(bool, wholeBox);
    if (wholeBox) {
        waitForResults(QStringLiteral("银行"));
        // A further edit while the panel is up starts the debounce anew, so the deletion meets a
        // pending search, an open panel and the focus together.
        m_box->edit()->insert(QStringLiteral("6"));
        QVERIFY(m_box->search().isDebouncing());
        QPointer<GlobalSearchPanel> panel(m_box->panel());
        QVERIFY(m_box->edit()->hasFocus());
        delete m_box;
        // The window no longer knows the box, and the member must not keep pointing at freed
        // memory.
        m_box = nullptr;
        QVERIFY(!panel);
    } else {
        // A bare field without a box around it, so its own handlers are tested apart from those of
        // the box.
        auto* field = new TopSearchField(m_window->centralWidget());
        field->show();
        field->edit()->setFocus();
        QVERIFY(field->edit()->hasFocus());
        field->edit()->insert(QStringLiteral("600"));
        delete field;
    }
    QVERIFY(m_chart->isVisible());
    // Nothing of them runs later either (the panel's hide after a blur, the width animation).
    QTest::qWait(TopSearchBox::kHideAfterBlurMs + 50);
}

void TstTopSearchBox::screenshots()
{
    waitForResults(QStringLiteral("银行"));
    // Two steps down from no highlight, -1 to 0 to 1, put the mark on the first stock below the
    // board.
    QTest::keyClick(m_box->edit(), Qt::Key_Down);
    QTest::keyClick(m_box->edit(), Qt::Key_Down);
    QTest::qWait(200);
    test::saveScreenshot(m_window.get(), QStringLiteral("top_search_panel_light"));
    // The theme changes while the panel is open, so the second picture shows whether an existing
    // panel takes on the new colours.
    test::setTestTheme(true);
    QTest::qWait(50);
    test::saveScreenshot(m_window.get(), QStringLiteral("top_search_panel_dark"));
    type(QStringLiteral("不存在"));
    QTRY_VERIFY(m_box->panel()->isNoMatchShown());
    QTest::qWait(50);
    test::saveScreenshot(m_window.get(), QStringLiteral("top_search_panel_no_match"));
    test::setTestTheme(false);
}

QTEST_MAIN(TstTopSearchBox)
#include "tst_top_search_box.moc"

// The stock K-line dialog with its walker, driven by keys over a real window, its K-lines and the
// constituents it is opened from served by the development server.
#include "account/auth_service.h"
#include "charts/ui/kline_chart_panel.h"
#include "market/overview/money_flow_timeline.h"
#include "market/overview/sector_catalog_service.h"
#include "market/ui/constituent_table.h"
#include "market/ui/theme_stocks_dialog.h"
#include "market/ui/theme_stocks_view.h"
#include "net/api_client.h"
#include "platform/facilities.h"
#include "platform/platform_brightness.h"
#include "chart_screen_fixture.h"
#include "recording_presenter.h"
#include "stocks/kline_loader.h"
#include "stocks/ui/stock_kline_dialog.h"
#include "stocks/ui/stock_lookup_dialog.h"
#include "store/local_database.h"
#include "store/session.h"
#include "store/user_data.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"
#include "text/language_controller.h"
#include "theme/ui/app_theme.h"
#include "tools/devserver/dev_server.h"
#include "widgets/ui/overlay_host.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <QtTest>

using namespace tavo;

namespace {

// Entry i gets the code 6000 followed by i + 10, so index 0 is 600010, index 7 is 600017 and index
// 19 is 600029. Codes and expected positions written out in the tests rest on this numbering.
QList<StockRef> twenty()
{
    QList<StockRef> list;
    for (int i = 0; i < 20; ++i)
        list.append(StockRef{QStringLiteral("6000%1").arg(i + 10, 2, 10, QLatin1Char('0')), QStringLiteral("股票%1").arg(i + 1)});
    return list;
}

using test::shownDialog;

} // namespace

// Opens the K-line dialog over a real window and checks what the walker shows and reports as keys
// and clicks move it through a list. Qt Test calls init() and cleanup() around each test function
// and around each row of the _data functions, so each case starts with a new fixture. Most tests
// go through open(), which returns once the dialog is ready for keys, and then key(), which types
// where the focus is. Toasts are read back from the recording presenter, and K-lines and boards
// come from the server.
class TstStockKlineDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void opensAtTheStartIndexAndWalks();
    void walkingStopsAtBothEnds_data();
    void walkingStopsAtBothEnds();
    void buttonsWalkAndDimAtTheEnds();
    void shortListsHaveNoStrip_data();
    void shortListsHaveNoStrip();
    void startPosition_data();
    void startPosition();
    void sizeFollowsTheWindow_data();
    void sizeFollowsTheWindow();
    void escapeCloses();
    void loadsTheKlinesFromTheServer();
    void constituentsRowOpensTheWalker();
    void boardNameInTraditionalCharacters();

private:
    StockKlineDialog* open(const QString& code, const QList<StockRef>& list, StockKlineDialogOptions options = {});
    void key(StockKlineDialog* dialog, Qt::Key k);

    test::ChartScreenFixture m_fixture;
    // A second reference to the fixture's presenter; cleanup() drops it before the fixture is torn
    // down.
    std::shared_ptr<test::RecordingPresenter> m_presenter;
    // Borrowed from the fixture, which keeps the window; each init() sets it anew.
    QMainWindow* m_window = nullptr;
};

void TstStockKlineDialog::init()
{
    // When this check fails, init() returns early and Qt Test skips the test function, so no test
    // runs with a null window.
    QVERIFY(m_fixture.setUp(QSize(1280, 800)));
    m_presenter = m_fixture.presenter;
    m_window = m_fixture.window.get();
}

void TstStockKlineDialog::cleanup()
{
    // The controller is shared by the whole process. Resetting the script here, not at the end of
    // the test that changes it, also covers a test that left early on a failed check.
    LanguageController::instance().setScriptPreference(ScriptPreference::System);
    m_presenter.reset();
    m_fixture.tearDown();
}

// Shows the dialog and waits until it can take keys. The name is looked up by code and stays empty
// when the list does not hold the code, as for 000001 in startPosition(). The QVERIFY macros
// return without a value and cannot be used in a function that returns a pointer, so a failed wait
// only warns and the caller's own checks decide.
StockKlineDialog* TstStockKlineDialog::open(const QString& code, const QList<StockRef>& list, StockKlineDialogOptions options)
{
    QString name;
    for (const StockRef& r : list)
        if (r.code == code)
            name = r.name;
    StockKlineDialog* dialog = showStockKlineDialog(m_window, code, name, list, std::move(options));
    if (!QTest::qWaitForWindowExposed(dialog))
        qWarning("dialog not exposed");
    // Only an active window can hold the keyboard focus, so this comes before the wait for it.
    dialog->activateWindow();
    // The page takes the focus after the first frame.
    if (!QTest::qWaitFor([dialog] { return dialog->lookup()->hasFocus(); }))
        qWarning("the page did not take the focus");
    return dialog;
}

void TstStockKlineDialog::key(StockKlineDialog* dialog, Qt::Key k)
{
    // Keys go to the widget that has the focus, as they would from a keyboard, so the test also
    // covers how the dialog gets keys that land on a widget inside it. The dialog itself is the
    // target only when nothing has the focus.
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : dialog, k);
}

void TstStockKlineDialog::opensAtTheStartIndexAndWalks()
{
    const QList<StockRef> list = twenty();
    QStringList changed;
    StockKlineDialogOptions options;
    options.startIndex = 2;
    options.onStockChanged = [&changed](const QString& code) { changed.append(code); };
    StockKlineDialog* dialog = open(list[2].code, list, options);
    // Positions are shown from 1: index 2 of 20 reads 3/20.
    QCOMPARE(dialog->positionLabel()->text(), QStringLiteral("3/20"));
    QCOMPARE(dialog->lookup()->queryField()->text(), list[2].code);
    QCOMPARE(dialog->barrier()->accessibleName(), QStringLiteral("StockKlineDialog_") + list[2].code);

    key(dialog, Qt::Key_Down);
    QCOMPARE(dialog->index(), 3);
    QCOMPARE(dialog->positionLabel()->text(), QStringLiteral("4/20"));
    // One entry after one step: opening the dialog did not call onStockChanged, only the walk did.
    QCOMPARE(changed, QStringList{list[3].code});
    QCOMPARE(dialog->code(), list[3].code);
    QCOMPARE(dialog->lookup()->queryField()->text(), list[3].code);
    // The requested code is set as soon as the walk asks for the stock, so there is no wait for
    // the server here.
    QCOMPARE(dialog->lookup()->loader().requestedCode().value_or(QString()), list[3].code);
    // Page keys walk too.
    key(dialog, Qt::Key_PageUp);
    QCOMPARE(dialog->positionLabel()->text(), QStringLiteral("3/20"));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(changed, (QStringList{list[3].code, list[2].code}));
    QVERIFY(m_presenter->toasts().isEmpty());
}

void TstStockKlineDialog::walkingStopsAtBothEnds_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("position");
    // The streamed values must have the types of the columns, hence the cast of the key to int.
    QTest::newRow("last, down") << 19 << int(Qt::Key_Down) << "已是最后一只股票" << "20/20";
    QTest::newRow("last, page down") << 19 << int(Qt::Key_PageDown) << "已是最后一只股票" << "20/20";
    QTest::newRow("first, up") << 0 << int(Qt::Key_Up) << "已是第一只股票" << "1/20";
    QTest::newRow("first, page up") << 0 << int(Qt::Key_PageUp) << "已是第一只股票" << "1/20";
}

// A step past either end must leave everything as it was: one toast, the same index, label and
// code, and no call of onStockChanged.
void TstStockKlineDialog::walkingStopsAtBothEnds()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(QString, toast);
    QFETCH(QString, position);
    const QList<StockRef> list = twenty();
    int changes = 0;
    StockKlineDialogOptions options;
    options.startIndex = start;
    options.onStockChanged = [&changes](const QString&) { ++changes; };
    StockKlineDialog* dialog = open(list[start].code, list, options);
    // The fetched value named key hides the member function, which is why it is called through
    // this.
    this->key(dialog, Qt::Key(key));
    QCOMPARE(m_presenter->toasts(), QStringList{toast});
    QCOMPARE(dialog->index(), start);
    QCOMPARE(dialog->positionLabel()->text(), position);
    QCOMPARE(dialog->lookup()->queryField()->text(), list[start].code);
    QCOMPARE(changes, 0);
}

void TstStockKlineDialog::buttonsWalkAndDimAtTheEnds()
{
    const QList<StockRef> list = twenty();
    StockKlineDialogOptions options;
    // One before the last, so both buttons start enabled and a single click reaches the end.
    options.startIndex = 18;
    StockKlineDialog* dialog = open(list[18].code, list, options);
    QVERIFY(dialog->previousButton()->isEnabled());
    QVERIFY(dialog->nextButton()->isEnabled());
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    QCOMPARE(dialog->positionLabel()->text(), QStringLiteral("20/20"));
    QVERIFY(!dialog->nextButton()->isEnabled());
    // A dimmed button does nothing.
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    QCOMPARE(dialog->index(), 19);
    // Unlike an arrow key at the end of the list, which brings a toast, a click on the dimmed
    // button is silent.
    QVERIFY(m_presenter->toasts().isEmpty());
    QTest::mouseClick(dialog->previousButton(), Qt::LeftButton);
    QCOMPARE(dialog->positionLabel()->text(), QStringLiteral("19/20"));
    test::saveScreenshot(dialog, QStringLiteral("stock_kline_dialog_walker"));
}

void TstStockKlineDialog::shortListsHaveNoStrip_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QStringList>("toasts");
    // One entry: the lookup view still walks, and says there is no next stock.
    QTest::newRow("one entry") << 1 << QStringList{QStringLiteral("已是最后一只股票")};
    QTest::newRow("empty") << 0 << QStringList{};
}

// The strip needs more than one stock. With one entry or none there is no walker and no child
// named stockWalker, yet the dialog opens and keeps its stock when a key is pressed.
void TstStockKlineDialog::shortListsHaveNoStrip()
{
    QFETCH(int, length);
    QFETCH(QStringList, toasts);
    const QList<StockRef> list = twenty().mid(0, length);
    StockKlineDialog* dialog = open(QStringLiteral("600010"), list);
    QVERIFY(!dialog->walker());
    QVERIFY(!dialog->lookup()->findChild<QWidget*>(QStringLiteral("stockWalker")));
    key(dialog, Qt::Key_Down);
    QCOMPARE(m_presenter->toasts(), toasts);
    QCOMPARE(dialog->code(), QStringLiteral("600010"));
    QVERIFY(dialog->isVisible());
}

void TstStockKlineDialog::startPosition_data()
{
    QTest::addColumn<QString>("code");
    // The column is a plain int, so -2 stands for an absent index. It differs from -1, which is
    // passed on as a real but invalid index.
    QTest::addColumn<int>("startIndex"); // -2: none
    QTest::addColumn<int>("expected");
    // A valid index wins over the code: 600010 is at position 0, but 5 is used.
    QTest::newRow("in range") << "600010" << 5 << 5;
    QTest::newRow("none: the code's position") << "600017" << -2 << 7;
    // 20 is the first index past a list of twenty, and 600017 is found at 17 - 10 = 7.
    QTest::newRow("past the end: the code's position") << "600017" << 20 << 7;
    QTest::newRow("negative: the code's position") << "600017" << -1 << 7;
    // With neither a usable index nor a known code, the position falls back to 0.
    QTest::newRow("missing code") << "000001" << -2 << 0;
}

void TstStockKlineDialog::startPosition()
{
    QFETCH(QString, code);
    QFETCH(int, startIndex);
    QFETCH(int, expected);
    const std::optional<int> start = startIndex == -2 ? std::nullopt : std::optional<int>(startIndex);
    QCOMPARE(StockKlineDialog::startPosition(twenty(), code, start), expected);
    // An empty list gives 0 whatever the code and index, even for the row whose index is 5.
    QCOMPARE(StockKlineDialog::startPosition({}, code, start), 0);
    StockKlineDialogOptions options;
    options.startIndex = start;
    StockKlineDialog* dialog = open(code, twenty(), options);
    // Index 5 reads 6/20, index 7 reads 8/20, and the missing code reads 1/20.
    QCOMPARE(dialog->positionLabel()->text(), QString::number(expected + 1) + QStringLiteral("/20"));
    // The given stock is shown, even when the list does not hold it.
    QCOMPARE(dialog->lookup()->queryField()->text(), code);
}

// The expected sizes agree with 90 % of the window's width and 88 % of its height, kept between
// 860x580 and 1440x920. For 1280x800 that is 1152x704. A width of 950 would give 855 and is raised
// to 860; 1700 would give 1530 and is cut to 1440. For a height of 660 the result is 580.8, and
// the fraction is dropped.
void TstStockKlineDialog::sizeFollowsTheWindow_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("panel");
    QTest::newRow("narrow and low") << QSize(950, 650) << QSize(860, 580);
    QTest::newRow("middle") << QSize(1280, 800) << QSize(1152, 704);
    QTest::newRow("wide and high") << QSize(1700, 1100) << QSize(1440, 920);
    QTest::newRow("at the width floor") << QSize(956, 660) << QSize(860, 580);
    QTest::newRow("just above") << QSize(1000, 700) << QSize(900, 616);
}

void TstStockKlineDialog::sizeFollowsTheWindow()
{
    QFETCH(QSize, window);
    QFETCH(QSize, panel);
    QCOMPARE(StockKlineDialog::panelSize(window), panel);
    m_window->resize(window);
    // A resize may take effect only after the event loop has run, and a dialog opened before that
    // would be measured against the old size.
    QTRY_COMPARE(m_window->size(), window);
    StockKlineDialog* dialog = open(QStringLiteral("600010"), twenty());
    const int room = StockKlineDialog::kShadowRoom;
    // The dialog is larger than its visible panel by the shadow's room on each side, so twice that
    // room is added to both width and height.
    QCOMPARE(dialog->size(), panel + QSize(2 * room, 2 * room));
}

void TstStockKlineDialog::escapeCloses()
{
    StockKlineDialog* dialog = open(QStringLiteral("600010"), twenty());
    // The spy must be connected before the key is sent, or the signal could be missed.
    QSignalSpy closed(dialog, &BarrierDialog::closed);
    key(dialog, Qt::Key_Escape);
    QTRY_COMPARE(closed.count(), 1);
}

void TstStockKlineDialog::loadsTheKlinesFromTheServer()
{
    const QList<StockRef> list{{QStringLiteral("600519"), QStringLiteral("贵州茅台")},
                               {QStringLiteral("000858"), QStringLiteral("五粮液")}};
    StockKlineDialog* dialog = open(QStringLiteral("600519"), list);
    StockLookupDialog* lookup = dialog->lookup();
    // Loading goes through the server, so the wait is longer than the default five seconds of the
    // QTRY macros.
    QTRY_VERIFY_WITH_TIMEOUT(lookup->loader().hasCandles(), 20000);
    QCOMPARE(lookup->loader().shownCode().value_or(QString()), QStringLiteral("600519"));
    QCOMPARE(lookup->chartPanel()->inputs().candles, lookup->loader().candles());
    // No dates were given in the options, and the chart then highlights today.
    QCOMPARE(lookup->chartPanel()->inputs().highlightDates,
             QStringList{QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
    QTRY_VERIFY(lookup->chartPanel()->viewport().has_value());
    // The picture is taken only once the opening transition has ended; earlier it would show a
    // half-finished state.
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    test::saveScreenshot(dialog, QStringLiteral("stock_kline_dialog_600519"));
    // The next stock replaces the chart.
    key(dialog, Qt::Key_Down);
    // Waits for the shown code rather than for hasCandles(), which was already true for the first
    // stock and would not prove that the new one arrived.
    QTRY_VERIFY_WITH_TIMEOUT(lookup->loader().shownCode().value_or(QString()) == QStringLiteral("000858"), 20000);
    QCOMPARE(dialog->positionLabel()->text(), QStringLiteral("2/2"));
}

void TstStockKlineDialog::constituentsRowOpensTheWalker()
{
    // A board of the server's catalogue, the liquor industry when it has one.
    SectorCatalogService catalogue;
    bool fetched = false;
    catalogue.getSectors(false, this, [&fetched](const QList<SectorEntry>&) { fetched = true; });
    QTRY_VERIFY_WITH_TIMEOUT(fetched, 20000);
    QVERIFY(!catalogue.sectors().isEmpty());
    // The first board is the fallback, so the test does not depend on one industry being in the
    // catalogue.
    SectorEntry entry = catalogue.sectors().first();
    for (const SectorEntry& e : catalogue.sectors())
        if (e.themeName == QStringLiteral("白酒"))
            entry = e;
    const ThemeFlowSeries series = makeThemeEntry(entry);
    ThemeStocksDialog* board = showThemeStocksDialog(m_window, series);
    QVERIFY(QTest::qWaitForWindowExposed(board));
    QTRY_VERIFY_WITH_TIMEOUT(board->view()->body() == ThemeStocksView::Body::Table, 20000);
    ConstituentTable* rows = board->view()->table();
    // The click below needs a second row, and the walker's strip needs a list of more than one
    // stock.
    QVERIFY(rows->rows().size() >= 3);
    QTRY_COMPARE(board->transitionProgress(), 1.0);
    test::saveScreenshot(board, QStringLiteral("theme_stocks_rows"));
    // The second row is clicked because index 0 is also the fallback position and would not show
    // that the row was passed on. The event goes to the viewport, where an item view receives its
    // mouse input.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->rowRect(1).center());
    StockKlineDialog* dialog = nullptr;
    // The assignment is part of the polled condition: it is repeated until the dialog is found,
    // and the pointer is then kept for the checks below.
    QTRY_VERIFY((dialog = shownDialog<StockKlineDialog>()) != nullptr);
    QCOMPARE(dialog->index(), 1);
    QCOMPARE(dialog->stocks().size(), rows->rows().size());
    QCOMPARE(dialog->code(), dialog->stocks()[1].code);
    // The walker's codes carry no exchange suffix, so 600519 and not a form with a dot and letters
    // after it.
    QVERIFY(!dialog->code().contains(QLatin1Char('.')));
    QCOMPARE(dialog->positionLabel()->text(), QStringLiteral("2/%1").arg(dialog->stocks().size()));
}

// A board's name is a name: its words and characters, not the interface wording (软件 -> 軟體).
void TstStockKlineDialog::boardNameInTraditionalCharacters()
{
    // Set before the dialog is made, since the title is compared without waiting for a later
    // change of script.
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    ThemeFlowSeries series;
    series.themeSymbol = QStringLiteral("BK0737");
    series.themeName = QStringLiteral("软件开发");
    series.level = QStringLiteral("parent");
    ThemeStocksDialog* board = showThemeStocksDialog(m_window, series);
    QVERIFY(QTest::qWaitForWindowExposed(board));
    auto* title = board->findChild<QLabel*>(QStringLiteral("themeStocksTitle"));
    QVERIFY(title);
    // Character by character 软件 becomes 軟件; a result with 軟體 would mean the interface wording had
    // been applied to the name.
    QCOMPARE(title->text(), QStringLiteral("軟件開發"));
    board->closeWithResult(QDialog::Rejected);
}

// Creates a QApplication, which widgets need. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstStockKlineDialog)
#include "tst_stock_kline_dialog.moc"

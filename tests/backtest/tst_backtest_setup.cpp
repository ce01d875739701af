// The two backtest views in a window against the development server: the period dialogs (quick
// ranges on a fixed clock, the check of "完成", dismissals), adding and removing stocks through
// the real search dialog, the editor's three panel states and summary texts, the position, risk
// and fee drop-down, and the capital field, each checked in the stored set-up and in the copies
// handed to the host; every control of both set-ups at every window width, with four stocks.
#include "backtest/backtest_date_range.h"
#include "backtest/backtest_view_state.h"
#include "backtest/position_risk_settings.h"
#include "backtest/ui/backtest_stock_chips.h"
#include "backtest/ui/date_range_calendar_dialog.h"
#include "backtest/ui/date_range_dialog.h"
#include "backtest/ui/editor_backtest_setup_panel.h"
#include "backtest/ui/editor_backtest_view.h"
#include "backtest/ui/position_risk_menu.h"
#include "backtest/ui/workbench_backtest_setup_bar.h"
#include "backtest/ui/workbench_backtest_view.h"
#include "base/json_reader.h"
#include "chart_screen_fixture.h"
#include "platform/clock.h"
#include "shell/ui/main_shell_pages.h"
#include "stock_list_fixture.h"
#include "stocks/stock_data_service.h"
#include "stocks/stock_pinyin_batch.h"
#include "stocks/ui/stock_search_dialog.h"
#include "store/session.h"
#include "store/strategy_list_width.h"
#include "strategy/ui/strategy_screen_hooks.h"
#include "ui_test_helpers.h"
#include "widgets/ui/adaptive_sheet_frame.h"
#include "widgets/ui/compact_text_field.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/split_pane_divider.h"
#include "widgets/ui/wheel_date_picker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// Default strategy id for strategy(), seedSetup() and the readers below, so that a seeded set-up,
// the view built on it and the read-back share one config key. Tests on a demo strategy must pass
// its own sid to all of them.
constexpr std::int64_t kSid = 4242;

// Times are local and default to midnight, which is the time the quick ranges and the calendar
// dialog produce.
QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Reads through the data service instead of the view's state, so a match proves that the change
// was written. A failed read and a missing value both give nullopt.
std::optional<Json> storedSetup(std::int64_t sid = kSid)
{
    const auto r = StockDataService::instance().getConfigValue(BacktestViewState::configKey(sid));
    if (!r.ok() || !r.value())
        return std::nullopt;
    return json::parse(r.value()->toUtf8());
}

// The raw text, for showing that a dismissed dialog left the stored value exactly as it was.
// Comparing parsed JSON would hide a rewrite that only changed the formatting. A failed read and
// an absent value both read as the marker.
QString storedText(std::int64_t sid = kSid)
{
    const auto r = StockDataService::instance().getConfigValue(BacktestViewState::configKey(sid));
    return r.ok() && r.value() ? *r.value() : QStringLiteral("<none>");
}

// Gives an empty list when nothing is stored as well as when the stored list is empty. A set-up
// that is stored is expected to hold the stockCodes key, because the lookup on a const object does
// not add a missing one.
QStringList storedCodes()
{
    QStringList out;
    if (const auto s = storedSetup())
        for (const Json& c : (*s)["stockCodes"])
            out << QString::fromStdString(c.get<std::string>());
    return out;
}

// A failed QVERIFY ends this helper and marks the test as failed, but by default it does not
// return from the calling test. Callers therefore still check the effect of the click themselves.
void click(QWidget* w)
{
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// A click on a day's cell of the calendar's month grid, as a person picks it.
void clickCalendarDay(QCalendarWidget* calendar, QDate day)
{
    // The page has to be turned first, since the grid holds the cells of one month and its
    // neighbours' edges.
    calendar->setCurrentPage(day.year(), day.month());
    // This is the object name Qt gives the calendar's inner table. QCalendarWidget offers no
    // public access to its cells.
    auto* view = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(view);
    QAbstractItemModel* model = view->model();
    bool inMonth = false;
    // Row 0 of the model holds the weekday names, so the days start at row 1.
    for (int r = 1; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString text = model->index(r, c).data().toString();
            // The grid opens with the last days of the month before, so day numbers count only
            // after the first "1". For 28 February 2025 the first cells include 28 January, which
            // would be clicked without this flag.
            inMonth = inMonth || text == QLatin1String("1");
            if (inMonth && text == QString::number(day.day())) {
                // An item view takes its mouse events on the viewport, and visualRect() is in the
                // viewport's coordinates. A click sent to the view itself would miss the cell.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(r, c)).center());
                return;
            }
        }
    QFAIL("no cell for the day");
}

QStringList labels(const QList<SetupPill*>& pills)
{
    QStringList out;
    for (SetupPill* p : pills)
        out << p->text();
    return out;
}

} // namespace

// Qt Test runs the private slots in order, with init() and cleanup() around each test and each
// data row, so no row builds on another. The usual course is to seed the store, build a view,
// clear the recorders, act through real clicks, and then compare three things: the view's state,
// the stored JSON and the copies handed to the host.
class TstBacktestSetup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void presets_data();
    void presets();
    void editorSheet();
    void workbenchCalendar();
    void dismissalStoresNothing_data();
    void dismissalStoresNothing();
    void initialRangeIsClamped();

    void addStock_data();
    void addStock();
    void removeKeepsNameAndDropsSelection();
    void editorPanelStates();
    void summaryTexts_data();
    void summaryTexts();

    void newViewSettings();
    void storedOffPresetValues();
    void choicesStoreAtOnce();

    void capitalKeystrokes_data();
    void capitalKeystrokes();
    void startUpFillsTheHooks();
    void setupFitsEveryWidth_data();
    void setupFitsEveryWidth();
    void screenshots();

private:
    StrategyRecord strategy(std::int64_t sid = kSid, const QString& name = QStringLiteral("均线回踩"));
    // Call this before makeView(): the view is expected to show the seeded values as soon as it is
    // built.
    void seedSetup(const Json& setup, std::int64_t sid = kSid);
    BacktestView* makeView(BacktestLayout layout, const StrategyRecord& s, std::optional<QString> initialCode = {});
    // Null when no search dialog is open, which is what the ten-stock rows of addStock() check.
    StockSearchDialog* searchDialog() const { return test::shownDialog<StockSearchDialog>(); }
    SetupPill* addButton(BacktestView* v) const;
    SetupPill* periodBox(BacktestView* v) const;
    CompactTextField* capitalField(BacktestView* v) const;
    PositionRiskChip* riskChip(BacktestView* v) const;
    StrategyRecord demoStrategy(const QString& name) const;
    bool runToEnd(BacktestView* v);

    test::ChartScreenFixture m_fx;
    // Null unless a test fixes the time. Such a test installs the clock before it builds the view,
    // because default and quick ranges are counted from the current moment.
    std::shared_ptr<ManualClock> m_clock;
    // One entry for each onStrategyChanged call, in order. Tests clear it just before the action
    // they measure, so its size is the number of hand-overs that action caused.
    QList<StrategyRecord> m_handedOver;
    // Counts the onEditStrategy calls, which come from the edit chips on the card and on the
    // summary bar.
    int m_edits = 0;
};

// The fixture comes first because it supplies the server that issues the token and the window that
// holds the views. The recorders are emptied here since one test object serves all the tests.
void TstBacktestSetup::init()
{
    QVERIFY(m_fx.setUp(QSize(1280, 820)));
    Session::setToken(m_fx.server->users().issueToken(m_fx.server->users().ensureDemo().id));
    m_clock.reset();
    m_handedOver.clear();
    m_edits = 0;
    // Tests depend on which codes have a row here. addStock() expects 贵州茅台 from this list even
    // though the search record carries another name, and it expects 未知股票 for 688999, which has no
    // row. In summaryTexts() 000002 has none either and appears as a bare code.
    QVERIFY(StockDataService::instance()
                .putStocks(computeStockPinyinBatch({test::stockRow(QStringLiteral("600519"), QStringLiteral("贵州茅台")),
                                                    test::stockRow(QStringLiteral("000001"), QStringLiteral("平安银行")),
                                                    test::stockRow(QStringLiteral("300750"), QStringLiteral("宁德时代"))}))
                .ok());
}

void TstBacktestSetup::cleanup()
{
    // The settings panel is a window of its own, and some tests end with it still open. It has to
    // go before the fixture takes down the view whose chip opened it.
    test::deleteTopLevel<PositionRiskPanel>();
    m_fx.tearDown();
    // Removes a fixed clock so that its date does not reach the next test.
    Clock::install(nullptr);
    // screenshots() ends in the dark theme, so the light one is put back for whatever runs next.
    test::setTestTheme(false);
}

// A record made on the spot and not taken from the server. It serves the tests that only edit the
// set-up; those that run a backtest take a demoStrategy() instead.
StrategyRecord TstBacktestSetup::strategy(std::int64_t sid, const QString& name)
{
    StrategyRecord s(sid, QString(), name);
    s.buyExpr = QStringLiteral("Close > MA5");
    return s;
}

// Looks the strategy up by name in the demo user's list on the server, so the record carries a
// real sid. Without a match qFatal stops the whole program, since the caller would have no record
// to go on with.
StrategyRecord TstBacktestSetup::demoStrategy(const QString& name) const
{
    const qint64 id = m_fx.server->users().ensureDemo().id;
    for (const Json& r : m_fx.server->strategies().list(id, true))
        if (QString::fromStdString(r.value("name", std::string())) == name)
            return StrategyRecord::fromMap(r);
    qFatal("no demo strategy");
}

// Tests name just the keys they care about, as storedOffPresetValues() does with four of them. The
// id must be the one of the strategy later given to makeView(), otherwise the view reads another
// key and shows its defaults.
void TstBacktestSetup::seedSetup(const Json& setup, std::int64_t sid)
{
    QVERIFY(StockDataService::instance().putConfigValue(BacktestViewState::configKey(sid), json::dump(setup)).ok());
}

// Builds the view as the host would and puts it in the fixture's window, which owns it from then
// on. A second call replaces the first view, so a pointer from an earlier call must not be used
// afterwards; editorPanelStates() is finished with its unnamed view before it makes the next one.
BacktestView* TstBacktestSetup::makeView(BacktestLayout layout, const StrategyRecord& s, std::optional<QString> initialCode)
{
    BacktestViewConfig c;
    c.strategy = s;
    // Copies are kept, so a later change in the view cannot alter what was recorded for an earlier
    // one.
    c.onStrategyChanged = [this](const StrategyRecord& r) { m_handedOver << r; };
    c.onEditStrategy = [this] { ++m_edits; };
    c.initialCode = std::move(initialCode);
    BacktestView* v = layout == BacktestLayout::Editor ? static_cast<BacktestView*>(new EditorBacktestView(c))
                                                       : static_cast<BacktestView*>(new WorkbenchBacktestView(c));
    m_fx.window->setCentralWidget(v);
    v->show();
    // Lets the layout and queued start-up work finish. Without it a click could be aimed at
    // positions that are still about to change.
    QCoreApplication::processEvents();
    return v;
}

// The two layouts have panels of different types, so this and the next three accessors pick the
// panel by layout. The static_cast is valid because makeView() builds just these two kinds of
// view; a third layout would need a branch in all four.
SetupPill* TstBacktestSetup::addButton(BacktestView* v) const
{
    if (auto* e = qobject_cast<EditorBacktestView*>(v))
        return e->panel()->addStockButton();
    return static_cast<WorkbenchBacktestView*>(v)->panel()->addStockButton();
}

SetupPill* TstBacktestSetup::periodBox(BacktestView* v) const
{
    if (auto* e = qobject_cast<EditorBacktestView*>(v))
        return e->panel()->periodBox();
    return static_cast<WorkbenchBacktestView*>(v)->panel()->periodBox();
}

CompactTextField* TstBacktestSetup::capitalField(BacktestView* v) const
{
    if (auto* e = qobject_cast<EditorBacktestView*>(v))
        return e->panel()->capitalField();
    return static_cast<WorkbenchBacktestView*>(v)->panel()->capitalField();
}

PositionRiskChip* TstBacktestSetup::riskChip(BacktestView* v) const
{
    if (auto* e = qobject_cast<EditorBacktestView*>(v))
        return e->panel()->positionRiskChip();
    return static_cast<WorkbenchBacktestView*>(v)->panel()->positionRiskChip();
}

// Starts the run directly, without the start button, and then waits for both the calculation and
// the loading of the bars. It relies on one of the flags being up when runBacktest() returns,
// because qWaitFor() tests the condition at once and would otherwise report the end too early. It
// returns false after 20 seconds.
bool TstBacktestSetup::runToEnd(BacktestView* v)
{
    v->runBacktest();
    return QTest::qWaitFor([&] { return !v->state().running() && !v->state().barsLoading(); }, 20000);
}

// --- Period ---------------------------------------------------------------------------------------

void TstBacktestSetup::presets_data()
{
    // A year counts as a flat 365 days. From 10 March 2024, 365 days back crosses 29 February and
    // lands on 11 March 2023, while from 10 March 2023 it lands on 10 March 2022. Five years from
    // 1 June 2025 are 1825 days, and with 29 February 2024 in between that gives 2 June 2020. The
    // time of day in "now" is dropped, so the start is midnight.
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("preset");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QString>("label");

    const QDateTime newYear = at(2025, 1, 1, 10, 30);
    QTest::newRow("1 January: this year is one day") << newYear << 0 << at(2025, 1, 1) << "今年以来";
    QTest::newRow("a year back over 29 February") << at(2024, 3, 10, 15) << 1 << at(2023, 3, 11) << "最近一年";
    QTest::newRow("a year back without one") << at(2023, 3, 10, 15) << 1 << at(2022, 3, 10) << "最近一年";
    QTest::newRow("two years") << at(2025, 6, 1, 9) << 2 << at(2023, 6, 2) << "最近二年";
    QTest::newRow("three years") << at(2025, 6, 1, 9) << 3 << at(2022, 6, 2) << "最近三年";
    QTest::newRow("five years") << at(2025, 6, 1, 9) << 4 << at(2020, 6, 2) << "最近五年";
}

void TstBacktestSetup::presets()
{
    QFETCH(QDateTime, now);
    QFETCH(int, preset);
    QFETCH(QDateTime, start);
    QFETCH(QString, label);

    m_clock = std::make_shared<ManualClock>(now.toMSecsSinceEpoch());
    Clock::install(m_clock);
    // Through the editor's sheet: a chip closes it at once, and the stored end is today 00:00.
    BacktestView* v = makeView(BacktestLayout::Editor, strategy());
    // Building the view may hand over a copy of its own. Clearing here makes the count at the end
    // stand for the chip alone.
    m_handedOver.clear();
    click(periodBox(v));
    auto* sheet = test::shownDialog<AdaptiveSheetDialog>();
    QVERIFY(sheet);
    auto* dialog = sheet->findChild<DateRangeDialog*>();
    QVERIFY(dialog);
    // The preset is an index into the row of chips, so the label is checked first. If the chips
    // were reordered, this would fail with a clear reason instead of a wrong date.
    QCOMPARE(dialog->presetChips().at(preset)->text(), label);
    click(dialog->presetChips().at(preset));
    QTRY_VERIFY(!test::shownDialog<AdaptiveSheetDialog>());
    QCOMPARE(v->state().startDate(), start);
    QCOMPARE(v->state().endDate(), at(now.date().year(), now.date().month(), now.date().day()));
    const auto stored = storedSetup();
    QVERIFY(stored);
    QCOMPARE(QString::fromStdString((*stored)["startDate"].get<std::string>()), BacktestViewState::formatSetupDateTime(start));
    // The first ten characters are the date, as in 2025-01-01, so mid(10) leaves the time and
    // shows that the end was stored as midnight and not as the clock's 10:30.
    QCOMPARE(QString::fromStdString((*stored)["endDate"].get<std::string>()).mid(10), QStringLiteral("T00:00:00.000"));
    QCOMPARE(m_handedOver.size(), 1);
}

void TstBacktestSetup::editorSheet()
{
    m_clock = std::make_shared<ManualClock>(at(2025, 6, 16, 14).toMSecsSinceEpoch());
    Clock::install(m_clock);
    // The 09:00 is there on purpose: the wheels change the date alone, and the checks at the end
    // expect this time still in place.
    seedSetup({{"startDate", "2024-03-01T09:00:00.000"}, {"endDate", "2024-09-30T09:00:00.000"}});
    BacktestView* v = makeView(BacktestLayout::Editor, strategy());
    click(periodBox(v));
    auto* dialog = test::shownDialog<AdaptiveSheetDialog>()->findChild<DateRangeDialog*>();
    QVERIFY(dialog->editingStart());
    QCOMPARE(dialog->startText(), QStringLiteral("2024年03月01日"));
    QCOMPARE(dialog->startField()->property("active").toBool(), true);
    QCOMPARE(dialog->wheel()->height(), DateRangeDialog::kWheelHeight);
    // Bounds: 1 January 2010 .. the moment of opening.
    QCOMPARE(dialog->wheel()->firstDate(), QDate(2010, 1, 1));
    QCOMPARE(dialog->wheel()->lastDate(), QDate(2025, 6, 16));
    // A date before the first one offered is pulled to the limit, so 2001 becomes 1 January 2010.
    // The change lives in the dialog and reaches the view only through "完成".
    dialog->wheel()->setDate(QDate(2001, 1, 1));
    QCOMPARE(dialog->start().date(), QDate(2010, 1, 1));

    // The end field gets a wheel of its own on the end date; turned before the start, "完成" warns.
    WheelDatePicker* startWheel = dialog->wheel();
    click(dialog->endField());
    QVERIFY(!dialog->editingStart());
    QVERIFY(dialog->wheel() != startWheel);
    QCOMPARE(dialog->wheel()->date(), QDate(2024, 9, 30));
    QCOMPARE(dialog->endField()->property("active").toBool(), true);
    dialog->wheel()->yearColumn()->step(-15); // 2009 is not offered: 2010, the month and day kept
    QCOMPARE(dialog->end().date(), QDate(2010, 9, 30));
    // Returning to the start field must show the clamped 1 January 2010, which proves that the
    // values survive the change of wheels.
    click(dialog->startField());
    QCOMPARE(dialog->wheel()->date(), QDate(2010, 1, 1));
    dialog->wheel()->monthColumn()->step(9); // the start moves past the end, to October
    QCOMPARE(dialog->start().date(), QDate(2010, 10, 1));
    // Both recorders are emptied so that the toast and the hand-overs below can come from "完成"
    // alone.
    m_fx.presenter->clear();
    m_handedOver.clear();
    click(dialog->doneButton());
    QCOMPARE(m_fx.presenter->toasts(), QStringList{"开始日期不能晚于结束日期"});
    QVERIFY(test::shownDialog<AdaptiveSheetDialog>());
    // The refused range, 1 October to 30 September 2010, must leave the view on its seeded start.
    QCOMPARE(v->state().startDate(), at(2024, 3, 1, 9));

    // Start and end on the same day and time: one day, accepted.
    click(dialog->endField());
    // Both ends now stand at 1 October 2010, 09:00. The check refuses a start later than the end,
    // and equal values pass.
    dialog->wheel()->setDate(QDate(2010, 10, 1));
    click(dialog->doneButton());
    QTRY_VERIFY(!test::shownDialog<AdaptiveSheetDialog>());
    QCOMPARE(v->state().startDate(), at(2010, 10, 1, 9));
    QCOMPARE(v->state().endDate(), at(2010, 10, 1, 9));
    // The refused attempt and the accepted one together give one hand-over, so a refusal hands
    // nothing to the host.
    QCOMPARE(m_handedOver.size(), 1);
    QCOMPARE(QString::fromStdString((*storedSetup())["endDate"].get<std::string>()), QStringLiteral("2010-10-01T09:00:00.000"));
}

// Nothing is seeded, so the view starts from its defaults and the first confirmed range creates
// the values read back from the store.
void TstBacktestSetup::workbenchCalendar()
{
    m_clock = std::make_shared<ManualClock>(at(2025, 6, 16, 14).toMSecsSinceEpoch());
    Clock::install(m_clock);
    BacktestView* v = makeView(BacktestLayout::Workbench, strategy());
    click(periodBox(v));
    auto* dialog = test::shownDialog<DateRangeCalendarDialog>();
    QVERIFY(dialog);
    QVERIFY(dialog->width() <= DateRangeCalendarDialog::kMaxWidth);
    QVERIFY(dialog->height() <= DateRangeCalendarDialog::kMaxHeight);
    QCOMPARE(dialog->findChild<QWidget*>(QStringLiteral("dateRangePresetColumn"))->width(),
             DateRangeCalendarDialog::kPresetColumnWidth);
    QCOMPARE(dialog->calendar()->minimumDate(), QDate(2010, 1, 1));
    QCOMPARE(dialog->calendar()->maximumDate(), QDate(2025, 6, 16));
    // Two days picked, the later second, then 确定; the first by a click on its cell.
    clickCalendarDay(dialog->calendar(), QDate(2025, 2, 3));
    QCOMPARE(dialog->rangeStart(), QDate(2025, 2, 3));
    // One picked day is not a range yet, so confirming must wait for the second.
    QVERIFY(!dialog->confirmButton()->isEnabled());
    dialog->pickDay(QDate(2025, 1, 6)); // earlier: starts again there
    dialog->pickDay(QDate(2025, 5, 30));
    click(dialog->confirmButton());
    QTRY_VERIFY(!test::shownDialog<DateRangeCalendarDialog>());
    // The calendar deals in whole days, so both ends come out at midnight. The editor's sheet, in
    // contrast, keeps the time that was stored.
    QCOMPARE(v->state().startDate(), at(2025, 1, 6));
    QCOMPARE(v->state().endDate(), at(2025, 5, 30));
    QCOMPARE(storedCodes(), QStringList{});
    QCOMPARE(QString::fromStdString((*storedSetup())["startDate"].get<std::string>()), QStringLiteral("2025-01-06T00:00:00.000"));

    // A quick range closes it at once.
    click(periodBox(v));
    dialog = test::shownDialog<DateRangeCalendarDialog>();
    QCOMPARE(dialog->presetButtons().size(), 5);
    // Index 3 is the three-year range: 1095 days back from 16 June 2025, across 29 February 2024,
    // is 17 June 2022.
    click(dialog->presetButtons().at(3));
    QTRY_VERIFY(!test::shownDialog<DateRangeCalendarDialog>());
    QCOMPARE(v->state().startDate(), at(2022, 6, 17));
    QCOMPARE(v->state().endDate(), at(2025, 6, 16));

    // A dialog that goes during its closing transition gave no answer: the range it was closing
    // with, destroyed with it, changes nothing. Under the sanitizers a handler that reads the
    // half-destroyed dialog fails this suite.
    click(periodBox(v));
    dialog = test::shownDialog<DateRangeCalendarDialog>();
    QVERIFY(dialog);
    // The opening transition has to be over before the confirming click, so that the dialog is
    // deleted during its closing and not while it is still opening.
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    dialog->pickDay(QDate(2024, 1, 2));
    dialog->pickDay(QDate(2024, 3, 4));
    click(dialog->confirmButton());
    QVERIFY(dialog->isClosing());
    delete dialog;
    // Gives late signals and queued calls from the deleted dialog time to arrive before the dates
    // are compared with those of the quick range.
    QTest::qWait(50);
    QCOMPARE(v->state().startDate(), at(2022, 6, 17));
    QCOMPARE(v->state().endDate(), at(2025, 6, 16));
}

void TstBacktestSetup::dismissalStoresNothing_data()
{
    // The layout travels as an int, which QFETCH handles without registering the enum as a
    // metatype.
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("how");
    QTest::newRow("editor sheet: outside") << int(BacktestLayout::Editor) << "barrier";
    QTest::newRow("editor sheet: escape, after a wheel turn") << int(BacktestLayout::Editor) << "escape";
    QTest::newRow("calendar: outside") << int(BacktestLayout::Workbench) << "barrier";
    QTest::newRow("calendar: cancel, after a pick") << int(BacktestLayout::Workbench) << "cancel";
}

void TstBacktestSetup::dismissalStoresNothing()
{
    QFETCH(int, layout);
    QFETCH(QString, how);
    seedSetup({{"capital", "123456"}, {"startDate", "2024-03-01T09:00:00.000"}, {"endDate", "2024-09-30T09:00:00.000"}});
    // Taken before the view exists, so the comparison at the end also shows that neither building
    // the view nor opening the dialog rewrites the stored text.
    const QString before = storedText();
    BacktestView* v = makeView(BacktestLayout(layout), strategy());
    m_handedOver.clear();
    click(periodBox(v));
    // Both dialogs derive from BarrierDialog, so the dismissal and the wait for it can be written
    // once for either layout.
    BarrierDialog* dialog = layout == int(BacktestLayout::Editor) ? static_cast<BarrierDialog*>(test::shownDialog<AdaptiveSheetDialog>())
                                                                  : test::shownDialog<DateRangeCalendarDialog>();
    QVERIFY(dialog);
    // Each dialog gets a changed range before it is dismissed, in the rows that click outside as
    // well. With the range untouched, a dismissal that saved it by mistake could go unnoticed. The
    // lookup finds nothing in the calendar dialog and the cast below fails for the sheet, so just
    // one of the two blocks runs.
    if (auto* sheet = dialog->findChild<DateRangeDialog*>())
        sheet->wheel()->setDate(QDate(2023, 1, 1));
    if (auto* calendar = qobject_cast<DateRangeCalendarDialog*>(dialog)) {
        calendar->pickDay(QDate(2023, 1, 2));
        calendar->pickDay(QDate(2023, 5, 2));
    }
    // The point lies in the barrier's top left corner, away from the dialog's box in the middle.
    if (how == "barrier")
        QTest::mouseClick(dialog->barrier(), Qt::LeftButton, {}, QPoint(5, 5));
    else if (how == "escape")
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        click(static_cast<DateRangeCalendarDialog*>(dialog)->cancelButton());
    QTRY_VERIFY(!test::shownDialog<BarrierDialog>());
    QCOMPARE(v->state().startDate(), at(2024, 3, 1, 9));
    QCOMPARE(v->state().endDate(), at(2024, 9, 30, 9));
    QCOMPARE(storedText(), before);
    QVERIFY(m_handedOver.isEmpty());
}

void TstBacktestSetup::initialRangeIsClamped()
{
    // A stored period outside 2010 .. now opens the pickers inside it; the state keeps its dates.
    m_clock = std::make_shared<ManualClock>(at(2025, 6, 16, 14).toMSecsSinceEpoch());
    Clock::install(m_clock);
    seedSetup({{"startDate", "2005-05-05T00:00:00.000"}, {"endDate", "2030-01-01T00:00:00.000"}});
    BacktestView* v = makeView(BacktestLayout::Workbench, strategy());
    // The limits are exact moments: the end becomes the clock's 14:00 and not the end of that day.
    // The pickers below show the date alone.
    const DateRange r = v->dialogInitialRange(Clock::instance().now());
    QCOMPARE(r.start, at(2010, 1, 1));
    QCOMPARE(r.end, at(2025, 6, 16, 14));
    click(periodBox(v));
    auto* dialog = test::shownDialog<DateRangeCalendarDialog>();
    QCOMPARE(dialog->rangeStart(), QDate(2010, 1, 1));
    QCOMPARE(dialog->rangeEnd(), std::optional<QDate>(QDate(2025, 6, 16)));
    dialog->dismiss();
    QTRY_VERIFY(!test::shownDialog<DateRangeCalendarDialog>());
    // The clamped range serves to open the dialog. Had it been written back on dismissal, the
    // start would now read 2010 and the stored period would be lost just by looking at it.
    QCOMPARE(v->state().startDate(), at(2005, 5, 5));
}

// --- Stocks ---------------------------------------------------------------------------------------

void TstBacktestSetup::addStock_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("choose");     // code chosen in the search dialog; empty: no dialog expected
    QTest::addColumn<QString>("meanwhile");  // "close": the view goes while the dialog is open; "fill": a tenth stock
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("name");       // name of the chosen code afterwards
    QTest::addColumn<QStringList>("toasts");

    // Ten is the limit, so this list is full. The first nine leave one place, which the "fill" row
    // takes with 600010 while the dialog is open; its expected result is therefore this same list.
    const QStringList ten{"600001", "600002", "600003", "600004", "600005", "600006", "600007", "600008", "600009", "600010"};
    const QStringList nine = ten.mid(0, 9);
    // The same text is expected when the button is pressed on a full list and when a choice
    // arrives after the list has filled up, so the limit is checked at both moments.
    const QString limit = QStringLiteral("为保证图表展示效果，最多支持回测 10 只股票");
    for (const int layout : {int(BacktestLayout::Editor), int(BacktestLayout::Workbench)}) {
        const char* tag = layout == int(BacktestLayout::Editor) ? "editor" : "workbench";
        QTest::addRow("%s: a known stock", tag) << layout << QStringList{"000001"} << "600519" << "" << QStringList{"000001", "600519"}
                                                << "贵州茅台" << QStringList{};
        QTest::addRow("%s: ten stocks, no dialog", tag) << layout << ten << "" << "" << ten << "" << QStringList{limit};
        QTest::addRow("%s: a duplicate", tag) << layout << QStringList{"600519"} << "600519" << "" << QStringList{"600519"}
                                              << "贵州茅台" << QStringList{"股票已在回测列表中"};
        QTest::addRow("%s: an unknown code", tag) << layout << QStringList{} << "688999" << "" << QStringList{"688999"}
                                                  << "未知股票" << QStringList{};
    }
    QTest::newRow("the view closed while the dialog is open") << int(BacktestLayout::Editor) << QStringList{"000001"} << "600519"
                                                              << "close" << QStringList{"000001"} << "" << QStringList{};
    QTest::newRow("the list filled while the dialog is open") << int(BacktestLayout::Workbench) << nine << "600519" << "fill"
                                                              << ten << "" << QStringList{limit};
}

// Runs one choice from the button press to the stored list. The limit is checked before the dialog
// opens, and the duplicate and the limit again once a stock is chosen, because the list may have
// changed in between.
void TstBacktestSetup::addStock()
{
    QFETCH(int, layout);
    QFETCH(QStringList, stored);
    QFETCH(QString, choose);
    QFETCH(QString, meanwhile);
    QFETCH(QStringList, codes);
    QFETCH(QString, name);
    QFETCH(QStringList, toasts);

    Json list = Json::array();
    for (const QString& c : stored)
        list.push_back(c.toStdString());
    seedSetup({{"stockCodes", list}});
    // A guarded pointer, because the "close" row deletes the view. It turns null by itself, and
    // the later test on it picks the right set of checks.
    QPointer<BacktestView> v = makeView(BacktestLayout(layout), strategy());
    QCOMPARE(v->state().stockCodes(), stored);
    m_fx.presenter->clear();
    m_handedOver.clear();
    click(addButton(v));
    if (choose.isEmpty()) {
        QVERIFY(!searchDialog());
    } else {
        StockSearchDialog* dialog = searchDialog();
        QVERIFY(dialog);
        if (meanwhile == "close") {
            // The dialog is used after this line, so it must outlive the view that opened it, and
            // its answer must then reach nobody.
            delete v.data();
        } else if (meanwhile == "fill") {
            // Goes straight to the state, past the button and the dialog, so the list is full by
            // the time the choice comes back. This way of adding is not expected to hand a copy to
            // the host.
            v->state().appendStock(QStringLiteral("600010"), QStringLiteral("十"));
        }
        StockCode record;
        record.code = choose;
        // Differs from the names in the local list on purpose. The checks expect the local name,
        // or 未知股票 for a code without one, so a view that took over this text would fail.
        record.name = QStringLiteral("搜索里的名字");
        dialog->choose(record);
        QTRY_VERIFY(!searchDialog());
    }
    QCOMPARE(m_fx.presenter->toasts(), toasts);
    // With the view gone, the store must still hold the seeded list and the host must have heard
    // nothing.
    if (!v) {
        QCOMPARE(storedCodes(), codes);
        QVERIFY(m_handedOver.isEmpty());
        return;
    }
    QCOMPARE(v->state().stockCodes(), codes);
    if (!name.isEmpty())
        QCOMPARE(v->state().stockNames().value(choose), name);
    // The "fill" row grows from nine to ten as well, but through the state and not through the
    // dialog. Without the second condition it would be expected to give a hand-over.
    const bool added = codes.size() > stored.size() && meanwhile.isEmpty();
    QCOMPARE(m_handedOver.size(), added ? 1 : 0);
    if (added) {
        QCOMPARE(storedCodes(), codes);
        // The new chip shows the name at the end of the row.
        auto* chips = v->findChild<BacktestStockChips*>();
        QCOMPARE(chips->chips().last()->text(), name);
    }
}

void TstBacktestSetup::removeKeepsNameAndDropsSelection()
{
    const StrategyRecord s = demoStrategy(QStringLiteral("均线金叉"));
    Json list = Json::array({"600519", "000001", "300750"});
    seedSetup({{"stockCodes", list}, {"startDate", "2023-01-03T09:00:00.000"}, {"endDate", "2024-12-31T09:00:00.000"}}, s.sid);
    BacktestView* v = makeView(BacktestLayout::Workbench, s);
    // The run comes first because the chart selection is checked against its three stocks; the
    // removal must then take the stock out of the selection too.
    QVERIFY(runToEnd(v));
    QCOMPARE(v->state().chartSelection().size(), 3);
    auto* chips = v->findChild<BacktestStockChips*>();
    QCOMPARE(labels(chips->chips()), (QStringList{"贵州茅台", "平安银行", "宁德时代"}));
    m_handedOver.clear();
    // Only the close button removes; the rest of the chip does nothing.
    click(chips->chips().at(1));
    QCOMPARE(v->state().stockCodes().size(), 3);
    click(chips->closeButtons().at(1));
    QCOMPARE(v->state().stockCodes(), (QStringList{"600519", "300750"}));
    // The name outlives the removal in the view's state, although the code has left the list, the
    // selection and the stored set-up.
    QCOMPARE(v->state().stockNames().value("000001"), QStringLiteral("平安银行"));
    QVERIFY(!v->state().chartSelection().contains("000001"));
    QCOMPARE(v->state().chartSelection().size(), 2);
    QCOMPARE(m_handedOver.size(), 1);
    const auto stored = storedSetup(s.sid);
    QVERIFY((*stored)["stockCodes"] == Json::array({"600519", "300750"}));
    QCOMPARE(labels(chips->chips()), (QStringList{"贵州茅台", "宁德时代"}));
}

// Follows the panel through its states: full card before a run, card above the spinner during it,
// summary bar after it. The steps build on one another, since the summary bar and "收起" appear only
// once there are results.
void TstBacktestSetup::editorPanelStates()
{
    const StrategyRecord s = demoStrategy(QStringLiteral("均线金叉"));
    seedSetup({{"stockCodes", Json::array({"600519"})}, {"startDate", "2023-01-03T09:00:00.000"},
               {"endDate", "2024-12-31T09:00:00.000"}},
              s.sid);
    // A strategy without a name.
    auto* unnamed = static_cast<EditorBacktestView*>(makeView(BacktestLayout::Editor, strategy(kSid, QString())));
    QCOMPARE(unnamed->panel()->strategyName()->text(), QStringLiteral("未命名策略"));
    // A new view: 365 days back to now, 200000.
    QCOMPARE(unnamed->state().startDate().daysTo(unnamed->state().endDate()), 365);
    QCOMPARE(unnamed->panel()->capitalField()->text(), QStringLiteral("200000"));

    auto* v = static_cast<EditorBacktestView*>(makeView(BacktestLayout::Editor, s));
    EditorBacktestSetupPanel* p = v->panel();
    // Without results: the full card, no "收起".
    QVERIFY(p->card()->isVisible());
    QVERIFY(!p->summaryBar()->isVisible());
    QVERIFY(!p->collapseButton()->isVisible());
    QCOMPARE(p->strategyName()->text(), QStringLiteral("均线金叉"));
    click(p->editChip());
    QCOMPARE(m_edits, 1);

    // During the run: the card above the spinner, no result area.
    click(p->startButton());
    // The flag must be up as soon as the click returns. The checks of the spinner and of the
    // hidden result area depend on the run not having finished yet.
    QVERIFY(v->state().running());
    QVERIFY(v->runningBox()->isVisible());
    QVERIFY(!v->resultArea()->isVisible());
    QVERIFY(p->card()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!v->state().running(), 20000);
    QVERIFY(!v->runningBox()->isVisible());
    QVERIFY(v->resultArea()->isVisible());

    // A successful run folds the card into the summary bar.
    QVERIFY(!v->state().results().isEmpty());
    QVERIFY(p->summaryBar()->isVisible());
    QVERIFY(!p->card()->isVisible());
    click(p->summaryEditChip());
    QCOMPARE(m_edits, 2);
    // The edit chip lies on the bar whose own area unfolds the card, so its click must not be
    // taken for one on the bar.
    QVERIFY(p->summaryBar()->isVisible()); // the chip does not unfold
    click(p->tuneButton());
    QVERIFY(p->card()->isVisible());
    QVERIFY(p->collapseButton()->isVisible());
    click(p->collapseButton());
    QVERIFY(p->summaryBar()->isVisible());
    // The bar offers a second way to unfold besides the tune button, and both must lead back to
    // the card.
    click(p->summaryArea());
    QVERIFY(p->card()->isVisible());
}

// The text names the first stock and, from two stocks on, the total with the first one included:
// two codes give 等2只. A code without a known name stands for itself, and an emptied list gives 未选股
// with the period unchanged.
void TstBacktestSetup::summaryTexts_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("removeAfterRun");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("one stock") << QStringList{"600519"} << 0 << "均线金叉" << "贵州茅台 · 2023-01-03~2024-12-31";
    QTest::newRow("two stocks") << QStringList{"600519", "000001"} << 0 << "均线金叉" << "贵州茅台 等2只 · 2023-01-03~2024-12-31";
    QTest::newRow("three, a code without a name first") << QStringList{"000002", "600519", "000001"} << 0 << "均线金叉"
                                                        << "000002 等3只 · 2023-01-03~2024-12-31";
    QTest::newRow("every stock removed after the run") << QStringList{"600519"} << 1 << "均线金叉"
                                                       << "未选股 · 2023-01-03~2024-12-31";
}

void TstBacktestSetup::summaryTexts()
{
    QFETCH(QStringList, codes);
    QFETCH(int, removeAfterRun);
    QFETCH(QString, name);
    QFETCH(QString, text);
    const StrategyRecord s = demoStrategy(QStringLiteral("均线金叉"));
    Json list = Json::array();
    for (const QString& c : codes)
        list.push_back(c.toStdString());
    seedSetup({{"stockCodes", list}, {"startDate", "2023-01-03T09:00:00.000"}, {"endDate", "2024-12-31T09:00:00.000"}}, s.sid);
    auto* v = static_cast<EditorBacktestView*>(makeView(BacktestLayout::Editor, s));
    QVERIFY(runToEnd(v));
    EditorBacktestSetupPanel* p = v->panel();
    if (removeAfterRun) {
        // The chips sit on the card, which the successful run has folded away, so it must be
        // unfolded before their close buttons can be clicked. The results remain after the last
        // stock has gone, so the card can be folded again.
        click(p->tuneButton());
        for (int i = 0; i < removeAfterRun; ++i)
            click(v->findChild<BacktestStockChips*>()->closeButtons().first());
        click(p->collapseButton());
    }
    QVERIFY(p->summaryBar()->isVisible());
    QCOMPARE(p->summaryText()->text(), text);
    QCOMPARE(p->summaryName()->text(), name);
}

// --- Position, risk and fees ----------------------------------------------------------------------

void TstBacktestSetup::newViewSettings()
{
    // Nothing is stored for this strategy, so the panel shows the defaults: all four percentages
    // at 100, a buy fee of 0.0003 and a sell fee of 0.0013.
    BacktestView* v = makeView(BacktestLayout::Editor, strategy());
    PositionRiskChip* chip = riskChip(v);
    QCOMPARE(chip->text(), QStringLiteral("仓位与风控设置"));
    QCOMPARE(chip->toolTip(), QStringLiteral("仓位与风控设置"));
    click(chip);
    PositionRiskPanel* panel = chip->panel();
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->width(), PositionRiskPanel::kWidth);
    // The panel is a window, so its position is in screen coordinates: left edges in line with the
    // chip, and the offset measured from the chip's top and not from its bottom.
    QCOMPARE(panel->pos(), chip->mapToGlobal(QPoint(0, PositionRiskPanel::kOffsetBelowTop)));
    for (const auto row : {PositionRiskPanel::BuyPercent, PositionRiskPanel::SellPercent, PositionRiskPanel::TpPercent,
                           PositionRiskPanel::SlPercent}) {
        QCOMPARE(panel->valueLabel(row)->text(), QStringLiteral("100%"));
        QCOMPARE(labels(panel->presets(row)), (QStringList{"10%", "20%", "30%", "50%", "80%", "100%"}));
        // highlighted() gives positions in the row of presets. The sixth, index 5, is "100%".
        QCOMPARE(panel->highlighted(row), QList<int>{5});
    }
    QCOMPARE(panel->valueLabel(PositionRiskPanel::BuyFee)->text(), QStringLiteral("0.03%"));
    QCOMPARE(labels(panel->presets(PositionRiskPanel::BuyFee)), (QStringList{"免佣", "万一", "万二", "万三"}));
    QCOMPARE(panel->highlighted(PositionRiskPanel::BuyFee), QList<int>{3});
    QCOMPARE(panel->valueLabel(PositionRiskPanel::SellFee)->text(), QStringLiteral("0.13%"));
    QCOMPARE(labels(panel->presets(PositionRiskPanel::SellFee)), (QStringList{"免佣", "万三", "千一", "千一三"}));
    QCOMPARE(panel->highlighted(PositionRiskPanel::SellFee), QList<int>{3});
}

void TstBacktestSetup::storedOffPresetValues()
{
    // Percentages are stored on a scale of 0 to 100 and fees as plain fractions, so 33.7 means
    // 33.7% and 0.0005 means 0.05%.
    seedSetup({{"buyPercent", 33.7}, {"slPercent", 99.99}, {"buyFee", 0.0005}, {"sellFee", 0.001}});
    BacktestView* v = makeView(BacktestLayout::Workbench, strategy());
    click(riskChip(v));
    PositionRiskPanel* panel = riskChip(v)->panel();
    // Percentages are cut and not rounded: 33.7 reads 33%, and 99.99 reads 99% so that it does not
    // pass for the full amount. Fees keep two decimals, which turns 0.001 into 0.10%.
    QCOMPARE(panel->valueLabel(PositionRiskPanel::BuyPercent)->text(), QStringLiteral("33%"));
    // A value that matches no preset lights none of them, not even the nearest one. The sell fee
    // of 0.001 does match 千一, at index 2.
    QVERIFY(panel->highlighted(PositionRiskPanel::BuyPercent).isEmpty());
    QCOMPARE(panel->valueLabel(PositionRiskPanel::SlPercent)->text(), QStringLiteral("99%"));
    QCOMPARE(panel->valueLabel(PositionRiskPanel::BuyFee)->text(), QStringLiteral("0.05%"));
    QVERIFY(panel->highlighted(PositionRiskPanel::BuyFee).isEmpty());
    QCOMPARE(panel->valueLabel(PositionRiskPanel::SellFee)->text(), QStringLiteral("0.10%"));
    QCOMPARE(panel->highlighted(PositionRiskPanel::SellFee), QList<int>{2});
    // Off the presets, a label is the percentage.
    QCOMPARE(feePresetLabel(0.0005), QStringLiteral("0.05%"));
    // A value below zero shows as plain zero, without a minus sign.
    QCOMPARE(ratioValueText(-0.5), QStringLiteral("0%"));
}

void TstBacktestSetup::choicesStoreAtOnce()
{
    BacktestView* v = makeView(BacktestLayout::Editor, strategy());
    click(riskChip(v));
    PositionRiskPanel* panel = riskChip(v)->panel();
    m_handedOver.clear();
    // The first fee preset is 免佣, stored as 0.0, while the value label words it as 免费(0%).
    click(panel->presets(PositionRiskPanel::BuyFee).at(0));
    QCOMPARE(panel->valueLabel(PositionRiskPanel::BuyFee)->text(), QStringLiteral("免费(0%)"));
    QVERIFY(panel->isVisible()); // a click inside keeps it open
    click(panel->presets(PositionRiskPanel::TpPercent).at(1));
    QCOMPARE(panel->valueLabel(PositionRiskPanel::TpPercent)->text(), QStringLiteral("20%"));
    QCOMPARE(panel->highlighted(PositionRiskPanel::TpPercent), QList<int>{1});
    Json stored = *storedSetup();
    QVERIFY(stored["buyFee"] == 0.0);
    QVERIFY(stored["tpPercent"] == 20.0);
    // Two choices give two hand-overs. Each is passed on by itself and does not wait for the panel
    // to close.
    QCOMPARE(m_handedOver.size(), 2);
    // The host's copy carries the settings in uiMeta, and the last copy must hold both choices,
    // not just the newest.
    QVERIFY((*m_handedOver.last().uiMeta)["buyFee"] == 0.0);
    QVERIFY((*m_handedOver.last().uiMeta)["tpPercent"] == 20.0);

    // "重置默认" stores at once.
    click(panel->presets(PositionRiskPanel::SellFee).at(1));
    click(panel->resetLink());
    stored = *storedSetup();
    for (const char* key : {"buyPercent", "sellPercent", "tpPercent", "slPercent"})
        QVERIFY2(stored[key] == 100.0, key);
    QVERIFY(stored["buyFee"] == 0.0003);
    QVERIFY(stored["sellFee"] == 0.0013);
    QCOMPARE(panel->highlighted(PositionRiskPanel::SellFee), QList<int>{3});
    // The sell fee was the third hand-over and the reset the fourth. The reset puts back six
    // values but hands over once, so the host never sees a half-reset set-up.
    QCOMPARE(m_handedOver.size(), 4);

    // A click outside closes it and keeps the choice.
    click(panel->presets(PositionRiskPanel::SellPercent).at(0));
    // While a popup is open the toolkit hands it every press; one outside its box closes it.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(-30, panel->height() + 30));
    // panel() turns null once the popup has gone. That may take a turn of the event loop, hence
    // the retry.
    QTRY_VERIFY(!riskChip(v)->panel());
    QCOMPARE(v->state().sellPercent(), 10.0);
    QVERIFY((*storedSetup())["sellPercent"] == 10.0);
}

// --- Capital --------------------------------------------------------------------------------------

void TstBacktestSetup::capitalKeystrokes_data()
{
    QTest::addColumn<int>("layout");
    QTest::newRow("editor") << int(BacktestLayout::Editor);
    QTest::newRow("workbench") << int(BacktestLayout::Workbench);
}

void TstBacktestSetup::capitalKeystrokes()
{
    QFETCH(int, layout);
    BacktestView* v = makeView(BacktestLayout(layout), strategy());
    CompactTextField* field = capitalField(v);
    QCOMPARE(field->text(), QStringLiteral("200000"));
    QCOMPARE(field->placeholderText(), layout == int(BacktestLayout::Editor) ? QStringLiteral("资金...") : QStringLiteral("初始资金..."));
    if (layout == int(BacktestLayout::Workbench))
        QCOMPARE(field->width(), 80);
    field->setFocus();
    field->selectAll();
    // Empties the field as a user would. This edit may hand over a copy too, so the recorder is
    // cleared after it and not before.
    QTest::keyClick(field, Qt::Key_Backspace);
    m_handedOver.clear();
    const QStringList typed{"3", "30", "300"};
    for (int i = 0; i < typed.size(); ++i) {
        QTest::keyClick(field, i == 0 ? Qt::Key_3 : Qt::Key_0);
        // The capital is stored as the text typed, key by key: 300 passes through "3" and "30" in
        // the store, and there are three hand-overs. A delay or a save on leaving the field would
        // fail at the first key.
        QCOMPARE(QString::fromStdString((*storedSetup())["capital"].get<std::string>()), typed.at(i));
        QCOMPARE(m_handedOver.size(), i + 1);
    }
    QCOMPARE(v->state().capital().value(), QStringLiteral("300"));
}

void TstBacktestSetup::startUpFillsTheHooks()
{
    // The shell fills the strategy screens' seam with the real views at start-up.
    MainShellPages::instance();
    const StrategyScreenHooks& hooks = StrategyScreenHooks::instance();
    BacktestViewConfig c;
    c.strategy = strategy();
    c.initialCode = QStringLiteral("600519");
    c.initialName = QStringLiteral("贵州茅台");
    // The hooks return bare pointers to views without a parent, so the test takes ownership of
    // them here.
    std::unique_ptr<QWidget> workbench(hooks.workbenchBacktestView(c));
    std::unique_ptr<QWidget> editor(hooks.editorBacktestView(c));
    auto* w = qobject_cast<WorkbenchBacktestView*>(workbench.get());
    auto* e = qobject_cast<EditorBacktestView*>(editor.get());
    QVERIFY(w && e);
    // Nothing is stored under this id, so the code passed by the host becomes the whole list.
    QCOMPARE(w->state().stockCodes(), QStringList{"600519"});
    // A newer copy from the host comes in without a new view.
    StrategyRecord renamed = c.strategy;
    renamed.name = QStringLiteral("均线回踩二");
    dynamic_cast<StrategyPaneView*>(e)->setHostStrategy(renamed);
    QCOMPARE(e->panel()->strategyName()->text(), QStringLiteral("均线回踩二"));
}

// --- Window widths --------------------------------------------------------------------------------

void TstBacktestSetup::setupFitsEveryWidth_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("width"); // the view's: in the workbench, right of the list column
    QTest::addColumn<double>("textScale");
    QTest::addColumn<int>("stocks");
    // The workbench view gets what the window has left after the list column and the divider. A
    // wider list therefore makes the view narrower, and the smallest window with the widest list
    // is the tightest case.
    const auto workbench = [](int window, int list) { return window - list - SplitPaneDivider::kBoxWidth; };
    const int list = int(kStrategyListDefaultWidth);
    const int widest = int(kStrategyListMaxWidth);
    const int bench = int(BacktestLayout::Workbench);
    for (const int window : {960, 1024, 1280, 1440, 1600})
        QTest::addRow("workbench in %d", window) << bench << workbench(window, list) << 1.0 << 4;
    QTest::addRow("workbench in 960, widest list") << bench << workbench(960, widest) << 1.0 << 4;
    QTest::addRow("workbench in 960, widest list, large text") << bench << workbench(960, widest) << 1.2 << 4;
    QTest::addRow("workbench in 1280, large text") << bench << workbench(1280, list) << 1.2 << 4;
    // More chips than room: they scroll behind the arrows.
    QTest::addRow("workbench in 960, eight stocks") << bench << workbench(960, list) << 1.0 << 8;
    QTest::addRow("workbench in 1600, eight stocks") << bench << workbench(1600, list) << 1.0 << 8;
    for (const int window : {960, 1440})
        QTest::addRow("editor in %d", window) << int(BacktestLayout::Editor) << window << 1.0 << 4;
    // The editor view takes the full window, so no list column is subtracted.
    QTest::addRow("editor in 960, large text") << int(BacktestLayout::Editor) << 960 << 1.2 << 4;
    QTest::addRow("editor in 960, eight stocks") << int(BacktestLayout::Editor) << 960 << 1.0 << 8;
}

void TstBacktestSetup::setupFitsEveryWidth()
{
    QFETCH(int, layout);
    QFETCH(int, width);
    QFETCH(double, textScale);
    QFETCH(int, stocks);
    // The text scale is set before the view is built, so that its controls are measured with the
    // enlarged fonts from the start.
    test::setTestTheme(false, ThemeScheme::Standard, textScale);
    const QStringList codes = QStringList{"600519", "000001", "300750", "000002", "601318", "000858", "600036", "600900"}.mid(0, stocks);
    Json seeded = Json::array();
    for (const QString& code : codes)
        seeded.push_back(code.toStdString());
    seedSetup({{"stockCodes", seeded}});
    BacktestView* v = makeView(BacktestLayout(layout), strategy(kSid, QStringLiteral("双均线趋势跟踪")));
    // The view is the window's central widget, so the window is given the width meant for the
    // view. If the contents demanded more room, the view would stay wider than asked and the wait
    // below would fail.
    m_fx.window->resize(width, 640);
    QTRY_COMPARE(v->width(), width);
    QCoreApplication::processEvents();
    QWidget* panel = layout == int(BacktestLayout::Editor) ? static_cast<QWidget*>(static_cast<EditorBacktestView*>(v)->panel())
                                                           : static_cast<WorkbenchBacktestView*>(v)->panel();
    // Every button and field whole and at the size it asks for ("仓位与风控设置", "添加股票",
    // "开始回测"); the chips that do not fit scroll behind arrows.
    const QStringList cut = test::cutControls(panel);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    if (layout == int(BacktestLayout::Workbench)) {
        // The name keeps a few characters at least.
        ElidedLabel* name = static_cast<WorkbenchBacktestView*>(v)->panel()->strategyName();
        // value(0) gives an empty text when no line is visible, so that case fails with a message
        // and not with an index out of range.
        QVERIFY2(name->visibleLines().value(0).size() >= 6, qPrintable(name->visibleLines().value(0)));
    }
    // The last stock's × is reached (through the arrows where they stand) and removes it.
    auto* chips = v->findChild<BacktestStockChips*>();
    QCOMPARE(chips->chips().size(), stocks);
    // Eight stocks must overflow at the widths tested. With four nothing is claimed either way, as
    // they may or may not fit in a narrow view.
    if (stocks > 4)
        QVERIFY(chips->overflows());
    SetupPill* close = chips->closeButtons().last();
    // Scrolls one press at a time until the last chip is whole. The bound of ten turns an arrow
    // that does nothing into a failed check below and not an endless loop.
    for (int step = 0; step < 10 && !chips->isShownWhole(chips->chips().last()); ++step) {
        QVERIFY(chips->rightArrow()->isVisible());
        click(chips->rightArrow());
    }
    QVERIFY(chips->isShownWhole(chips->chips().last()));
    // The scrolled row clips its chips, so a button may count as visible with part of it cut off.
    // Comparing the visible region with the full rectangle rules that out.
    QVERIFY(close->visibleRegion().boundingRect() == close->rect());
    // The name holds all four parameters, so no row overwrites another's picture. It is taken
    // before the removal, while the full number of stocks is on show.
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("backtest_setup_%1_%2_%3_%4").arg(layout).arg(width).arg(textScale).arg(stocks));
    click(close);
    QCOMPARE(v->state().stockCodes(), codes.mid(0, stocks - 1));
}

// Compares no pictures; it saves them for a person to look at, for both themes and both layouts.
// Each round builds a new view, so a dialog or a finished run of one round does not show in the
// next.
void TstBacktestSetup::screenshots()
{
    const StrategyRecord s = demoStrategy(QStringLiteral("均线金叉"));
    seedSetup({{"stockCodes", Json::array({"600519", "000001", "300750"})}, {"startDate", "2023-01-03T09:00:00.000"},
               {"endDate", "2024-12-31T09:00:00.000"}, {"buyFee", 0.0}},
              s.sid);
    for (const bool dark : {false, true}) {
        test::setTestTheme(dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const auto layout : {BacktestLayout::Editor, BacktestLayout::Workbench}) {
            const QString name = layout == BacktestLayout::Editor ? QStringLiteral("editor") : QStringLiteral("workbench");
            BacktestView* v = makeView(layout, s);
            m_fx.window->resize(layout == BacktestLayout::Editor ? QSize(760, 560) : QSize(1280, 560));
            QCoreApplication::processEvents();
            test::saveScreenshot(m_fx.window.get(), QStringLiteral("backtest_setup_%1_%2").arg(name, theme));
            click(riskChip(v));
            test::saveScreenshot(riskChip(v)->panel(), QStringLiteral("backtest_settings_%1_%2").arg(name, theme));
            // An open popup takes the mouse presses, so it has to close before the period box is
            // clicked.
            riskChip(v)->panel()->close();
            click(periodBox(v));
            QWidget* dialog = layout == BacktestLayout::Editor ? static_cast<QWidget*>(test::shownDialog<AdaptiveSheetDialog>())
                                                               : test::shownDialog<DateRangeCalendarDialog>();
            QVERIFY(dialog);
            // Gives the dialog's opening transition time to finish, so that the picture does not
            // catch it half shown.
            QTest::qWait(200);
            test::saveScreenshot(dialog, QStringLiteral("backtest_period_%1_%2").arg(name, theme));
            static_cast<BarrierDialog*>(dialog)->closeNow();
            // The summary bar belongs to the editor layout and appears after a successful run, so
            // its picture comes last in the round.
            if (layout == BacktestLayout::Editor) {
                QVERIFY(runToEnd(v));
                test::saveScreenshot(m_fx.window.get(), QStringLiteral("backtest_summary_%1").arg(theme));
            }
        }
    }
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstBacktestSetup)
#include "tst_backtest_setup.moc"

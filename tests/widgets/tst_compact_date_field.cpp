/*
 * Drives the compact date field and the calendar dialog it opens, from the text in the pill to the
 * date reported back to the owner. Each test runs between init() and cleanup(), which set up and
 * take down the environment, manual clock, preferences, theme and a host window. A typical test
 * builds a field, opens its picker, waits for the window to be exposed, acts on the calendar
 * inside and then waits for the dialog to be deleted. A pick travels from the calendar to the
 * field's onChanged callback, and the field keeps its old date until setDate() is called.
 */
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "widgets/ui/compact_date_field.h"
#include "widgets/ui/overlay_host.h"
#include "platform/facilities.h"
#include "platform/platform_brightness.h"
#include "text/language_controller.h"
#include "theme/theme_controller.h"
#include "theme/ui/app_theme.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPainter>
#include <QtTest>
#include <memory>

using namespace tavo;

namespace {

// Qt has no public accessor for the grid, so it is looked up by the object name QCalendarWidget
// gives it. A Qt release that renames it would make this return null.
QAbstractItemView* calendarView(QCalendarWidget* calendar)
{
    return calendar->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
}

// The cell of a day of the shown month: day 15 appears exactly once in the grid.
QPoint cellOfDay(QCalendarWidget* calendar, int day)
{
    // The grid also shows days of the neighbouring months, so a number such as 28 can occur twice.
    // The whole model is scanned and a result is given for a single match; none or several yield
    // (-1, -1), which callers can test for.
    QAbstractItemView* view = calendarView(calendar);
    QAbstractItemModel* model = view->model();
    int found = 0;
    QPoint at;
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex i = model->index(r, c);
            if (model->data(i).toString() == QString::number(day)) {
                ++found;
                // visualRect() is in viewport coordinates, so clicks at this point have to go to
                // the view's viewport and not to the view.
                at = view->visualRect(i).center();
            }
        }
    }
    return found == 1 ? at : QPoint(-1, -1);
}

// The cell of a day of the month before the shown one: the first row with that number (the
// same number comes again in the shown month further down).
QPoint cellOfLeadingDay(QCalendarWidget* calendar, int day)
{
    QAbstractItemView* view = calendarView(calendar);
    QAbstractItemModel* model = view->model();
    // Scanning row by row and stopping at the first match is what finds the earlier month's cell.
    // For a number that has no leading cell the result is the shown month's own day.
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex i = model->index(r, c);
            if (model->data(i).toString() == QString::number(day))
                return view->visualRect(i).center();
        }
    }
    return QPoint(-1, -1);
}

} // namespace

// The members are rebuilt for each test function and each data row, so no test sees the theme,
// store or widgets of another.
class TstCompactDateField : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void showsDateOrPlaceholder();
    void pickingByMouseAndKeyboard();
    void limits();
    void givenRangeLimitsThePicker();
    void dismissChangesNothing();
    void dropsDownUnderItsField_data();
    void dropsDownUnderItsField();
    void keysDoNotReachTheWindowUnderThePicker();
    void headerIsYearThenMonth();
    void tooltipAfterDelay();
    void screenshots();

private:
    // Declared first because the clock and the store's file path come from it; cleanup() releases
    // it last.
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<PreferencesStore> m_store;
    // Parent of most fields and pickers here; destroying it deletes those that are still alive.
    std::unique_ptr<QWidget> m_host;
    // Borrowed from m_env, not owned, and set again by each init().
    ManualClock* m_clock = nullptr;
};

// The order matters: the store takes its path from the environment and is loaded and attached
// before the theme and language are set. A fixed brightness and explicit modes keep the desktop's
// own settings out of the results.
void TstCompactDateField::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_clock = &m_env->useManualClock(); // 2025-12-15 12:00
    m_store = std::make_unique<PreferencesStore>(m_env->configDir() + QStringLiteral("/preferences.json"));
    m_store->load();
    Preferences::attach(m_store.get());
    Facilities::set<PlatformBrightness>(std::make_shared<FixedPlatformBrightness>(false));
    ThemeController::instance().setThemeMode(ThemeMode::Light);
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    AppTheme::instance().install();
    m_host = std::make_unique<QWidget>();
    m_host->setAutoFillBackground(true);
    m_host->resize(640, 480);
}

// Takes things down from the top: widgets go first, while the theme and preferences they use still
// exist. Preferences is detached before the store is destroyed, so that it is not left pointing at
// a dead one.
void TstCompactDateField::cleanup()
{
    m_host.reset();
    ThemeController::instance().setThemeMode(ThemeMode::System);
    Preferences::attach(nullptr);
    m_store.reset();
    Facilities::remove<PlatformBrightness>();
    m_env.reset();
}

void TstCompactDateField::showsDateOrPlaceholder()
{
    CompactDateField none;
    QCOMPARE(none.displayText(), QStringLiteral("选择日期"));
    CompactDateField dated({.date = QDate(2024, 3, 8)});
    QCOMPARE(dated.displayText(), QStringLiteral("2024-03-08"));
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    // The same field object changes its placeholder with the script; it does not have to be built
    // again.
    QCOMPARE(none.displayText(), QStringLiteral("選擇日期"));
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);

    // Heights: given (padding 0 top and bottom) or from the content.
    CompactDateFieldOptions fixed;
    fixed.height = 26;
    // A given height is taken exactly as it is, even where the content would ask for more.
    QCOMPARE(CompactDateField(fixed).sizeHint().height(), 26);
    QVERIFY(none.sizeHint().height() >= 18 + 8);
    // Without a date the calendar opens on the current month.
    none.openPicker();
    QVERIFY(none.picker());
    // Today comes from the manual clock, fixed at 2025-12-15, so the expected month and selected
    // day do not depend on when the test runs.
    QCOMPARE(none.picker()->calendar()->yearShown(), 2025);
    QCOMPARE(none.picker()->calendar()->monthShown(), 12);
    QCOMPARE(none.picker()->calendar()->selectedDate(), QDate(2025, 12, 15));
    none.picker()->dismiss();
}

void TstCompactDateField::pickingByMouseAndKeyboard()
{
    QList<QDateTime> changes;
    CompactDateFieldOptions options;
    options.date = QDate(2024, 5, 20);
    options.onChanged = [&](const QDateTime& d) { changes << d; };
    auto* field = new CompactDateField(options, m_host.get());
    field->move(20, 20);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    QTest::mouseClick(field, Qt::LeftButton);
    // The dialog deletes itself after closing. QPointer turns null at that moment, so waiting for
    // isNull() tests both the closing and the deletion.
    QPointer<DatePickerDialog> picker = field->picker();
    QVERIFY(picker);
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    QCalendarWidget* calendar = picker->calendar();
    QCOMPARE(calendar->selectedDate(), QDate(2024, 5, 20));
    QCOMPARE(calendar->monthShown(), 5);

    // One click on a day picks it and closes the dialog; no OK button.
    const QPoint cell = cellOfDay(calendar, 15);
    QVERIFY(cell.x() >= 0);
    QTest::mouseClick(calendarView(calendar)->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(changes.size(), 1);
    // The callback gets a QDateTime at local midnight of the picked day, not just a QDate.
    QCOMPARE(changes.first(), QDateTime(QDate(2024, 5, 15), QTime(0, 0)));
    QCOMPARE(changes.first().timeSpec(), Qt::LocalTime);
    QTRY_VERIFY(picker.isNull());
    // The owner sets the date; the field holds none of its own.
    QCOMPARE(field->date(), std::optional<QDate>(QDate(2024, 5, 20)));
    // The test plays the owner's part here. Without this call the next picker would open on 20 May
    // and the keyboard steps below would end on another day.
    field->setDate(changes.first().date());
    QCOMPARE(field->displayText(), QStringLiteral("2024-05-15"));

    // Keyboard: space opens, arrows move, Enter picks.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Space);
    // Each opening makes a new dialog, so the pointer is fetched again.
    picker = field->picker();
    QVERIFY(picker);
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    QWidget* view = calendarView(picker->calendar());
    view->setFocus();
    // Right moves one day, from 15 to 16 May, and Down moves one week, to 23 May. Return then
    // reports that day.
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(changes.size(), 2);
    // The arrows on their own reported nothing: the count rose from 1 to 2 with Return, and the
    // last entry is the 23rd.
    QCOMPARE(changes.last().date(), QDate(2024, 5, 23));
    QTRY_VERIFY(picker.isNull());
}

void TstCompactDateField::limits()
{
    QCOMPARE(DatePickerDialog::firstSelectableDate(), QDate(2021, 1, 1));
    QCOMPARE(DatePickerDialog::lastSelectableDate(), QDate(2100, 1, 1));
    // A date before the range shows in the pill, while the calendar starts at the first day.
    QList<QDateTime> changes;
    CompactDateFieldOptions options;
    options.date = QDate(2019, 6, 1);
    options.onChanged = [&](const QDateTime& d) { changes << d; };
    auto* field = new CompactDateField(options, m_host.get());
    m_host->show();
    // The pill shows the date as given. Clamping belongs to the picker, which turns 2019-06-01
    // into 2021-01-01 for its selection.
    QCOMPARE(field->displayText(), QStringLiteral("2019-06-01"));
    field->openPicker();
    QPointer<DatePickerDialog> picker = field->picker();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    QCalendarWidget* calendar = picker->calendar();
    QCOMPARE(calendar->minimumDate(), QDate(2021, 1, 1));
    QCOMPARE(calendar->maximumDate(), QDate(2100, 1, 1));
    QCOMPARE(calendar->selectedDate(), QDate(2021, 1, 1));
    QCOMPARE(calendar->monthShown(), 1);
    QWidget* view = calendarView(calendar);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Left); // 2020-12-31 is not selectable
    QCOMPARE(calendar->selectedDate(), QDate(2021, 1, 1));
    // Days of December 2020 show in the first row, but clicking them picks nothing.
    const QPoint previousMonthDay = cellOfLeadingDay(calendar, 28);
    QVERIFY(previousMonthDay.x() >= 0);
    // 1 January 2021 is in the first row too, so an equal y shows that the 28 found is December's.
    // January's own 28th lies several rows further down.
    QVERIFY(previousMonthDay.y() < cellOfLeadingDay(calendar, 1).y() + 1);
    QTest::mouseClick(calendarView(calendar)->viewport(), Qt::LeftButton, {}, previousMonthDay);
    // That nothing happens cannot be polled for, so the event loop gets a moment in which a wrong
    // pick or a closing dialog would show.
    QTest::qWait(50);
    QVERIFY(changes.isEmpty());
    QVERIFY(!picker.isNull());
    QCOMPARE(calendar->selectedDate(), QDate(2021, 1, 1));
    picker->dismiss();
    QTRY_VERIFY(picker.isNull());

    // After the range: clamped to the last day.
    field->setDate(QDate(2101, 3, 3));
    QCOMPARE(field->displayText(), QStringLiteral("2101-03-03"));
    // The field has a new date since the first picker, and a newly opened one reads it: 2101-03-03
    // is past the end and becomes 2100-01-01.
    field->openPicker();
    picker = field->picker();
    QCOMPARE(picker->calendar()->selectedDate(), QDate(2100, 1, 1));
    picker->dismiss();
}

// An owner's own range: the calendar opens inside it and a day past its end picks nothing.
void TstCompactDateField::givenRangeLimitsThePicker()
{
    m_host->show();
    // Built without a field, so the range is the one passed in and the result arrives through the
    // dialog's own datePicked signal. The start date of 2019 lies before the range and is moved up
    // to its first day.
    auto* picker = new DatePickerDialog(m_host.get(), QDate(2019, 5, 5), {QDate(2020, 1, 1), QDate(2024, 3, 14)});
    QPointer<DatePickerDialog> guard(picker);
    QList<QDate> picked;
    connect(picker, &DatePickerDialog::datePicked, this, [&](QDate d) { picked << d; });
    picker->present();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    QCalendarWidget* calendar = picker->calendar();
    QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
    QCOMPARE(calendar->maximumDate(), QDate(2024, 3, 14));
    QCOMPARE(calendar->selectedDate(), QDate(2020, 1, 1));
    // Turning the page does not move the selection. It brings the end of the range into view, with
    // 14 and 15 March next to each other.
    calendar->setCurrentPage(2024, 3);
    QTest::mouseClick(calendarView(calendar)->viewport(), Qt::LeftButton, {}, cellOfDay(calendar, 15));
    QTest::qWait(50);
    QVERIFY(picked.isEmpty());
    QTest::mouseClick(calendarView(calendar)->viewport(), Qt::LeftButton, {}, cellOfDay(calendar, 14));
    // The last day belongs to the range. The list holds this one date, so the click on the 15th
    // added nothing, then or later.
    QCOMPARE(picked, QList<QDate>{QDate(2024, 3, 14)});
    QTRY_VERIFY(guard.isNull());
}

void TstCompactDateField::dismissChangesNothing()
{
    int calls = 0;
    CompactDateFieldOptions options;
    options.date = QDate(2024, 1, 10);
    options.onChanged = [&](const QDateTime&) { ++calls; };
    auto* field = new CompactDateField(options, m_host.get());
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    // The field reports a pick in two ways, by callback and by signal; both have to stay silent.
    QSignalSpy picked(field, &CompactDateField::datePicked);
    field->openPicker();
    QPointer<DatePickerDialog> picker = field->picker();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    // Clicking outside the calendar (on the barrier) closes it without a pick.
    QVERIFY(picker->barrier());
    // The barrier lies around the calendar, and a point near its corner is well away from the
    // panel.
    QTest::mouseClick(picker->barrier(), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(picker.isNull());
    QCOMPARE(calls, 0);
    QCOMPARE(picked.count(), 0);
    QCOMPARE(field->date(), std::optional<QDate>(QDate(2024, 1, 10)));
    // Escape too.
    field->openPicker();
    picker = field->picker();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    // The same field is opened a second time, so this also shows that dismissing leaves it usable.
    QTest::keyClick(picker, Qt::Key_Escape);
    QTRY_VERIFY(picker.isNull());
    QCOMPARE(calls, 0);
}

void TstCompactDateField::keysDoNotReachTheWindowUnderThePicker()
{
    auto* edit = new QLineEdit(m_host.get());
    edit->move(10, 200);
    auto* field = new CompactDateField({.date = QDate(2024, 1, 10)}, m_host.get());
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    // Names the window that lies under overlays. It is cleared at the end of the test, before
    // cleanup() destroys that window.
    setOverlayHostWindow(m_host.get());
    edit->setFocus();
    field->openPicker();
    QPointer<DatePickerDialog> picker = field->picker();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    // Typing at the window under the open picker changes nothing there.
    QTest::keyClicks(edit, QStringLiteral("2024"));
    QCOMPARE(edit->text(), QString());
    // Escape aimed at it still closes the picker.
    QTest::keyClick(edit, Qt::Key_Escape);
    QTRY_VERIFY(picker.isNull());
    // Once the picker is gone, keys get through again; the block must not outlive the dialog.
    QTest::keyClicks(edit, QStringLiteral("ok"));
    QCOMPARE(edit->text(), QStringLiteral("ok"));
    setOverlayHostWindow(nullptr);
}

void TstCompactDateField::headerIsYearThenMonth()
{
    CompactDateField field({.date = QDate(2025, 12, 15)});
    field.openPicker();
    QPointer<DatePickerDialog> picker = field.picker();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    // Found by Qt's internal object name, like the grid. This one button carries year and month
    // together, which is why the separate year button has to be absent or hidden.
    auto* month = picker->calendar()->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(month);
    QCOMPARE(month->text(), QStringLiteral("2025年12月"));
    auto* year = picker->calendar()->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
    QVERIFY(!year || !year->isVisible());
    picker->calendar()->showNextMonth();
    // Stepping on from December has to raise the year in the button's text as well, and the month
    // is written without a leading zero.
    QCOMPARE(month->text(), QStringLiteral("2026年1月"));
    picker->dismiss();
    QTRY_VERIFY(picker.isNull());
}

void TstCompactDateField::tooltipAfterDelay()
{
    CompactDateFieldOptions options;
    options.tooltip = QStringLiteral("选择基准日期");
    auto* field = new CompactDateField(options, m_host.get());
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    // The pointer's entry is simulated: the event is built by hand and the under-mouse attribute
    // is set to match it, so the real cursor position plays no part.
    QEnterEvent enter(QPointF(5, 5), field->mapToGlobal(QPointF(5, 5)), field->mapToGlobal(QPointF(5, 5)));
    field->setAttribute(Qt::WA_UnderMouse, true);
    QApplication::sendEvent(field, &enter);
    // Time moves when the test advances it, so the limit can be tested exactly: no bubble at 249,
    // a bubble at 250.
    m_clock->advance(249);
    QVERIFY(!field->tooltipBubble());
    m_clock->advance(1);
    QVERIFY(field->tooltipBubble());
    QEvent leave(QEvent::Leave);
    field->setAttribute(Qt::WA_UnderMouse, false);
    QApplication::sendEvent(field, &leave);
    // Leaving removes the bubble at once, with no further step of the clock.
    QVERIFY(!field->tooltipBubble());
}

void TstCompactDateField::dropsDownUnderItsField_data()
{
    QTest::addColumn<QPoint>("fieldAt"); // in a 640×480 window
    QTest::addColumn<bool>("above");
    QTest::newRow("room below: under the field") << QPoint(120, 80) << false;
    // A field 32 px high at y 420 ends at 452, which leaves 28 px of the window's 480: too little
    // for a calendar below it.
    QTest::newRow("near the window's bottom: above the field") << QPoint(120, 420) << true;
    // From x 560 there are 80 px to the right edge, so a wider panel cannot keep its left edge
    // under the field's.
    QTest::newRow("near the right edge: kept inside the window") << QPoint(560, 80) << false;
}

// The picker drops down from its field like the app's menus: its panel's left edge under the
// field's, 6 px below (or above where the room runs out), inside the window, framed by a line,
// and nothing behind it dimmed.
void TstCompactDateField::dropsDownUnderItsField()
{
    QFETCH(QPoint, fieldAt);
    QFETCH(bool, above);
    auto* field = new CompactDateField({.date = QDate(2025, 12, 15), .height = 32}, m_host.get());
    field->move(fieldAt);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    setOverlayHostWindow(m_host.get());
    field->openPicker();
    QPointer<DatePickerDialog> picker = field->picker();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    // Positions and pixels are read after the opening transition has ended, so no intermediate
    // state is measured.
    QTRY_COMPARE(picker->transitionProgress(), 1.0);
    QCOMPARE(picker->anchor(), field);
    // Panel, field and host are in different coordinate systems; all three rects are converted to
    // global ones before they are compared.
    const QRect panel(picker->panel()->mapToGlobal(QPoint(0, 0)), picker->panel()->size());
    const QRect fieldRect(field->mapToGlobal(QPoint(0, 0)), field->size());
    const QRect window(m_host->mapToGlobal(QPoint(0, 0)), m_host->size());
    // QRect::bottom() is one less than the true edge, hence the + 1 before the gap of 6. For a
    // field at y 80 and 32 high it is 111, and the panel starts at 111 + 1 + 6 = 118.
    if (above)
        QCOMPARE(panel.bottom() + 1 + 6, fieldRect.top());
    else
        QCOMPARE(panel.top(), fieldRect.bottom() + 1 + 6);
    QVERIFY(window.contains(panel));
    // The panel's width depends on font and style, so the expected alignment is chosen from its
    // measured size: flush with the field if it fits, otherwise pushed left until it meets the
    // window's right edge.
    if (window.right() - fieldRect.left() > panel.width())
        QCOMPARE(panel.left(), fieldRect.left());
    else
        QCOMPARE(panel.right(), window.right());
    // No dimming: the barrier is clear.
    QVERIFY(picker->barrier());
    // The barrier is still there and only its colour is fully transparent, so clicks outside the
    // panel can still close it.
    QCOMPARE(picker->barrier()->color().alpha(), 0);
    // The frame: the panel's edge is the theme's border colour, inside is the gradient.
    const QImage image = picker->panel()->grab().toImage();
    // Row 0 is the border line and row 3 lies within the panel. Both are sampled at half the
    // width, away from the corners.
    const QColor edge = image.pixelColor(image.width() / 2, 0);
    const QColor inside = image.pixelColor(image.width() / 2, 3);
    QVERIFY2(edge != inside, qPrintable(edge.name() + QStringLiteral(" / ") + inside.name()));
    picker->dismiss();
    QTRY_VERIFY(picker.isNull());
    setOverlayHostWindow(nullptr);
}

void TstCompactDateField::screenshots()
{
    // Saves one picture for each theme. The theme is switched before the host is built, and host
    // and picker are made afresh in each round.
    for (bool dark : {false, true}) {
        ThemeController::instance().setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        QWidget host;
        host.setAutoFillBackground(true);
        host.resize(420, 520);
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(QStringLiteral("基准日期"));
        // Two variants side by side: one with a date at height 32, and a bordered one without a
        // date, which shows the placeholder at height 26.
        CompactDateFieldOptions a;
        a.date = QDate(2025, 12, 15);
        a.height = 32;
        CompactDateFieldOptions b;
        b.bordered = true;
        b.height = 26;
        auto* col = new QVBoxLayout(&host);
        row->addWidget(label);
        auto* field = new CompactDateField(a);
        row->addWidget(field);
        row->addWidget(new CompactDateField(b));
        row->addStretch();
        // Adding the row to the host's layout also makes the host the parent of the label and both
        // fields, so they are deleted with it.
        col->addLayout(row);
        col->addStretch();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        setOverlayHostWindow(&host);
        field->openPicker();
        QPointer<DatePickerDialog> picker = field->picker();
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        QTRY_COMPARE(picker->transitionProgress(), 1.0);
        QApplication::processEvents();
        // A window that is not active paints with the inactive palette, so the picker is
        // activated, and pending events handled, before it is grabbed.
        picker->activateWindow();
        QApplication::setActiveWindow(picker);
        QApplication::processEvents();
        // The picker is a window of its own and not part of the host's grab. It is drawn on top
        // afterwards, at its global position converted to host coordinates.
        QImage shot = host.grab().toImage();
        QPainter p(&shot);
        p.drawImage(host.mapFromGlobal(picker->pos()), picker->grab().toImage());
        // The painter has to be finished with the image before it is saved.
        p.end();
        QVERIFY(shot.save(test::screenshotPath(QStringLiteral("date_picker_%1").arg(dark ? "dark" : "light"))));
        picker->dismiss();
        QTRY_VERIFY(picker.isNull());
        // The host is local to the loop, so its registration is withdrawn before the round ends
        // and destroys it.
        setOverlayHostWindow(nullptr);
    }
}

QTEST_MAIN(TstCompactDateField)
#include "tst_compact_date_field.moc"

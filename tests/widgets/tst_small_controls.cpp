/*
 * Sends mouse, key and hover events to the small input widgets and checks their geometry, their
 * callbacks and the shared width of the stock list. Each test builds its own widgets on the stack
 * and reads the results back through their getters or through a list filled by a callback. The
 * width tests also go through UserData and the preferences store, which init rebuilds before each
 * test and cleanup takes down again. Tests with a _data partner run once per row of its table.
 * Animated or delayed results are polled with a time limit, because they need the event loop to
 * run.
 */
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "store/stock_list_width.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/hover_bubble.h"
#include "widgets/ui/period_selector.h"
#include "widgets/ui/search_field.h"
#include "widgets/ui/segmented_tabs.h"
#include "widgets/ui/split_pane_divider.h"
#include "store/user_data.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace tavo;

namespace {

// Plays a whole drag on w: a press at (4, 20), one move per step, then a release where the last
// move ended. The steps are relative and add up, so {40, 50} visits x = 44 and x = 94. The y stays
// at 20, so the widget must be taller than that for the press to land on it.
void dragBy(QWidget* w, const QList<int>& steps)
{
    QPoint at(4, 20);
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    for (int dx : steps) {
        at.rx() += dx;
        // The move is built by hand so that it states the left button as held. The button argument
        // is NoButton because a move itself presses nothing; the held buttons come in the argument
        // after it.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

// Builds three options whose values 0, 1 and 2 equal their positions, so a reported value can be
// read as an index. The callback keeps the bare pointer, so the list behind changes has to live
// longer than the tabs.
SegmentedTabs::Options tabOptions(const QVariant& selected, QList<QVariant>* changes)
{
    SegmentedTabs::Options o;
    o.options = {{0, QStringLiteral("均线")}, {1, QStringLiteral("标记")}, {2, QStringLiteral("标签")}};
    o.selected = selected;
    o.onChanged = [changes](const QVariant& v) { *changes << v; };
    o.segmentWidth = 72;
    o.height = 28;
    return o;
}

} // namespace

class TstSmallControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void widthHandlers_data();
    void widthHandlers();
    void dividerDragStoresWidth();
    void dividerHover();
    void segmentedTaps_data();
    void segmentedTaps();
    void segmentedGeometryAndSlide();
    void segmentedKeyboard();
    void periodExplanations_data();
    void periodExplanations();
    void periodSelectorTapsAndTooltip();
    void gradientButton();
    void gradientButtonGlow();
    void searchFieldHeight();

private:
    // Declared before m_store so that it is destroyed after it; the store's file lies in the
    // directory this environment provides.
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<PreferencesStore> m_store;
};

void TstSmallControls::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
}

// Qt Test calls this before each test function and before each data row. The width is a static
// that survives from test to test, so it is set back to 226 here; otherwise the start of a drag
// would depend on the test before it.
void TstSmallControls::init()
{
    m_store = std::make_unique<PreferencesStore>(m_env->configDir() + QStringLiteral("/preferences.json"));
    m_store->load();
    Preferences::attach(m_store.get());
    UserData::stockListWidth = 226;
    test::setTestTheme(false);
}

void TstSmallControls::cleanup()
{
    // Preferences was given a bare pointer, so it has to let go of the store before the store is
    // destroyed.
    Preferences::attach(nullptr);
    m_store.reset();
    // Without this the next load would read the width that a drag test has stored, and
    // widthHandlers would fail its check that nothing is stored.
    QFile::remove(m_env->configDir() + QStringLiteral("/preferences.json"));
}

// Both bounds belong to the range: 300 + 20 = 320 and 230 - 4 = 226 are taken. A step that would
// leave the range is dropped whole and not cut to the bound, so 300 + 20.5 leaves 300 and not 320,
// and the revision does not move.
void TstSmallControls::widthHandlers_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("delta");
    QTest::addColumn<double>("after");
    QTest::addColumn<bool>("bumped");
    QTest::newRow("inside") << 226.0 << 30.0 << 256.0 << true;
    QTest::newRow("onto the upper bound") << 300.0 << 20.0 << 320.0 << true;
    QTest::newRow("past the upper bound is dropped") << 300.0 << 20.5 << 300.0 << false;
    QTest::newRow("below the lower bound is dropped") << 230.0 << -5.0 << 230.0 << false;
    QTest::newRow("onto the lower bound") << 230.0 << -4.0 << 226.0 << true;
}

void TstSmallControls::widthHandlers()
{
    QFETCH(double, start);
    QFETCH(double, delta);
    QFETCH(double, after);
    QFETCH(bool, bumped);
    UserData::stockListWidth = start;
    // The revision is compared with its value before the step, not with a fixed number, because it
    // goes on counting across rows and tests.
    const int revision = UserData::displayRevision().value();
    adjustStockListWidth(delta);
    QCOMPARE(UserData::stockListWidth, after);
    QCOMPARE(UserData::displayRevision().value() != revision, bumped);
    // A drag step never stores anything; only its end does.
    QVERIFY(!m_store->getDouble(QStringLiteral("global_stock_list_width")));
}

// Follows a width from the mouse to the store: the divider reports the drag, bindStockListWidth
// passes it on to the width handlers, steps change UserData only, and the end of the drag writes
// the preference.
void TstSmallControls::dividerDragStoresWidth()
{
    QWidget page;
    auto* layout = new QHBoxLayout(&page);
    auto* divider = new SplitPaneDivider;
    layout->addWidget(divider);
    bindStockListWidth(divider);
    page.resize(200, 100);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(divider->width(), SplitPaneDivider::kBoxWidth);
    QCOMPARE(divider->cursor().shape(), Qt::SizeHorCursor);

    // A quick drag far past 320: steps that would leave the range are dropped.
    const int revision = UserData::displayRevision().value();
    // From 226 the first two steps give 266 and 316. Adding 120 would give 436 and adding 300
    // would give 616, both over 320, so the width stays at 316.
    dragBy(divider, {40, 50, 120, 300});
    QCOMPARE(UserData::stockListWidth, 316.0);
    QCOMPARE(m_store->getDouble(QStringLiteral("global_stock_list_width")), std::optional<double>(316.0));
    QCOMPARE(UserData::displayRevision().value(), revision + 3); // two steps and the end

    // A double click stores 226.
    QTest::mouseDClick(divider, Qt::LeftButton, {}, QPoint(4, 20));
    QCOMPARE(UserData::stockListWidth, 226.0);
    QCOMPARE(m_store->getDouble(QStringLiteral("global_stock_list_width")), std::optional<double>(226.0));

    // A commit clamps a width that came from elsewhere out of range.
    UserData::stockListWidth = 400;
    // A commit cuts to the range where a step would be dropped: 400 becomes 320.
    commitStockListWidth();
    QCOMPARE(UserData::stockListWidth, 320.0);

    // A click without a drag is no drag end.
    QSignalSpy ended(divider, &SplitPaneDivider::dragEnded);
    // The spy was made after the earlier drag and double click, so it counts signals from this
    // click alone.
    QTest::mouseClick(divider, Qt::LeftButton, {}, QPoint(4, 20));
    QCOMPARE(ended.size(), 0);
}

// Enter and leave are sent as events, so the result does not hang on where the real pointer is.
// The bar goes from 2 to 4 and back, and is polled because the new width need not be there at
// once.
void TstSmallControls::dividerHover()
{
    SplitPaneDivider divider;
    divider.resize(SplitPaneDivider::kBoxWidth, 100);
    divider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&divider));
    QCOMPARE(divider.barWidth(), 2.0);
    QEnterEvent enter(QPointF(1, 50), QPointF(1, 50), divider.mapToGlobal(QPointF(1, 50)));
    QApplication::sendEvent(&divider, &enter);
    QVERIFY(divider.isHovered());
    QTRY_COMPARE_WITH_TIMEOUT(divider.barWidth(), 4.0, 1000);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&divider, &leave);
    QTRY_COMPARE_WITH_TIMEOUT(divider.barWidth(), 2.0, 1000);
}

// "tap" and "shown" are positions, while "selected" and "changes" hold option values. In the last
// row 9 matches no option, so position 0 is shown, yet a tap there still reports 0 because the
// owner's value differs from it.
void TstSmallControls::segmentedTaps_data()
{
    QTest::addColumn<QVariant>("selected");
    QTest::addColumn<int>("tap");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QList<QVariant>>("changes");
    QTest::newRow("another segment") << QVariant(1) << 2 << 1 << QList<QVariant>{2};
    QTest::newRow("the selected segment does nothing") << QVariant(1) << 1 << 1 << QList<QVariant>{};
    // Not among the options: the first segment shows as selected, and tapping it reports it.
    QTest::newRow("unknown value, first segment") << QVariant(9) << 0 << 0 << QList<QVariant>{0};
}

void TstSmallControls::segmentedTaps()
{
    QFETCH(QVariant, selected);
    QFETCH(int, tap);
    QFETCH(int, shown);
    QFETCH(QList<QVariant>, changes);
    // Declared before the tabs, whose callback writes into it, so it is destroyed after them.
    QList<QVariant> seen;
    SegmentedTabs tabs(tabOptions(selected, &seen));
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    QCOMPARE(tabs.selectedIndex(), shown);
    // The segment's rectangle is in the widget's own coordinates, so its centre can serve directly
    // as the click position.
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.segmentRect(tap).center().toPoint());
    QCOMPARE(seen, changes);
    // Stateless toward its owner: the shown value changes only when the owner passes it.
    QCOMPARE(tabs.selectedIndex(), shown);
}

// Covers both ways of sizing: a fixed segment width that sets the width of the widget, and a
// shared one that divides whatever width the widget gets. The inset is 3.3 on each side, which is
// where the 6.6 comes from.
void TstSmallControls::segmentedGeometryAndSlide()
{
    QList<QVariant> seen;
    SegmentedTabs fixed(tabOptions(0, &seen));
    QCOMPARE(fixed.width(), 223); // 3 × 72 + 6.6, rounded up
    // Segment 1 starts one segment after the inset, at 75.3, and is 28 - 6.6 = 21.4 high.
    QCOMPARE(fixed.segmentRect(1), QRectF(3.3 + 72, 3.3, 72, 28 - 6.6));

    SegmentedTabs::Options shared = tabOptions(0, &seen);
    // Without a segment width the segments share the room: at 306 wide each gets 299.4 / 3 = 99.8.
    shared.segmentWidth.reset();
    SegmentedTabs flexible(shared);
    flexible.resize(306, 28);
    QCOMPARE(flexible.segmentWidth(), (306 - 6.6) / 3);
    flexible.resize(4, 28);
    // Here the inset is wider than the widget: 4 - 6.6 is negative, so the width is held at 0 to
    // keep the rectangles valid.
    QCOMPARE(flexible.segmentWidth(), 0.0); // never below 0

    fixed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixed));
    QCOMPARE(fixed.thumbRect().left(), 3.3);
    fixed.setSelected(2);
    // Read straight after the call, before the event loop can run the slide to its end. The target
    // for segment 2 is 3.3 + 2 × 72 = 147.3.
    QVERIFY(fixed.thumbRect().left() < 3.3 + 144); // slides over 200 ms
    QTRY_COMPARE_WITH_TIMEOUT(fixed.thumbRect().left(), 3.3 + 144, 1000);
}

void TstSmallControls::segmentedKeyboard()
{
    QList<QVariant> seen;
    SegmentedTabs tabs(tabOptions(1, &seen));
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    // Focus that a click or an opening page gives shows no ring; the keys bring it.
    tabs.setFocus(Qt::MouseFocusReason);
    QVERIFY(tabs.hasFocus() && !tabs.showsFocusRing());
    QTest::keyClick(&tabs, Qt::Key_Right);
    QVERIFY(tabs.showsFocusRing());
    QTest::keyClick(&tabs, Qt::Key_Left);
    // Right and then Left report 2 and 0, not 2 and 1. The owner has not passed the new value
    // back, so both keys count from the selected 1.
    QCOMPARE(seen, (QList<QVariant>{2, 0}));
    tabs.setSelected(2);
    QTest::keyClick(&tabs, Qt::Key_Right); // at the end
    // With the last segment selected, Right has nowhere to go: it does not wrap to the first one
    // and reports nothing.
    QCOMPARE(seen.size(), 2);
    // The focus is dropped first because setFocus on a widget that already has it sends no new
    // focus event, and the Tab reason would be lost.
    tabs.clearFocus();
    tabs.setFocus(Qt::TabFocusReason);
    QVERIFY(tabs.showsFocusRing());
}

// The label picks the kind of text before the code does. Code 101 gives the screening text with
// the label 日线 and the chart text with 日K. A K label is enough even with the unknown code "d",
// while the bare label 月 falls back to the screening text for code 103. Minute periods give an
// empty string.
void TstSmallControls::periodExplanations_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    const QString dayScreen = QStringLiteral("日线选股：以日K线为周期计算策略指标，反映单日量价与短期形态变化。");
    const QString dayChart = QStringLiteral("日K线：以单日交易数据绘制走势，反映短期量价波动。");
    QTest::newRow("minutes have none") << QStringLiteral("5") << QStringLiteral("5分钟") << QString();
    QTest::newRow("线 label: screening") << QStringLiteral("101") << QStringLiteral("日线") << dayScreen;
    QTest::newRow("K label: chart") << QStringLiteral("101") << QStringLiteral("日K") << dayChart;
    QTest::newRow("K label, unknown code: by label") << QStringLiteral("d") << QStringLiteral("日K") << dayChart;
    QTest::newRow("other label: screening by code") << QStringLiteral("103") << QStringLiteral("月")
        << QStringLiteral("月线选股：以月K线聚合计算策略指标，消除短期价格噪音，反映长期周期趋势。");
    QTest::newRow("week chart") << QStringLiteral("102") << QStringLiteral("周K")
        << QStringLiteral("周K线：以每周交易数据聚合绘制走势，平滑单日杂波，观察中期走势。");
}

void TstSmallControls::periodExplanations()
{
    QFETCH(QString, code);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QCOMPARE(PeriodSelector::explanationFor(code, label), text);
}

void TstSmallControls::periodSelectorTapsAndTooltip()
{
    QStringList taps;
    PeriodSelector::Options o;
    o.selected = QStringLiteral("101");
    o.onChanged = [&](const QString& code) { taps << code; };
    o.options = {{QStringLiteral("101"), QStringLiteral("日K")}, {QStringLiteral("102"), QStringLiteral("周K")},
                 {QStringLiteral("5"), QStringLiteral("5分钟")}};
    PeriodSelector selector(o);
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    QCOMPARE(selector.chipCount(), 3);
    // Every tap reports, also one on the selected chip.
    QTest::mouseClick(selector.chip(0), Qt::LeftButton);
    QTest::mouseClick(selector.chip(1), Qt::LeftButton);
    // The callback gets the codes of the chips, not their labels.
    QCOMPARE(taps, (QStringList{QStringLiteral("101"), QStringLiteral("102")}));

    QCOMPARE(selector.chipTooltip(2), QString());
    QCOMPARE(selector.chipTooltip(1), QStringLiteral("周K线：以每周交易数据聚合绘制走势，平滑单日杂波，观察中期走势。"));
    // The explanation shows after 250 ms of hover, and goes when the pointer leaves.
    QTest::mouseMove(selector.chip(2));
    // Starts from a chip without an explanation, so that no bubble is up and the next move is a
    // fresh entry onto chip 1.
    QTRY_VERIFY(!selector.visibleTooltip());
    QTest::mouseMove(selector.chip(1));
    QTest::qWait(100);
    // 100 ms is well inside the 250 ms delay, so a bubble here would mean that the delay is
    // skipped.
    QVERIFY(!selector.visibleTooltip());
    QTRY_VERIFY_WITH_TIMEOUT(selector.visibleTooltip(), 1000);
    auto* bubble = qobject_cast<HoverBubble*>(selector.visibleTooltip());
    QVERIFY(bubble);
    QCOMPARE(bubble->text(), selector.chipTooltip(1));
    // Onto a chip without an explanation: no bubble.
    QTest::mouseMove(selector.chip(2));
    QTRY_VERIFY(!selector.visibleTooltip());
    // The wait is longer than the 250 ms delay, so a bubble that was merely late would be caught.
    QTest::qWait(400);
    QVERIFY(!selector.visibleTooltip());
}

// Compares a filled button, an outlined one and one without an action. A filled button keeps room
// for its shadow around the box, so its size is read from boxRect; the outlined one has no such
// room and its widget height is the box height.
void TstSmallControls::gradientButton()
{
    int pressed = 0;
    // No height is given, so the button finds its own, which must be at least 36.
    GradientButton filled({[&] { ++pressed; }, QIcon(), QStringLiteral("开始回测"), false, std::nullopt, 14});
    GradientButton outlined({[&] { ++pressed; }, QIcon(), QStringLiteral("重测"), true, 32.0, 13});
    GradientButton idle({{}, QIcon(), QStringLiteral("不可用"), false, 30.0, 14});
    filled.show();
    outlined.show();
    idle.show();
    QVERIFY(QTest::qWaitForWindowExposed(&idle));
    QVERIFY(filled.boxRect().height() >= 36);
    QCOMPARE(outlined.height(), 32);
    QCOMPARE(idle.boxRect().height(), 30.0);
    QCOMPARE(filled.foregroundColor(), QColor(Qt::white));
    QCOMPARE(outlined.foregroundColor(), themeAccentColor(false, ThemeScheme::Standard));
    QVERIFY(filled.glowRoom() > 0); // room for the scheme's edge shadow
    QCOMPARE(outlined.glowRoom(), 0);

    QTest::mouseClick(&filled, Qt::LeftButton);
    QTest::mouseClick(&outlined, Qt::LeftButton);
    QCOMPARE(pressed, 2);
    // Without an action the button is disabled and does nothing.
    QVERIFY(!idle.isEnabled());
    QTest::mouseClick(&idle, Qt::LeftButton);
    QCOMPARE(pressed, 2);
    // An action set later enables the button. It adds 10 where the others add 1, so 2 + 10 = 12
    // shows that the new action ran, and ran once.
    idle.setOnPressed([&] { pressed += 10; });
    QVERIFY(idle.isEnabled());
    QTest::mouseClick(&idle, Qt::LeftButton);
    QCOMPARE(pressed, 12);
}

void TstSmallControls::gradientButtonGlow()
{
    // Cyberpunk dark: the glow is drawn in the button's own room (no parent can cut it), and
    // only while the button can be pressed.
    test::setTestTheme(true, ThemeScheme::Cyberpunk);
    GradientButton on({[] {}, QIcon(), QStringLiteral("开始回测"), false, 36.0, 14});
    // Same text, height and scheme as the other button, but no action, so the glow is what should
    // differ between the two pictures.
    GradientButton off({{}, QIcon(), QStringLiteral("开始回测"), false, 36.0, 14});
    QVERIFY(on.glowRoom() >= 4);
    auto render = [](GradientButton& b) {
        b.resize(b.sizeHint());
        QImage img(b.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background. The image stays transparent
        // wherever the button paints nothing, so alpha above 0 means something was drawn.
        b.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        return img;
    };
    const QImage lit = render(on);
    const QImage dim = render(off);
    // A point above the box, in the middle of the strip kept for the glow: with a room of 4 it
    // would lie at y = 2.
    const QPoint inRoom(lit.width() / 2, on.glowRoom() / 2);
    QVERIFY(qAlpha(lit.pixel(inRoom)) > 0);
    QCOMPARE(qAlpha(dim.pixel(inRoom)), 0);
    // Clicks land on the box only.
    int pressed = 0;
    // Replaces the empty action, which was there only to make the button pressable, with one that
    // counts.
    on.setOnPressed([&] { ++pressed; });
    on.show();
    QVERIFY(QTest::qWaitForWindowExposed(&on));
    QTest::mouseClick(&on, Qt::LeftButton, {}, inRoom);
    QCOMPARE(pressed, 0);
    QTest::mouseClick(&on, Qt::LeftButton, {}, on.boxRect().center().toPoint());
    QCOMPARE(pressed, 1);
    test::setTestTheme(false);
}

// The strip follows the text scale while it exists, in both directions. At 1.15 it is 48 high,
// more than the 46 that 40 × 1.15 would give, so its height is not a plain multiple of the scale.
void TstSmallControls::searchFieldHeight()
{
    auto* input = new QLineEdit;
    SearchField strip(input);
    QCOMPARE(strip.height(), 40);
    QCOMPARE(strip.layout()->contentsMargins(), QMargins(8, 0, 8, 0));
    test::setTestTheme(false, ThemeScheme::Standard, 1.15);
    QCOMPARE(strip.height(), 48);
    test::setTestTheme(false, ThemeScheme::Standard, 1.0);
    QCOMPARE(strip.height(), 40);
    QCOMPARE(strip.row(), input);
}

// Supplies main with a QApplication and runs the private slots. The moc file has to be included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstSmallControls)
#include "tst_small_controls.moc"

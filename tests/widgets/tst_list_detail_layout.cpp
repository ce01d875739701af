// The list-and-detail layout of the screening pages on the real widget: list alone, stacked
// around a horizontal fold, or a row sized by the width it is given or by a vertical fold;
// the select-a-stock placeholder while no detail is given.
#include "base/refresh_hub.h"
#include "text/language_controller.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/display_feature_overrides.h"
#include "widgets/list_detail_arrangement.h"
#include "widgets/ui/list_detail_layout.h"
#include "widgets/ui/select_stock_placeholder.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <limits>
#include <memory>

using namespace tavo;

using Features = QList<DisplayFeature>;
// The data table keeps each row's folds in a QVariant, so the list type is declared to Qt's
// meta-type system before addColumn and QFETCH use it. The macro has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Features)

namespace {
using Mode = ListDetailArrangement::Mode;
using F = DisplayFeature;

F verticalFold(double left, double width, F::Type type = F::Type::Hinge)
{
    // Folds are given in window coordinates. The fixed height of 800 spans every window that a
    // vertical fold is tested with here.
    return F{QRectF(left, 0, width, 800), type, F::Posture::Flat};
}

F horizontalFold(double top, double height, double width, F::Posture posture = F::Posture::Flat)
{
    return F{QRectF(0, top, width, height), F::Type::Fold, posture};
}

// A plain coloured label that stands for the list or the detail. It is made without a parent, so
// whoever receives it has to take ownership.
QLabel* part(const QString& name, const QColor& fill)
{
    auto* l = new QLabel(name);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    // A label leaves its background unpainted by default; without this the palette colour below
    // would not show in the screenshots.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, fill);
    l->setPalette(p);
    return l;
}

// The page's background behind a widget, for its screenshot.
void fillWithPage(QWidget& w)
{
    // The colour is read at the time of the call, so the theme meant for the screenshot has to be
    // set before.
    QPalette pal = w.palette();
    pal.setColor(QPalette::Window, ThemeTokens::current().pageBackground);
    w.setPalette(pal);
    w.setAutoFillBackground(true);
}

// A window of the given size with the layout at its right edge, w wide and as tall as it.
struct Page {
    // The window is the layout's parent and goes with the Page, so the raw pointers below are
    // valid only as long as the Page lives.
    QWidget window;
    ListDetailLayout* layout = nullptr;
    QLabel* list = nullptr;

    Page(QSize windowSize, int w, QWidget* detail = nullptr)
    {
        list = part(QStringLiteral("list"), QColor(0xE8F0FE));
        layout = new ListDetailLayout(list, detail, 380, &window);
        window.resize(windowSize);
        // Sitting at the right edge, the layout usually starts at an x other than 0: in a 1280
        // window with w = 600 it starts at 680. This keeps the window's width and fold positions
        // apart from the layout's own.
        layout->setGeometry(windowSize.width() - w, 0, w, windowSize.height());
        window.show();
        // Lets the pending show and resize events arrive, so that the geometry has settled before
        // a test reads it.
        QCoreApplication::processEvents();
    }
};
} // namespace

// Qt Test calls initTestCase() once, and init() and cleanup() around every test function and every
// row of arrangement_data(). The folds, the theme and the script preference live in process-wide
// objects, so each test has to find them reset.
class TstListDetailLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void arrangement_data();
    void arrangement();
    void unboundedWidthTakesTheWindow();
    void followsTheWindowAndItsParts();
    void detailReplacedTakenOrDeleted();
    void hiddenDetailHandsItsFocusToTheList();
    void placeholder();

private:
    std::unique_ptr<test::TestEnv> m_env;
};

void TstListDetailLayout::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
}

void TstListDetailLayout::init()
{
    // The placeholder test ends in the dark theme; starting each test from the light one keeps the
    // results independent of their order.
    test::setTestTheme(false);
}

void TstListDetailLayout::cleanup()
{
    // Runs after a failed test too, so a fold or a script preference set halfway through does not
    // reach the next one.
    DisplayFeatureOverrides::instance().setValue({});
    RefreshHub::instance().refreshNow();
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
}

void TstListDetailLayout::arrangement_data()
{
    // One row is a window size, the layout's width in it and the folds, then what is expected. The
    // separation is the space between list and detail, whether it comes from a fold or is the
    // 1-pixel divider.
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("w");
    QTest::addColumn<Features>("features");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("listWidth"); // in a row
    QTest::addColumn<int>("separation");
    QTest::addColumn<bool>("divider");
    const QSize desk(1280, 800);
    // The mode travels through the table as an int, so the enum needs no meta-type of its own.
    const int row = int(Mode::Row);
    const int stacked = int(Mode::Stacked);
    const int alone = int(Mode::ListOnly);
    // The width rules read the width the layout is given, not the window's.
    QTest::newRow("600: 0.46 of it") << desk << 600 << Features{} << row << 276 << 1 << true;
    // 0.46 × 500 = 230, raised to the least list width of 250.
    QTest::newRow("500: the 250 floor") << desk << 500 << Features{} << row << 250 << 1 << true;
    QTest::newRow("700: the list width") << desk << 700 << Features{} << row << 380 << 1 << true;
    // The narrowest width in the table that still gives the list its full 380; together with the
    // next row it pins the boundary.
    QTest::newRow("680: the list width") << desk << 680 << Features{} << row << 380 << 1 << true;
    // 0.46 × 679 = 312.3, held at 300. One pixel more and the list jumps from 300 to 380.
    QTest::newRow("679: the 300 cap") << desk << 679 << Features{} << row << 300 << 1 << true;
    QTest::newRow("window 640x800: list alone") << QSize(640, 800) << 640 << Features{} << alone << 0 << 0 << false;
    // Without a fold, a window is wide from 650 across and 500 high. This row is one pixel short
    // in width, the one with 650x499 one pixel short in height.
    QTest::newRow("window 649x800: list alone") << QSize(649, 800) << 649 << Features{} << alone << 0 << 0 << false;
    // The smallest window that counts as wide. The layout in it is only 500 wide, so the list gets
    // the 250 floor.
    QTest::newRow("window 650x500: wide, 500 row") << QSize(650, 500) << 500 << Features{} << row << 250 << 1 << true;
    QTest::newRow("window 650x499: list alone") << QSize(650, 499) << 650 << Features{} << alone << 0 << 0 << false;
    // Vertical folds: the split moves to one with 220 free on both sides; its width is the gap.
    QTest::newRow("fold at 200 ignored") << QSize(700, 800) << 700 << Features{verticalFold(200, 20)} << row << 380 << 20
                                         << false;
    // The fold leaves 300 to its left and 380 to its right. The list ends where the fold begins,
    // and the detail starts behind it at 320.
    QTest::newRow("fold at 300 in a 700 row") << QSize(700, 800) << 700 << Features{verticalFold(300, 20)} << row << 300
                                              << 20 << false;
    // The layout starts at 1280 − 700 = 580, so a fold at 880 in the window lies at 300 in the
    // row. Used without that shift, the position would be outside the row.
    QTest::newRow("fold position inside the row") << desk << 700 << Features{verticalFold(880, 20)} << row << 300 << 20
                                                  << false;
    // 700 − 481 = 219, one short of 220. The split stays at the list width of 380, yet the gap
    // still takes the fold's width of 20.
    QTest::newRow("fold 219 from the right ignored") << QSize(700, 800) << 700 << Features{verticalFold(481, 20)} << row
                                                     << 380 << 20 << false;
    // A fold without width still moves the split to 300, but it leaves no gap to part the two
    // sides, so the 1-pixel divider is drawn.
    QTest::newRow("zero-width fold: divider") << QSize(700, 800) << 700 << Features{verticalFold(300, 0)} << row << 300
                                              << 1 << true;
    // 500 across would give the list alone; the fold turns it into a row, with 260 for the list,
    // 10 for the gap and 230 for the detail.
    QTest::newRow("fold makes a narrow window wide") << QSize(500, 800) << 500 << Features{verticalFold(260, 10)} << row
                                                     << 260 << 10 << false;
    // A cutout neither moves the split nor sets the gap: the result is the same as for 600 with no
    // feature.
    QTest::newRow("cutout ignored") << desk << 600 << Features{verticalFold(300, 20, F::Type::Cutout)} << row << 276 << 1
                                    << true;
    // Horizontal folds stack the detail above the list.
    QTest::newRow("horizontal fold: stacked") << desk << 1280 << Features{horizontalFold(390, 20, 1280)} << stacked << 0
                                              << 20 << false;
    // With the 1-pixel divider, 799 pixels remain: the detail gets 399 and the list 400, starting
    // at 400.
    QTest::newRow("zero-height fold: divider") << desk << 1280 << Features{horizontalFold(400, 0, 1280)} << stacked << 0
                                               << 1 << true;
    // A flat horizontal fold does not make a narrow window stack. The next row has the same fold
    // half-opened, and the posture alone changes the result.
    QTest::newRow("flat fold on a narrow window") << QSize(600, 800) << 600 << Features{horizontalFold(390, 20, 600)}
                                                  << alone << 0 << 0 << false;
    QTest::newRow("half-opened on a narrow window")
        << QSize(600, 800) << 600 << Features{horizontalFold(390, 20, 600, F::Posture::HalfOpened)} << stacked << 0 << 20
        << false;
}

void TstListDetailLayout::arrangement()
{
    QFETCH(QSize, window);
    QFETCH(int, w);
    QFETCH(Features, features);
    QFETCH(int, mode);
    QFETCH(int, listWidth);
    QFETCH(int, separation);
    QFETCH(bool, divider);

    // The page is shown before the folds are set, so the layout has to react to a change while
    // visible. refreshNow() brings the refresh at once, where the test would otherwise have to
    // wait for it.
    Page page(window, w);
    DisplayFeatureOverrides::instance().setValue(features);
    RefreshHub::instance().refreshNow();
    ListDetailLayout* layout = page.layout;
    // The Page was given no detail, so the placeholder stands in the detail's place and is
    // measured for it.
    QWidget* detail = layout->placeholder();
    const int h = window.height();
    QCOMPARE(int(layout->arrangement().mode), mode);
    QCOMPARE(int(std::lround(layout->arrangement().separation())), separation);
    QCOMPARE(!layout->dividerRect().isEmpty(), divider);
    switch (Mode(mode)) {
    case Mode::ListOnly:
        QCOMPARE(page.list->geometry(), layout->rect());
        QVERIFY(detail->isHidden());
        break;
    case Mode::Row:
        QCOMPARE(page.list->geometry(), QRect(0, 0, listWidth, h));
        // The three parts fill the width without overlap: for 700 with a fold at 300 and 20 wide,
        // the detail starts at 320 and is 380 wide.
        QCOMPARE(detail->geometry(), QRect(listWidth + separation, 0, w - listWidth - separation, h));
        if (divider)
            QCOMPARE(layout->dividerRect(), QRect(listWidth, 0, 1, h));
        break;
    case Mode::Stacked: {
        // The integer division leaves an odd pixel to the list below. With a separation of 20 in
        // 800, the detail takes 0 to 390 and the list 410 to 800.
        const int upper = (h - separation) / 2;
        QCOMPARE(detail->geometry(), QRect(0, 0, w, upper));
        QCOMPARE(page.list->geometry(), QRect(0, upper + separation, w, h - separation - upper));
        if (divider)
            QCOMPARE(layout->dividerRect(), QRect(0, upper, w, 1));
        break;
    }
    }
    if (mode != int(Mode::ListOnly))
        QVERIFY(detail->isVisible());
    // Row names hold spaces, colons and dots that do not belong in a file name. Each run of them
    // becomes one underscore: "600: 0.46 of it" gives 600_0_46_of_it.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    test::saveScreenshot(&page.window, QStringLiteral("list_detail_") + tag);
}

void TstListDetailLayout::unboundedWidthTakesTheWindow()
{
    const LayoutContext desk{QSizeF(1280, 800), {}};
    const LayoutContext narrowDesk{QSizeF(660, 800), {}};
    // The arrangement is calculated here without a widget. Infinity and NaN both count as no width
    // given, and the window's width is used. NaN needs its own case, as every ordered comparison
    // with it is false.
    for (double unbounded : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        QCOMPARE(ListDetailArrangement::arrange(desk, unbounded, 380).listWidth, 380.0);
        // 0.46 × 660 = 303.6, held at 300.
        QCOMPARE(ListDetailArrangement::arrange(narrowDesk, unbounded, 380).listWidth, 300.0);
    }
    // A preferred width below the compact share wins.
    QCOMPARE(ListDetailArrangement::arrange(desk, 600, 260).listWidth, 260.0);
}

void TstListDetailLayout::followsTheWindowAndItsParts()
{
    // The layout keeps its own width while the window changes: the wide test still follows.
    Page page(QSize(1280, 800), 600);
    // Made after the Page, so the spy counts only the arrangements that follow the first one.
    QSignalSpy arranged(page.layout, &ListDetailLayout::arranged);
    QCOMPARE(page.layout->arrangement().mode, Mode::Row);
    // Resizing the window leaves the child's geometry at 600 wide, so the layout gets no resize
    // event of its own. Only by following the window can it learn that 640 is below the 650 limit.
    page.window.resize(640, 800);
    QCoreApplication::processEvents();
    QCOMPARE(page.layout->arrangement().mode, Mode::ListOnly);
    QCOMPARE(page.list->geometry(), page.layout->rect());
    QVERIFY(arranged.count() >= 1);
    page.window.resize(1000, 800);
    QCoreApplication::processEvents();
    QCOMPARE(page.layout->arrangement().mode, Mode::Row);
    QCOMPARE(page.list->width(), 276);

    // Its own width changes the column: 600 → 276, then 900 → 380.
    page.layout->setGeometry(100, 0, 900, 800);
    QCoreApplication::processEvents();
    QCOMPARE(page.list->width(), 380);
    // Checked with no event processing in between: a new list width has to take effect within the
    // call.
    page.layout->setListWidth(320);
    QCOMPARE(page.list->width(), 320);

    // A fold injected while it is shown: the refresh that follows the change moves the split.
    DisplayFeatureOverrides::instance().setValue({verticalFold(500, 12)});
    QTRY_COMPARE(page.list->width(), 400); // 500 − (1000 − 900)
    // The fold's 12 pixels follow the list: 400 + 12. The fold also overrides the list width of
    // 320 set above.
    QCOMPARE(page.layout->placeholder()->x(), 412);
}

void TstListDetailLayout::detailReplacedTakenOrDeleted()
{
    Page page(QSize(1280, 800), 1000);
    SelectStockPlaceholder* placeholder = page.layout->placeholder();
    QVERIFY(placeholder->isVisible());
    const QRect detailArea = placeholder->geometry();
    // The list takes 380 and the divider 1, which leaves 1000 − 381 = 619. Every later detail has
    // to land on exactly this rectangle.
    QCOMPARE(detailArea, QRect(381, 0, 619, 800));

    // A QPointer turns null when the label is deleted, so the test can see the deletion without
    // touching freed memory.
    QPointer<QLabel> first = part(QStringLiteral("600519"), QColor(0xFFF3E0));
    page.layout->setDetail(first);
    QCOMPARE(page.layout->detail(), first.data());
    QVERIFY(placeholder->isHidden());
    QVERIFY(first->isVisible());
    QCOMPARE(first->geometry(), detailArea);
    test::saveScreenshot(&page.window, QStringLiteral("list_detail_with_detail"));

    // A new detail replaces the old one, which goes.
    QPointer<QLabel> second = part(QStringLiteral("000001"), QColor(0xE0F7FA));
    page.layout->setDetail(second);
    QCOMPARE(second->geometry(), detailArea);
    // The old detail may be deleted later from the event loop, so this waits for it instead of
    // checking at once.
    QTRY_VERIFY(first.isNull());

    // Taken back: the caller owns it, the placeholder returns.
    QWidget* taken = page.layout->takeDetail();
    QCOMPARE(taken, second.data());
    // Having no parent is what hands the widget over: from here the test has to delete it or give
    // it back.
    QVERIFY(!taken->parent());
    QVERIFY(placeholder->isVisible());
    QCOMPARE(placeholder->geometry(), detailArea);

    // Deleted by its owner while shown: the placeholder takes its place.
    page.layout->setDetail(taken);
    QVERIFY(placeholder->isHidden());
    // Nothing calls the layout here; it has to notice the deletion itself and forget the pointer
    // before the checks below, which run without any event processing.
    delete taken;
    QVERIFY(!page.layout->detail());
    QVERIFY(placeholder->isVisible());
    QCOMPARE(placeholder->geometry(), detailArea);

    // Without a detail in the stacked arrangement, the placeholder fills the upper half.
    DisplayFeatureOverrides::instance().setValue({horizontalFold(395, 10, 1280)});
    RefreshHub::instance().refreshNow();
    QCOMPARE(placeholder->geometry(), QRect(0, 0, 1000, 395));
}

void TstListDetailLayout::hiddenDetailHandsItsFocusToTheList()
{
    // Another input on the page comes after the layout in the focus chain: left to Qt, the focus
    // of a hidden detail would land there and the next keystrokes would change its value.
    QWidget window;
    auto* list = new QListWidget;
    list->addItems({QStringLiteral("600519"), QStringLiteral("000001")});
    auto* detail = new QLineEdit;
    // Created before the other input, which is what puts that input behind the layout in the focus
    // chain.
    auto* layout = new ListDetailLayout(list, detail, 380, &window);
    auto* other = new QLineEdit(&window);
    other->setGeometry(0, 0, 80, 24);
    window.resize(1280, 800);
    layout->setGeometry(200, 40, 1080, 760);
    window.show();
    window.activateWindow();
    // hasFocus() is true only in the active window, so every focus check below depends on this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    detail->setFocus();
    // Without the focus really being on the detail first, finding it on the list later would prove
    // nothing.
    QVERIFY(detail->hasFocus());
    window.resize(640, 800);
    QCoreApplication::processEvents();
    QCOMPARE(layout->arrangement().mode, Mode::ListOnly);
    QVERIFY(detail->isHidden());
    QVERIFY(list->hasFocus());

    // The detail must be visible again to take the focus; then replacing it is the second way to
    // lose a focused detail, and taking it back the third.
    window.resize(1280, 800);
    QCoreApplication::processEvents();
    detail->setFocus();
    auto* next = new QLineEdit;
    layout->setDetail(next);
    QVERIFY(list->hasFocus());

    next->setFocus();
    QWidget* taken = layout->takeDetail();
    QVERIFY(list->hasFocus());
    // takeDetail() gave the widget to the caller. The rest goes with the window, which is the
    // parent of the layout and the other input.
    delete taken;
}

void TstListDetailLayout::placeholder()
{
    for (bool dark : {false, true}) {
        test::setTestTheme(dark);
        SelectStockPlaceholder p;
        p.resize(520, 400);
        QCOMPARE(p.message(), QStringLiteral("请在左侧列表中选择标的查看走势"));
        QCOMPARE(p.textColor(), ThemeTokens::current().textMuted);
        // rgb() leaves the alpha out, so this compares the hue alone; the next line checks the
        // icon's 35 % of the text's opacity, with room for rounding.
        QCOMPARE(p.iconColor().rgb(), p.textColor().rgb());
        QVERIFY(std::abs(p.iconColor().alphaF() - 0.35 * p.textColor().alphaF()) < 0.01);
        // The icon and the text below it, 12 apart, centred as one block.
        const QRectF icon = p.iconRect();
        const QRectF text = p.textRect();
        QCOMPARE(icon.size(), QSizeF(48, 48));
        QCOMPARE(icon.center().x(), 260.0);
        QCOMPARE(text.top() - icon.bottom(), 12.0);
        // Equal space above the icon and below the text, to within a pixel, is what centres the
        // block in the 400 of height.
        QVERIFY(std::abs((icon.top() - 0) - (400 - text.bottom())) < 1);

        // Painted: icon pixels in the faint grey, the text in the grey.
        QImage image(p.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The flags leave out DrawWindowBackground, so the image stays transparent where the
        // widget paints nothing and any alpha is ink.
        p.render(&image, {}, {}, QWidget::DrawChildren);
        int iconInk = 0;
        for (int y = int(icon.top()); y < int(icon.bottom()); ++y)
            for (int x = int(icon.left()); x < int(icon.right()); ++x)
                iconInk += qAlpha(image.pixel(x, y)) > 0;
        // 200 of the 48 × 48 = 2304 pixels is a low bar: it tells a drawn glyph from an empty area
        // without fixing its shape.
        QVERIFY2(iconInk > 200, qPrintable(QString::number(iconInk)));
        int maxIconAlpha = 0;
        for (int y = int(icon.top()); y < int(icon.bottom()); ++y)
            for (int x = int(icon.left()); x < int(icon.right()); ++x)
                maxIconAlpha = std::max(maxIconAlpha, qAlpha(image.pixel(x, y)));
        // Pixels inside the glyph are fully covered and keep the pen's own alpha, while edge
        // pixels have less. The highest alpha is therefore the icon colour's, give or take
        // rounding.
        QVERIFY(std::abs(maxIconAlpha - p.iconColor().alpha()) <= 2);
        fillWithPage(p);
        test::saveScreenshot(&p, dark ? QStringLiteral("select_stock_placeholder_dark") : QStringLiteral("select_stock_placeholder"));
    }

    // Traditional characters; a narrow detail side wraps the line instead of cutting it.
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    SelectStockPlaceholder p;
    QCOMPARE(p.message(), localizeText(QStringLiteral("请在左侧列表中选择标的查看走势")));
    // Guards the comparison above, which would also pass if the conversion changed nothing.
    QVERIFY(p.message() != QStringLiteral("请在左侧列表中选择标的查看走势"));
    p.resize(150, 300);
    // More than one and a half line heights means that the text takes at least two lines at a
    // width of 150.
    QVERIFY(p.textRect().height() > 1.5 * QFontMetricsF(ThemeTokens::current().bodyFont(14)).height());
    QVERIFY(p.textRect().right() <= 150);
    fillWithPage(p);
    test::saveScreenshot(&p, QStringLiteral("select_stock_placeholder_narrow"));
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the class.
QTEST_MAIN(TstListDetailLayout)
#include "tst_list_detail_layout.moc"

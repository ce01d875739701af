/*
 * Checks how an adaptive sheet is sized and placed, first as a calculation and then on real
 * widgets. The layout, looks and region tests hand a window size, its folds and the options to
 * adaptiveSheetLayout() and compare fields of the returned AdaptiveSheetLayout. The box and dialog
 * tests show widgets and measure the geometry that results. The last test feeds a fold in through
 * DisplayFeatureOverrides, which is shared by the whole process, so it has to be set back to empty
 * afterwards.
 */
#include "widgets/adaptive_sheet_layout.h"
#include "widgets/ui/adaptive_sheet_frame.h"
#include "widgets/ui/overlay_host.h"
#include "widgets/display_feature_overrides.h"
#include "widgets/ui/layout_context.h"

#include <QLabel>
#include <QtTest>

using namespace tavo;

namespace {
// A rect with zero height or width stands for a crease that takes up no room of its own; the
// tabletop cases use one at y 500 across a 900 px wide window.
DisplayFeature fold(QRectF bounds, DisplayFeature::Posture posture = DisplayFeature::Posture::Flat)
{
    return {bounds, DisplayFeature::Type::Fold, posture};
}
} // namespace

// Qt Test runs the private slots in the order of their declaration. layout_data() is not a test
// itself: its name ties it to layout(), which runs once for each of its rows.
class TstAdaptiveSheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layout_data();
    void layout();
    void looks();
    void regionAvoidsFolds();
    void topAlignedBox();
    void dialogPlacement();
    void displayFeatureOverridesReachTheLayout();
};

// The expected maxHeight is the window height times the effective factor. In 1440×900 a request of
// 0.85 is cut to 0.82, giving 738, while 0.78 is under the cap and gives 702. The portrait rows
// keep their factor, and the half-opened fold brings 0.85 down to 0.45, so 1000 px gives 450.
void TstAdaptiveSheet::layout_data()
{
    QTest::addColumn<QSizeF>("window");
    QTest::addColumn<QList<DisplayFeature>>("features");
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("large");
    QTest::addColumn<double>("heightFactor");
    QTest::addColumn<double>("maxHeight");
    QTest::addColumn<double>("maxWidth"); // 0: unbounded
    const QList<DisplayFeature> none;
    QTest::newRow("large landscape caps 0.85 at 0.82") << QSizeF(1440, 900) << none << 0.85 << true << 0.82 << 738.0 << 560.0;
    QTest::newRow("large landscape keeps 0.78") << QSizeF(1440, 900) << none << 0.78 << true << 0.78 << 702.0 << 560.0;
    QTest::newRow("large portrait keeps 0.85") << QSizeF(700, 1000) << none << 0.85 << true << 0.85 << 850.0 << 560.0;
    QTest::newRow("small landscape") << QSizeF(580, 400) << none << 0.85 << false << 0.82 << 328.0 << 0.0;
    QTest::newRow("small portrait") << QSizeF(400, 700) << none << 0.8 << false << 0.8 << 560.0 << 0.0;
    QTest::newRow("tabletop") << QSizeF(900, 1000)
                              << QList<DisplayFeature>{fold(QRectF(0, 500, 900, 0), DisplayFeature::Posture::HalfOpened)}
                              << 0.85 << true << 0.45 << 450.0 << 560.0;
}

void TstAdaptiveSheet::layout()
{
    QFETCH(QSizeF, window);
    QFETCH(QList<DisplayFeature>, features);
    QFETCH(double, factor);
    QFETCH(bool, large);
    QFETCH(double, heightFactor);
    QFETCH(double, maxHeight);
    QFETCH(double, maxWidth);
    // The third argument carries a bottom inset of 24, which shows up in different results below
    // depending on the size class.
    const AdaptiveSheetLayout l = adaptiveSheetLayout({window, features}, {.maxWidth = 560, .maxHeightFactor = factor}, {0, 0, 24});
    QCOMPARE(l.large, large);
    // QCOMPARE compares doubles with a relative tolerance, so rounding in products such as 900 ×
    // 0.82 does not matter.
    QCOMPARE(l.heightFactor, heightFactor);
    QCOMPARE(l.maxHeight, maxHeight);
    QCOMPARE(l.maxWidth.value_or(0), maxWidth);
    // Corners, margins and padding follow the size class.
    QCOMPARE(l.cornerRadius, 20.0);
    QCOMPARE(l.roundBottomCorners, large);
    // A large sheet floats, so the inset of 24 goes into its outer margin: 20 + 24 = 44. A small
    // one touches the window's edge and takes the inset as padding instead: 16 + 24 = 40.
    QCOMPARE(l.outerMargin, large ? QMarginsF(0, 0, 0, 44) : QMarginsF());
    QCOMPARE(l.padding, QMarginsF(16, 12, 16, large ? 16 : 40));
    QCOMPARE(l.safeArea.bottom(), large ? 0.0 : 24.0);
}

void TstAdaptiveSheet::looks()
{
    // Initialised by position: the two nullopts are fill and padding, left to their defaults, and
    // the last value selects the dark look.
    const AdaptiveSheetLayout dark = adaptiveSheetLayout({QSizeF(1200, 800), {}}, {560, 0.8, std::nullopt, std::nullopt, true});
    QCOMPARE(dark.fill, QColor::fromRgba(0xFF1E222D));
    QCOMPARE(dark.shadow.color, withOpacity(Qt::black, 0.45));
    QCOMPARE(dark.shadow.offset, QPointF(0, -4));
    QCOMPARE(dark.shadow.blurRadius, 20.0);
    const AdaptiveSheetLayout light = adaptiveSheetLayout({QSizeF(1200, 800), {}}, {.maxWidth = 560, .maxHeightFactor = 0.8});
    QCOMPARE(light.fill, QColor(Qt::white));
    QCOMPARE(light.shadow.color, withOpacity(Qt::black, 0.14));
    const AdaptiveSheetLayout given = adaptiveSheetLayout({QSizeF(1200, 800), {}},
        {560, 0.8, QColor(Qt::red), QMarginsF(1, 2, 3, 4)});
    // Values given by the caller win over the defaults, for the colour and for all four sides of
    // the padding.
    QCOMPARE(given.fill, QColor(Qt::red));
    QCOMPARE(given.padding, QMarginsF(1, 2, 3, 4));
}

void TstAdaptiveSheet::regionAvoidsFolds()
{
    // No fold: the whole window. A vertical hinge: the right half (anchor at 75 % of the width).
    QCOMPARE(adaptiveSheetLayout({QSizeF(1200, 800), {}}, {}).region, QRectF(0, 0, 1200, 800));
    // The hinge covers x 590 to 610. The anchor at 0.75 × 1200 = 900 lies to its right, so the
    // region runs from 610 to 1200, which is 590 wide.
    const AdaptiveSheetLayout hinge = adaptiveSheetLayout({QSizeF(1200, 800), {fold(QRectF(590, 0, 20, 800))}}, {});
    QCOMPARE(hinge.region, QRectF(610, 0, 590, 800));
    // Tabletop: the lower half (anchor at 75 % of the height).
    const AdaptiveSheetLayout table = adaptiveSheetLayout(
        {QSizeF(900, 1000), {fold(QRectF(0, 500, 900, 0), DisplayFeature::Posture::HalfOpened)}}, {});
    // The anchor at 0.75 × 1000 = 750 lies below the fold at 500. A fold without thickness takes
    // nothing away, so the region is the full 500 px under it.
    QCOMPARE(table.region, QRectF(0, 500, 900, 500));
}

void TstAdaptiveSheet::topAlignedBox()
{
    auto* child = new QLabel(QStringLiteral("内容"));
    child->setMinimumHeight(40);
    TopAlignedBox box(child, 960);
    box.resize(1400, 900);
    box.show();
    // Wider than the limit of 960, the box centres its child: (1400 − 960) / 2 = 220 on each side.
    QCOMPARE(child->geometry().width(), 960);
    QCOMPARE(child->geometry().left(), 220);
    QCOMPARE(child->geometry().top(), 0);
    // With the label's default size policy the child keeps its own height at the top and is not
    // stretched to 900.
    QVERIFY(child->geometry().height() < 900);
    box.resize(700, 900);
    // At 700 the limit no longer bites and the child fills the width. Its height depends on the
    // font, so it is read from the child.
    QCOMPARE(child->geometry(), QRect(0, 0, 700, child->geometry().height()));
    // A child that wants to grow takes the whole height.
    child->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    box.resize(1360, 800);
    QCOMPARE(child->geometry(), QRect(200, 0, 960, 800));
}

void TstAdaptiveSheet::dialogPlacement()
{
    QWidget host;
    host.resize(1200, 800);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto* content = new QLabel(QStringLiteral("筛选条件"));
    content->setMinimumSize(300, 200);
    auto* dialog = new AdaptiveSheetDialog(&host, content, {.maxWidth = 520, .maxHeightFactor = 0.8}, {});
    dialog->present();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The dialog's window is larger than the visible card by the shadow margin on each side, so
    // that margin is taken off before anything is measured.
    const int m = dialog->frame()->shadowMargin();
    const QRect card = dialog->geometry().adjusted(m, m, -m, -m);
    const QPoint centre = host.mapToGlobal(QPoint(600, 400 - 10)); // 20 px kept free at the bottom
    // QRect::center() rounds to whole pixels, hence the small tolerance.
    QVERIFY((card.center() - centre).manhattanLength() <= 2);
    QVERIFY(card.width() <= 520);
    // Without a compositor the window is cut to the card: the shadow room is outside it.
    QVERIFY(dialog->cardShape().contains(QPointF(dialog->width() / 2.0, dialog->height() / 2.0)));
    QVERIFY(!dialog->cardShape().contains(QPointF(m / 2.0, m / 2.0)));
    dialog->dismiss();

    // A small window gets a bottom sheet across its width.
    host.resize(560, 420);
    auto* sheetContent = new QLabel(QStringLiteral("筛选条件"));
    sheetContent->setMinimumSize(300, 120);
    auto* sheet = new AdaptiveSheetDialog(&host, sheetContent, {.maxWidth = 520, .maxHeightFactor = 0.8}, {});
    sheet->present();
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    const int sm = sheet->frame()->shadowMargin();
    const QRect sheetCard = sheet->geometry().adjusted(sm, sm, -sm, -sm);
    // The maximum of 520 does not hold for a bottom sheet: it takes all 560 px of the host.
    QCOMPARE(sheetCard.width(), 560);
    // QRect::bottom() is the last row inside the rect, which is why the host's height is reduced
    // by 1.
    QCOMPARE(sheetCard.bottom(), host.mapToGlobal(QPoint(0, host.height() - 1)).y());
    QVERIFY(!sheet->frame()->sheetLayout().roundBottomCorners);
    // A bottom sheet's shape keeps its square bottom corners.
    QVERIFY(sheet->cardShape().contains(QPointF(sm + 1, sheet->height() - sm - 1)));
    // One pixel in from the card's top left corner is outside a rounding of radius 20: the arc's
    // centre is 19 px away on both axes, about 27 px in all.
    QVERIFY(!sheet->cardShape().contains(QPointF(sm + 1, sm + 1)));
    sheet->dismiss();
}

void TstAdaptiveSheet::displayFeatureOverridesReachTheLayout()
{
    QWidget host;
    host.resize(1000, 800);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(layoutContextOf(&host).features.isEmpty());
    auto* content = new QLabel(QStringLiteral("筛选条件"));
    auto* dialog = new AdaptiveSheetDialog(&host, content, {.maxWidth = 520, .maxHeightFactor = 0.8}, {});
    // The layout is already computed in the constructor's wake; this dialog is never presented.
    QCOMPARE(dialog->frame()->sheetLayout().heightFactor, 0.8);
    // A half-opened horizontal fold added by the overrides: the tabletop height, after the
    // app-wide refresh the change sets off.
    const DisplayFeature fold{QRectF(0, 400, 1000, 0), DisplayFeature::Type::Fold, DisplayFeature::Posture::HalfOpened};
    DisplayFeatureOverrides::instance().setValue({fold});
    // The context shows the new fold at once, while the frame follows through the event loop, so
    // its height factor is polled.
    QCOMPARE(layoutContextOf(&host).features.size(), 1);
    QTRY_COMPARE(dialog->frame()->sheetLayout().heightFactor, 0.45);
    // Clearing the overrides checks the way back to 0.8 and leaves no fold behind in the process.
    DisplayFeatureOverrides::instance().setValue({});
    QTRY_COMPARE(dialog->frame()->sheetLayout().heightFactor, 0.8);
    delete dialog;
}

// The class is declared in a .cpp file, so the moc output has to be included at the end for its
// Q_OBJECT code to be built.
QTEST_MAIN(TstAdaptiveSheet)
#include "tst_adaptive_sheet.moc"

/*
 * Checks the layout decisions taken from a window size and its display features, with no window
 * opened. A table drives the cases that depend on size alone. The fold cases keep one narrow size
 * and vary the rectangle, type and posture of a single feature, so a changed answer traces back to
 * that feature. Each case builds its own LayoutContext, so no state passes between them.
 */
#include "widgets/responsive_layout.h"

#include <QtTest>

using namespace tavo;

class TstResponsiveLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowSizes_data();
    void windowSizes();
    void folds();
};

// The sizes sit right at the limits: 649 against 650 for wide, 599 against 600 and 499 against 500
// for large. 800x800 shows that a square is not landscape, and 1440x499 that a great width does
// not make a low window wide.
void TstResponsiveLayout::windowSizes_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("600x500") << QSizeF(600, 500) << true << false << true;
    QTest::newRow("650x500") << QSizeF(650, 500) << true << true << true;
    QTest::newRow("649x800") << QSizeF(649, 800) << true << false << false;
    QTest::newRow("800x800") << QSizeF(800, 800) << true << true << false;
    QTest::newRow("599x900") << QSizeF(599, 900) << false << false << false;
    QTest::newRow("1440x499") << QSizeF(1440, 499) << false << false << true;
}

void TstResponsiveLayout::windowSizes()
{
    QFETCH(QSizeF, size);
    QFETCH(bool, large);
    QFETCH(bool, wide);
    QFETCH(bool, landscape);
    LayoutContext c{size, {}};
    QCOMPARE(isLargeLayout(c), large);
    QCOMPARE(prefersWideLayout(c), wide);
    QCOMPARE(isLandscape(c), landscape);
}

void TstResponsiveLayout::folds()
{
    using F = DisplayFeature;
    // Too narrow to be wide by its size, so a wide answer below can only come from the fold.
    const QSizeF narrow(400, 800);
    // A hinge over the full height, starting at the top edge: vertical fold, wide.
    LayoutContext hinge{narrow, {F{QRectF(QPointF(195, 0), QPointF(205, 800)), F::Type::Hinge, F::Posture::Flat}}};
    QVERIFY(findVerticalFold(hinge));
    QVERIFY(prefersWideLayout(hinge));
    // Starting at top 10 it is not.
    LayoutContext low{narrow, {F{QRectF(QPointF(195, 10), QPointF(205, 800)), F::Type::Hinge, F::Posture::Flat}}};
    QVERIFY(!findVerticalFold(low));
    QVERIFY(!prefersWideLayout(low));
    // Half-opened without a horizontal fold: not wide.
    LayoutContext halfOpen{narrow, {F{QRectF(QPointF(100, 300), QPointF(120, 320)), F::Type::Fold, F::Posture::HalfOpened}}};
    QVERIFY(hasHalfOpenedPosture(halfOpen));
    QVERIFY(!prefersWideLayout(halfOpen));
    // Half-opened with a horizontal fold across 70 % of the width: wide.
    LayoutContext book{narrow, {F{QRectF(QPointF(0, 390), QPointF(280, 410)), F::Type::Fold, F::Posture::HalfOpened}}};
    QVERIFY(findHorizontalFold(book));
    QVERIFY(prefersWideLayout(book));
    // Cutouts never count.
    LayoutContext cutout{narrow, {F{QRectF(QPointF(195, 0), QPointF(205, 800)), F::Type::Cutout, F::Posture::Flat}}};
    // The rectangle and posture are those of the hinge above; only the type differs.
    QVERIFY(!findVerticalFold(cutout));
}

// The checked functions take plain geometry, so a QCoreApplication without a GUI is enough.
QTEST_GUILESS_MAIN(TstResponsiveLayout)
#include "tst_responsive_layout.moc"

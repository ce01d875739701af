// The dashed drop-slot outline.
#include "charts/ui/dashed_outline_painter.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QtTest>

using namespace tavo;

namespace {

// Adds up the straight pieces between neighbouring points; a polygon of fewer than two points has
// length 0.
double polyLength(const QPolygonF& p)
{
    double len = 0;
    for (int i = 1; i < p.size(); ++i)
        len += QLineF(p[i - 1], p[i]).length();
    return len;
}

bool anyInk(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

class TstChartSmallPainters : public QObject {
    Q_OBJECT
private slots:
    void dashedOutlineWalk();
    void dashedOutlineEmpty();
};

void TstChartSmallPainters::dashedOutlineWalk()
{
    const DashedOutlinePainter painter(QColor(0, 0, 255, 153));
    const QList<QPolygonF> dashes = painter.dashes(QRectF(0, 0, 36, 20));
    // A dash is 4 px and a gap 3. With corners of radius 6 the contour is about 48 + 16 + 37.7 =
    // 101.7 px long: 14 full steps reach 98, and a fifteenth dash of about 3.7 px closes it.
    QVERIFY(dashes.size() > 5);
    QCOMPARE(polyLength(dashes.first()), 4.0);
    double total = 0;
    for (int i = 0; i + 1 < dashes.size(); ++i) {
        QVERIFY(qAbs(polyLength(dashes[i]) - 4.0) < 1e-6);
        total += 4.0 + 3.0;
    }
    // The last dash ends exactly where the contour does (back at its start point).
    const double last = polyLength(dashes.last());
    QVERIFY(last > 0 && last <= 4.0 + 1e-9);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, 36, 20), 6, 6);
    const QPolygonF contour = path.toSubpathPolygons().first();
    QVERIFY(QLineF(dashes.last().last(), contour.last()).length() < 1e-6);
    // Each dash but the last counts with its gap, so the sum must give the whole contour, with
    // nothing skipped or walked twice.
    QVERIFY(qAbs(total + last - polyLength(contour)) < 1e-6);
    // Only another colour calls for a repaint; an equal one does not.
    QVERIFY(painter.shouldRepaint(DashedOutlinePainter(Qt::red)));
    QVERIFY(!painter.shouldRepaint(DashedOutlinePainter(QColor(0, 0, 255, 153))));
}

void TstChartSmallPainters::dashedOutlineEmpty()
{
    const DashedOutlinePainter painter(Qt::black);
    QVERIFY(painter.dashes(QRectF(0, 0, 0, 0)).isEmpty());
    QImage img(10, 10, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    painter.paint(p, QRectF(0, 0, 0, 0));
    // The painter has to finish before the pixels are read.
    p.end();
    QVERIFY(!anyInk(img));
}

QTEST_MAIN(TstChartSmallPainters)
#include "tst_chart_small_painters.moc"

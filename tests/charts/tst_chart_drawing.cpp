// The chart's shared drawing helpers: tall fills and outlines drawn in bands give the pixels of
// one fill (no seam, no row twice), prepared shapes land where drawing them would, and long lines
// reduced to pixel columns and stroked in pieces look as one stroke of every point does.
#include "charts/ui/chart_drawing.h"
#include "charts/ui/shape_stamps.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtTest>

using namespace tavo;

namespace {

QImage canvas(double dpr)
{
    QImage img(int(300 * dpr), int(260 * dpr), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(QColor(250, 250, 245));
    return img;
}

// Where two pictures differ by more than `tolerance` in a channel; empty when they do not.
QString difference(const QImage& a, const QImage& b, int tolerance = 0)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance
                || std::abs(qBlue(p) - qBlue(q)) > tolerance || std::abs(qAlpha(p) - qAlpha(q)) > tolerance)
                return QStringLiteral("(%1, %2): %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(QString::number(p, 16), QString::number(q, 16));
        }
    return {};
}

} // namespace

class TstChartDrawing : public QObject {
    Q_OBJECT
private slots:
    void tallShapesInBandsAsInOneFill_data();
    void tallShapesInBandsAsInOneFill();
    void stampsLandWhereTheShapeWouldBeDrawn_data();
    void stampsLandWhereTheShapeWouldBeDrawn();
    void columnsKeepTheirExtremes_data();
    void columnsKeepTheirExtremes();
    void longLineLooksAsOneStroke_data();
    void longLineLooksAsOneStroke();
};

namespace {

// A jagged walk of n points across `width`, its values in rows 20..240.
QPolygonF walk(int n, double width, unsigned seed)
{
    QPolygonF out;
    double v = 130;
    unsigned r = seed;
    for (int i = 0; i < n; ++i) {
        r = r * 1103515245u + 12345u;
        v = std::clamp(v + double(int(r >> 16) % 41 - 20) / 4.0, 20.0, 240.0);
        out << QPointF(width * i / std::max(1, n - 1), v);
    }
    return out;
}

// How many pixels of two pictures differ by more than a faint shade.
int differingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) > 24;
        }
    return n;
}

} // namespace

void TstChartDrawing::columnsKeepTheirExtremes_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("column");
    QTest::addRow("fewer points than columns") << 40 << 1.0;
    QTest::addRow("ten points a column") << 2800 << 1.0;
    QTest::addRow("half-pixel columns") << 2800 << 0.5;
}

void TstChartDrawing::columnsKeepTheirExtremes()
{
    QFETCH(int, points);
    QFETCH(double, column);
    const QPolygonF line = walk(points, 280, 7);
    const QPolygonF reduced = reduceToColumns(line, column);
    // The same ends, at most four points a column, in the line's order, and each column's lowest
    // and highest point kept.
    QCOMPARE(reduced.first(), line.first());
    QCOMPARE(reduced.last(), line.last());
    QHash<int, QList<QPointF>> byColumn, keptByColumn;
    for (const QPointF& pt : line)
        byColumn[int(std::floor(pt.x() / column))] << pt;
    for (int i = 0; i < reduced.size(); ++i) {
        keptByColumn[int(std::floor(reduced[i].x() / column))] << reduced[i];
        if (i > 0)
            QVERIFY(reduced[i].x() >= reduced[i - 1].x());
    }
    for (auto it = byColumn.cbegin(); it != byColumn.cend(); ++it) {
        const QList<QPointF>& kept = keptByColumn.value(it.key());
        QVERIFY(kept.size() <= 4);
        if (it->size() <= 2)
            QCOMPARE(kept, *it);
        const auto byY = [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); };
        QCOMPARE(std::min_element(kept.cbegin(), kept.cend(), byY)->y(), std::min_element(it->cbegin(), it->cend(), byY)->y());
        QCOMPARE(std::max_element(kept.cbegin(), kept.cend(), byY)->y(), std::max_element(it->cbegin(), it->cend(), byY)->y());
    }
    if (points < 280)
        QCOMPARE(reduced, line);
}

void TstChartDrawing::longLineLooksAsOneStroke_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("width");
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<double>("dpr");
    QTest::addRow("a step a pixel, thin, translucent") << 280 << 1.2 << QRgb(0xB3FF4081) << 1.0;
    QTest::addRow("three steps a pixel, wide") << 840 << 2.2 << QRgb(0xFF2196F3) << 1.0;
    QTest::addRow("ten points a pixel") << 2800 << 1.6 << QRgb(0xFF607D8B) << 1.0;
    QTest::addRow("ten points a pixel at 2x") << 2800 << 1.2 << QRgb(0xB3536DFE) << 2.0;
}

// Reduced to the columns the plot keeps and stroked in strips, a line differs from one round
// stroke of all its points in under 1 % of the pixels it covers.
void TstChartDrawing::longLineLooksAsOneStroke()
{
    QFETCH(int, points);
    QFETCH(double, width);
    QFETCH(QRgb, color);
    QFETCH(double, dpr);
    const QPolygonF line = walk(points, 280, 11).translated(10, 0);
    QImage ours = canvas(dpr), plain = canvas(dpr), blank = canvas(dpr);
    {
        QPainter p(&ours);
        p.setRenderHint(QPainter::Antialiasing);
        drawLongPolyline(p, reduceToColumns(line, kEquityColumnWidth / dpr), QColor::fromRgba(color), width);
    }
    {
        QPainter p(&plain);
        p.setRenderHint(QPainter::Antialiasing);
        drawRoundPolyline(p, line, QColor::fromRgba(color), width);
    }
    const int covered = differingPixels(plain, blank);
    const int differing = differingPixels(ours, plain);
    QVERIFY(covered > 200);
    QVERIFY2(differing * 100 < covered, qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(covered)));
}

void TstChartDrawing::tallShapesInBandsAsInOneFill_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<double>("dpr");
    QTest::addColumn<double>("shift"); // the painter's translation, as the plot's
    for (const char* shape : {"plain", "rounded", "hollow", "hollow-plain", "box"})
        for (double dpr : {1.0, 2.0})
            for (double shift : {0.0, 0.37})
                QTest::addRow("%s-%g-%g", shape, dpr, shift) << QString::fromLatin1(shape) << dpr << shift;
}

// A bar or box far taller than a band, translucent so that a row filled twice would show.
void TstChartDrawing::tallShapesInBandsAsInOneFill()
{
    QFETCH(QString, shape);
    QFETCH(double, dpr);
    QFETCH(double, shift);
    const QRectF rect(20.3, 11.6, 31.4, 217.9);
    const QRgb color = 0xB0E5403A;
    QImage banded = canvas(dpr), whole = canvas(dpr);
    {
        QPainter p(&banded);
        p.translate(shift, 0);
        if (shape == QLatin1String("box"))
            fillRoundedBox(p, rect, 4, colorWithAlpha(color, 1));
        else
            drawBar(p, rect, color, shape.endsWith(QLatin1String("plain")) ? 0 : 2, shape.startsWith(QLatin1String("hollow")),
                BarCorners::All);
    }
    {
        // The same shape in one go: the snapped rectangle filled, rounded or outlined at once.
        QPainter p(&whole);
        p.translate(shift, 0);
        const QRectF r = PixelGrid(p).snap(rect);
        const double radius = shape == QLatin1String("box") ? 4 : 2;
        p.setPen(Qt::NoPen);
        if (shape == QLatin1String("plain")) {
            p.fillRect(r, QColor::fromRgba(color));
        } else if (shape == QLatin1String("box")) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor::fromRgba(color));
            p.drawRoundedRect(r, radius, radius);
        } else {
            const bool rounded = shape != QLatin1String("hollow-plain");
            QPainterPath path;
            path.addRoundedRect(r, radius, radius);
            if (rounded) {
                p.setRenderHint(QPainter::Antialiasing);
                p.setBrush(colorWithAlpha(color, shape == QLatin1String("rounded") ? 1 : 0.15));
                p.drawPath(path);
            } else {
                p.fillRect(r, colorWithAlpha(color, 0.15));
            }
            if (shape.startsWith(QLatin1String("hollow"))) {
                p.setRenderHint(QPainter::Antialiasing);
                const QRectF inner = r.adjusted(0.6, 0.6, -0.6, -0.6);
                QPen pen(colorWithAlpha(color, 0.9), 1.2);
                pen.setJoinStyle(Qt::MiterJoin);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                if (rounded) {
                    QPainterPath outline;
                    outline.addRoundedRect(inner, radius - 0.6, radius - 0.6);
                    p.drawPath(outline);
                } else {
                    p.drawRect(inner);
                }
            }
        }
    }
    const QString diff = difference(banded, whole);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TstChartDrawing::stampsLandWhereTheShapeWouldBeDrawn_data()
{
    QTest::addColumn<double>("dpr");
    QTest::addColumn<QPointF>("at");
    QTest::newRow("whole pixels") << 1.0 << QPointF(40, 50);
    QTest::newRow("quarters") << 1.0 << QPointF(40.25, 50.75);
    QTest::newRow("between quarters") << 1.0 << QPointF(40.13, 50.61);
    QTest::newRow("ratio 2") << 2.0 << QPointF(40.3, 50.45);
}

// A stamp shows the shape drawn at its quarter-pixel place, and the same picture moved by
// whole pixels where the same phase comes again.
void TstChartDrawing::stampsLandWhereTheShapeWouldBeDrawn()
{
    QFETCH(double, dpr);
    QFETCH(QPointF, at);
    ShapeStamps::instance().clear();
    auto dot = [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(233, 30, 99, 102));
        p.drawEllipse(QPointF(0, 0), 3, 3);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(0, 0), 1, 1);
    };
    const ShapeStamps::Key key{42, 0, 0};
    const QRectF extent(-3.5, -3.5, 7, 7);
    const double shift = 0.3; // the plot's translation
    const QPointF moved = at + QPointF(17, 9) / dpr;
    QImage stamped = canvas(dpr), drawn = canvas(dpr);
    {
        QPainter p(&stamped);
        p.translate(shift, 0);
        ShapeStamps::instance().stamp(p, at, key, extent, dot);
        ShapeStamps::instance().stamp(p, moved, key, extent, dot);
    }
    QCOMPARE(ShapeStamps::instance().size(), 1);
    {
        QPainter p(&drawn);
        p.setRenderHint(QPainter::Antialiasing);
        for (QPointF c : {at, moved}) {
            const QPointF device = (c + QPointF(shift, 0)) * dpr;
            const QPointF quarter(std::floor(device.x() * 4 + 0.5), std::floor(device.y() * 4 + 0.5));
            p.save();
            p.translate(quarter / (4 * dpr));
            dot(p);
            p.restore();
        }
    }
    // Blending the prepared picture rounds once more than drawing in place.
    const QString diff = difference(stamped, drawn, 2);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

QTEST_MAIN(TstChartDrawing)
#include "tst_chart_drawing.moc"

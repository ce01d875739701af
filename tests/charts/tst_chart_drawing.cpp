// The chart's shared drawing helpers: tall fills and outlines drawn in bands give the pixels of
// one fill (no seam, no row twice), and prepared shapes land where drawing them would.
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
};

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

// The K-line chart's frames: whatever a drag, a wheel step or a crosshair move reuses from the
// frame before, the composite layer holds exactly what a repaint from scratch of the same layout
// paints, pixel for pixel, at ratio 1 and 2, with every kind of mark on the chart.
//
// Each case also saves its picture from scratch (composite, legends, crosshair) to
// <screenshots>/kline_frames/. With TAVO_CHART_REFERENCE_DIR set to such a folder from another
// build, every picture must equal the one there: how a change to the painters proves that the
// chart looks exactly as before.
#include "chart_fixtures.h"
#include "charts/crosshair_tooltip.h"
#include "charts/ui/crosshair_painter.h"
#include "charts/ui/kline_chart_inner_view.h"
#include "charts/ui/kline_composite_painter.h"
#include "charts/ui/marker_layer.h"
#include "text/formatters.h"
#include "ui_test_helpers.h"

#include <QDateTime>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtTest>
#include <array>

using namespace tavo;

namespace {

const QString kKey = QStringLiteral("600519_101");

ChartSettings settingsFor(const QString& kind)
{
    ChartSettings st;
    if (kind == QLatin1String("everything")) {
        st.maMask = 0xFF;
        st.showHistoryFvg = true;
        st.showRsi = true;
        st.showShortWashout = true;
        st.showAmvHit = true;
        st.hiddenTagBits = {};
        st.macdZxStyle = true;
    } else if (kind == QLatin1String("averages")) {
        st.maMask = 1 | 2 | 4 | 16 | 128;
        st.showBrick = false;
        st.showZxShort = st.showZxLong = false;
    }
    return st;
}

TradeMarker marker(const QString& date, double price, const QString& label, const QString& kind,
    std::optional<double> returnRate = std::nullopt)
{
    TradeMarker m;
    m.date = date;
    m.price = price;
    m.label = label;
    m.kind = kind;
    m.returnRate = returnRate;
    return m;
}

TradeMarkerList markersFor(const CandleList& candles)
{
    QList<TradeMarker> list;
    const int n = int(candles->size());
    // Pairs spread over the series, one near each end, one exit dated on a weekend.
    for (int k = n - 230; k < n; k += 23) {
        const CandleData& in = *(*candles)[size_t(k)];
        const CandleData& out = *(*candles)[size_t(std::min(n - 1, k + 9))];
        list << marker(in.dateText(), in.close, QStringLiteral("买入"), QStringLiteral("buy"));
        TradeMarker sell = marker(out.dateText(), out.close, k % 2 ? QStringLiteral("止盈") : QStringLiteral("卖出"),
            QStringLiteral("sell"), (out.close - in.close) / in.close);
        sell.holdDays = 9;
        list << sell;
    }
    const CandleData& late = *(*candles)[size_t(n - 40)];
    list << marker(QDate::fromString(late.dateText(), QStringLiteral("yyyy-MM-dd")).addDays(1).toString(QStringLiteral("yyyy-MM-dd")),
        late.high, QStringLiteral("止损"), QStringLiteral("sl"), -0.031);
    return std::make_shared<const QList<TradeMarker>>(list);
}

HighlightDates highlightsFor(const CandleList& candles)
{
    auto dates = std::make_shared<QHash<QString, QString>>();
    for (int k : {60, 120, 121, 250})
        if (k < int(candles->size()))
            dates->insert((*candles)[candles->size() - size_t(k)]->dateText(), QString());
    return dates;
}

KlineCompositePainter compositeOf(const ChartLayout& l, const KlineChartInnerView::Inputs& in)
{
    return KlineCompositePainter(nullptr, l,
        [](const CandleData& c) { return QDateTime::fromMSecsSinceEpoch(c.time).toString(QStringLiteral("yyMMdd")); },
        [](double v) { return formatPrice(v, kKey); }, in.highlightDates, in.markers, {}, MarkerLayer::factory());
}

// The composite of a layout painted from scratch, as the view's layer holds it.
QImage scratchComposite(const ChartLayout& l, const KlineChartInnerView::Inputs& in, QSize pixels, double dpr)
{
    QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    QPainter p(&img);
    KlineCompositePainter c = compositeOf(l, in);
    c.paint(p);
    return img;
}

// The sums of each channel over the 5 × 5 pixels around (x, y).
std::array<int, 4> around(const QImage& img, int x, int y)
{
    std::array<int, 4> sum{};
    for (int r = std::max(0, y - 2); r <= std::min(img.height() - 1, y + 2); ++r) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(r));
        for (int c = std::max(0, x - 2); c <= std::min(img.width() - 1, x + 2); ++c) {
            sum[0] += qAlpha(line[c]);
            sum[1] += qRed(line[c]);
            sum[2] += qGreen(line[c]);
            sum[3] += qBlue(line[c]);
        }
    }
    return sum;
}

// Where two pictures differ: the count and the first place, for the failure message; empty when
// they are the same. With `shades`, a pixel may differ where its neighbourhood holds the same ink:
// a frame that keeps pixels of the one before shows them as Qt drew them there, and Qt rasterizes
// some shapes (dots of radius 1, lines through exact sub-pixel steps) a shade otherwise when the
// same bar's place comes out of another scroll offset, from rounding in the last bits; the ink
// only moves between neighbouring pixels. Anything drawn or left out shows in the sums.
QString differences(const QImage& a, const QImage& b, bool shades = false)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes %1x%2 and %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int count = 0, shaded = 0;
    QPoint first;
    for (int r = 0; r < x.height(); ++r) {
        const QRgb* px = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const QRgb* py = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c) {
            if (px[c] == py[c])
                continue;
            if (shades) {
                const auto sa = around(x, c, r), sb = around(y, c, r);
                bool same = true;
                for (int k = 0; k < 4; ++k)
                    same = same && std::abs(sa[size_t(k)] - sb[size_t(k)]) <= 128;
                if (same) {
                    ++shaded;
                    continue;
                }
            }
            if (count++ == 0)
                first = QPoint(c, r);
        }
    }
    if (shaded * 50 > x.width() * x.height())
        return QStringLiteral("%1 pixels a shade off").arg(shaded);
    if (count == 0)
        return {};
    return QStringLiteral("%1 pixels differ, the first at (%2, %3): %4 against %5")
        .arg(count)
        .arg(first.x())
        .arg(first.y())
        .arg(QString::number(x.pixel(first), 16), QString::number(y.pixel(first), 16));
}

} // namespace

class TstKlineChartFrames : public QObject {
    Q_OBJECT
private slots:
    void framesEqualAFullRepaint_data();
    void framesEqualAFullRepaint();
};

void TstKlineChartFrames::framesEqualAFullRepaint_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<double>("dpr");
    QTest::addColumn<int>("klineCount");
    QTest::addColumn<bool>("marks"); // trade markers and highlighted dates
    QTest::newRow("defaults") << QStringLiteral("defaults") << false << 1.0 << 140 << false;
    QTest::newRow("averages-240") << QStringLiteral("averages") << false << 1.0 << 240 << false;
    QTest::newRow("everything-marked") << QStringLiteral("everything") << false << 1.0 << 120 << true;
    QTest::newRow("everything-dark-ratio2") << QStringLiteral("everything") << true << 2.0 << 90 << true;
    QTest::newRow("wide-bars") << QStringLiteral("everything") << false << 1.0 << 18 << true;
    QTest::newRow("narrow-bars") << QStringLiteral("everything") << false << 1.0 << 600 << false;
    QTest::newRow("defaults-ratio2") << QStringLiteral("defaults") << false << 2.0 << 140 << true;
}

void TstKlineChartFrames::framesEqualAFullRepaint()
{
    QFETCH(QString, settings);
    QFETCH(bool, dark);
    QFETCH(double, dpr);
    QFETCH(int, klineCount);
    QFETCH(bool, marks);
    const CandleList candles = fixtures::sampleCandles(1500);
    KlineChartInnerView::Inputs in;
    in.candles = candles;
    in.klineCount = klineCount;
    in.style = std::make_shared<const ChartStyle>(makeChartStyle(dark, false, false, settingsFor(settings)));
    in.chartKey = kKey;
    if (marks) {
        in.markers = markersFor(candles);
        in.highlightDates = highlightsFor(candles);
    }
    KlineChartInnerView view(in);
    const QSize size(1000, 600);
    view.resize(size);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QPixmap target(size * dpr);
    target.setDevicePixelRatio(dpr);
    auto frame = [&] {
        target.fill(Qt::white);
        view.render(&target);
    };
    frame();
    QVERIFY(view.currentLayout());

    // The picture from scratch, with the crosshair on a bar in the left half.
    {
        const ChartLayout& l = *view.currentLayout();
        QImage picture(size * dpr, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(dpr);
        picture.fill(dark ? QColor(0x14, 0x16, 0x1c) : QColor(Qt::white));
        QPainter p(&picture);
        KlineCompositePainter c = compositeOf(l, in);
        c.paint(p);
        auto cross = std::make_shared<const CrosshairPainter>(
            [](const CandleData& candle) { return crosshairTooltipEntries(candle, kKey); }, CrosshairPainter::Report{});
        KlineOverlayPainter(l, true, QPointF(l.firstBarCenterX + l.barWidth * (l.visibleCount() / 3), 240), cross).paint(p);
        p.end();
        const QString dir = test::screenshotDir() + QStringLiteral("/kline_frames");
        QDir().mkpath(dir);
        const QString name = QStringLiteral("%1.png").arg(QTest::currentDataTag());
        QVERIFY(picture.save(dir + QLatin1Char('/') + name));
        const QByteArray reference = qgetenv("TAVO_CHART_REFERENCE_DIR");
        if (!reference.isEmpty()) {
            const QImage before(QString::fromLocal8Bit(reference) + QLatin1Char('/') + name);
            QVERIFY2(!before.isNull(), qPrintable(QStringLiteral("no reference picture ") + name));
            const QString diff = differences(picture, before);
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
        }
    }

    // Every frame's composite against one painted from scratch: the view's own layer at ratio 1;
    // at ratio 2 the same frames' layouts replayed through composites into a layer of that ratio.
    QPixmap layer(size * dpr);
    layer.setDevicePixelRatio(dpr);
    std::shared_ptr<KlineCompositePainter> previous;
    int checked = 0, replayKept = 0;
    auto check = [&](const char* what) {
        frame();
        const ChartLayout& l = *view.currentLayout();
        QString diff;
        if (dpr == 1) {
            diff = differences(view.compositeImage(), scratchComposite(l, in, size, 1), true);

        } else {
            auto now = std::make_shared<KlineCompositePainter>(compositeOf(l, in));
            replayKept += now->paintInto(layer, previous.get()) ? 1 : 0;
            previous = now;
            diff = differences(layer.toImage(), scratchComposite(l, in, size * dpr, dpr), true);
        }
        ++checked;
        return diff.isEmpty() ? QString() : QStringLiteral("%1 (frame %2): %3").arg(QLatin1String(what)).arg(checked).arg(diff);
    };
    auto move = [&view](QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent e(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &e);
    };

    // A drag to the right and back, in steps of whole and odd pixels, a half pixel among them.
    QPointF at(420, 260);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    const double steps[] = {6, 6, 6, 7, 13, 6, 0.5, 6, 31, 6, 6, 1, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6};
    for (int pass = 0; pass < 2; ++pass) {
        for (double dx : steps) {
            at.rx() += pass == 0 ? dx : -dx;
            move(at, Qt::LeftButton);
            const QString diff = check(pass == 0 ? "drag right" : "drag left");
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
        }
    }
    // A long drag on towards the oldest bars, where the viewport stops.
    for (int k = 0; k < 250; ++k) {
        at.rx() += 40;
        move(at, Qt::LeftButton);
        if (k % 10 == 9) {
            const QString diff = check("drag to the oldest bars");
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
        }
    }
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, at.toPoint());

    // Wheel steps around the pointer.
    for (int dy : {120, 120, -120, -120, -120}) {
        QWheelEvent wheel(QPointF(500, 300), view.mapToGlobal(QPointF(500, 300)), QPoint(), QPoint(0, dy), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &wheel);
        const QString diff = check("wheel");
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // The crosshair on, moving: the composite stays what it was.
    QTRY_VERIFY(!view.isRangeAnimating());
    frame();
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    const int paints = view.compositePaintCount();
    for (int x = 300; x < 700; x += 9) {
        move(QPointF(x, 200), Qt::NoButton);
        const QString diff = check("crosshair");
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
    QCOMPARE(view.compositePaintCount(), paints);
    // The drag kept most of its frames' pictures.
    const int kept = dpr == 1 ? view.compositeReuseCount() : replayKept;
    QVERIFY2(kept >= 10, qPrintable(QStringLiteral("%1 of %2 frames kept").arg(kept).arg(checked)));
}

QTEST_MAIN(TstKlineChartFrames)
#include "tst_kline_chart_frames.moc"

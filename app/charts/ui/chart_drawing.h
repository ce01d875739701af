#pragma once
// Drawing operations every chart painter shares: dashed lines and laid-out texts from one
// process-wide least-recently-used cache.
#include "charts/chart_style.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <cmath>
#include <QPointF>
#include <QPolygonF>
#include <QSizeF>
#include <QGlyphRun>
#include <QList>
#include <QString>
#include <list>
#include <optional>
#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;
class QPen;

namespace tavo {

// Segments of length `dash` every dash + gap px; floor(length / (dash + gap)) of them.
void drawDashedLine(QPainter& p, QPointF from, QPointF to, const QPen& pen, double dash = 4, double gap = 3);
// Dashes of `dash` separated by `gap` from the start; the last one is cut at the end.
void drawDashedSegment(QPainter& p, QPointF from, QPointF to, const QPen& pen, double dash, double gap);
// Pixel-snapped coordinate for a hairline of `width` so that 1 px strokes stay crisp.
double crispCoordinate(double v, double width = 1.0);

QFont chartFont(const ChartTextStyle& style);
// The body face of the theme at a pixel size and weight (menus and settings rows); numeric: the
// figures stack with even digits.
QFont chartUiFont(int pixelSize, int weight = 400, bool numeric = false);

// A laid-out, left-to-right text of one or more lines.
class LaidOutText {
public:
    LaidOutText(const QString& text, const ChartTextStyle& style);

    double width() const { return m_size.width(); }
    double height() const { return m_size.height(); }
    QSizeF size() const { return m_size; }
    // Lines left-aligned, or centred on the widest line.
    void draw(QPainter& p, QPointF topLeft, bool centred = false) const;
    void draw(QPainter& p, QPointF topLeft, QRgb color, bool centred = false) const;

private:
    struct Line {
        QList<QGlyphRun> runs;
        double width = 0;
    };
    QFont m_font;
    QRgb m_color;
    double m_lineHeight;
    QSizeF m_size;
    std::vector<Line> m_lines;
};

class TextLayoutCache {
public:
    static constexpr size_t kCapacity = 384;
    // The overlay's own cache: the crosshair's values over two screens of bars.
    static constexpr size_t kOverlayCapacity = 8192;
    static TextLayoutCache& instance();
    static TextLayoutCache& overlay();

    explicit TextLayoutCache(size_t capacity = kCapacity) : m_capacity(capacity) {}

    std::shared_ptr<const LaidOutText> get(const QString& text, const ChartTextStyle& style);
    size_t size() const { return m_map.size(); }
    void clear();
    // Whether the entry is cached (tests).
    bool contains(const QString& text, const ChartTextStyle& style) const;

private:
    struct Key {
        QString text;
        ChartTextStyle style;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    using Entry = std::pair<Key, std::shared_ptr<const LaidOutText>>;
    size_t m_capacity;
    std::list<Entry> m_order; // most recent first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> m_map;
};

// Shared so that an entry evicted while a painter still holds it stays valid.
inline std::shared_ptr<const LaidOutText> layoutText(const QString& text, const ChartTextStyle& style)
{
    return TextLayoutCache::instance().get(text, style);
}

// The crosshair's and the pane legends' texts: each value is laid out once while the crosshair
// sweeps over the bars, and does not push the composite's labels out of the shared cache.
inline std::shared_ptr<const LaidOutText> layoutOverlayText(const QString& text, const ChartTextStyle& style)
{
    return TextLayoutCache::overlay().get(text, style);
}

} // namespace tavo

namespace tavo {

// The values written along an axis, placed one by one in order of importance: each is kept
// inside its band (its pane) and is left out where it would overlap one already placed, so that
// a short pane shows fewer values rather than values written over each other. Holds no memory
// beyond its few slots: it is made afresh for every frame's labels.
class AxisLabelPlacer {
public:
    static constexpr int kSlots = 8;
    AxisLabelPlacer(double bandTop, double bandBottom) : m_top(bandTop), m_bottom(bandBottom) {}
    // The top of a text `height` high centred on y, or none when it does not fit beside the others.
    std::optional<double> place(double y, double height);

private:
    double m_top;
    double m_bottom;
    double m_tops[kSlots] = {};
    double m_bottoms[kSlots] = {};
    int m_count = 0;
};

// Maps logical coordinates of a (translated) painter to device pixels, so that edges and
// hairlines land on the pixel grid at any device pixel ratio.
class PixelGrid {
public:
    explicit PixelGrid(const QPainter& p);
    // The centre of a line `width` px wide, on a device-pixel centre or edge as its width needs.
    double lineX(double x, double width = 1) const { return line(x, m_tx, width); }
    double lineY(double y, double width = 1) const { return line(y, m_ty, width); }
    // An edge on the nearest device-pixel boundary.
    double edgeX(double x) const { return nearest((x + m_tx) * m_dpr) / m_dpr - m_tx; }
    double edgeY(double y) const { return nearest((y + m_ty) * m_dpr) / m_dpr - m_ty; }
    // Halves round up, and so do values a rounding error below a half: a bar's edge lands on
    // the same pixel whichever scroll offset (a whole number of pixels away) it was worked out at.
    static double nearest(double device) { return std::floor(device + 0.5 + 1e-7); }
    // A rectangle with its edges on device pixels, at least one device pixel each way.
    QRectF snap(const QRectF& r) const;
    double dpr() const { return m_dpr; }

private:
    double line(double v, double t, double width) const;
    double m_dpr;
    double m_tx;
    double m_ty;
};

// Qt splits a fill of more than about a hundred spans (rows, mostly) over its thread pool and
// waits for the pieces: on a busy machine each hand-off costs 0.1 to 0.3 ms, far more than the
// chart's fills. Tall fills and outlines go in bands that stay under it.
constexpr int kFillBandRows = 64;
constexpr int kStrokeBandRows = 16;

// Fills a rectangle already on device pixels without antialiasing: the same pixels, and Qt's fast
// path (an antialiased fill of a rectangle whose edges miss the grid by a rounding error is slow).
void fillPixelRect(QPainter& p, const QRectF& snapped, const QColor& color);

// A filled rounded box (labels, tooltips, zones) moved onto device pixels, without outline.
void fillRoundedBox(QPainter& p, const QRectF& box, double radius, const QColor& color);

// Whether a rectangle (painter coordinates) can show through the painter's clip: a frame that
// repaints a strip of the chart skips what lies wholly outside it.
bool reachesClip(const QPainter& p, const QRectF& r);
// The visible candles [first, last] that a line through candle centres (i × barWidth in the
// plot's translated coordinates) needs inside the painter's clip, one more each side.
std::pair<int, int> candlesInClip(const QPainter& p, int count, double barWidth);

// Antialiasing on for a scope (the chart's bar passes run without it), as it was after.
class AntialiasingOn {
public:
    explicit AntialiasingOn(QPainter& p);
    ~AntialiasingOn();
    AntialiasingOn(const AntialiasingOn&) = delete;
    AntialiasingOn& operator=(const AntialiasingOn&) = delete;

private:
    QPainter& m_painter;
    bool m_was;
};

// The grids' hairline: 0.2 px in `color` from x = 0 to `width` at y (a pixel-snapped centre),
// antialiased as it always was, but blitted from a prepared strip of those pixels.
constexpr double kGridLineWidth = 0.2;
void drawGridLine(QPainter& p, double y, double width, QRgb color);

enum class BarCorners { All, Top, Bottom };

// A bar (candle body, volume, MACD, brick): filled solid, or hollow (fill at 15 %, outline at
// 90 %, 1.2 px), with the given rounded corners. `alphaScale` multiplies every alpha.
void drawBar(QPainter& p, const QRectF& rect, QRgb color, double radius, bool hollow, BarCorners corners,
    double alphaScale = 1.0);

QColor colorWithAlpha(QRgb c, double alpha);

// A 1 px line pen for series polylines: at a device pixel ratio of 1 a cosmetic pen, which Qt
// rasterises far faster than a stroked outline and which looks the same there.
QPen seriesPen(const QPainter& p, const QColor& color, double width = 1.0);

// A filled dot without outline.
void drawDot(QPainter& p, QPointF at, double radius, const QColor& color);
// A polyline with round caps and joins; a single point is drawn as a point of that width.
void drawRoundPolyline(QPainter& p, const QPolygonF& points, const QColor& color, double width);
// The same pixels for a long line at a fraction of the cost: stroked in strips of a few device
// columns, each clipped to its own (one fill of a long antialiased outline is re-read for every
// band the rasteriser splits it into). Points rising in x; any other line is stroked whole.
void drawLongPolyline(QPainter& p, const QPolygonF& points, const QColor& color, double width);
// A polyline as columns `columnWidth` wide can show it: where several points fall in one column,
// only the first, the lowest, the highest and the last of them, in their order.
QPolygonF reduceToColumns(const QPolygonF& points, double columnWidth);
// The columns a plotted curve is reduced to, in device pixels: a quarter, as four points a whole
// pixel would move the antialiased edges of a steep, jagged line visibly.
constexpr double kEquityColumnWidth = 0.25;

} // namespace tavo

/*
 * Paints chart text, lines, bars and dots, placing edges on device pixels and splitting tall or
 * long shapes into small pieces. PixelGrid derives the snapping from the painter's pixel ratio and
 * translation; bars and boxes pass through it and are then filled plainly or with rounded corners.
 * Text is shaped once into a LaidOutText, kept in a TextLayoutCache and drawn from its glyph runs.
 * The caches and the grid strips are static state changed without a lock, so callers must stay on
 * one thread. Many of the functions leave their own pen or brush set on the painter.
 */
#include "charts/ui/chart_drawing.h"

#include "theme/theme_text_style.h"

#include <QFontMetricsF>
#include <QHashFunctions>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <functional>

namespace tavo {

// First come, first served: a label that would come within 1 px of an earlier one gets no place,
// so the important labels must be placed first. With one at 100 to 116, a top of 116.5 is refused
// and 117 is accepted.
std::optional<double> AxisLabelPlacer::place(double y, double height)
{
    if (m_count >= kSlots)
        return std::nullopt;
    // The inner max keeps the upper limit from falling below m_top when the label is taller than
    // the area, which std::clamp requires.
    const double top = std::clamp(y - height / 2, m_top, std::max(m_top, m_bottom - height));
    for (int k = 0; k < m_count; ++k)
        if (top < m_bottoms[k] + 1 && top + height > m_tops[k] - 1)
            return std::nullopt;
    m_tops[m_count] = top;
    m_bottoms[m_count] = top + height;
    ++m_count;
    return top;
}

// Draws whole dash and gap periods and leaves the remainder blank: length 20 with dash 4 and gap 3
// gives dashes at 0 to 4 and 7 to 11, and nothing from 14 on. A line shorter than one period draws
// nothing.
void drawDashedLine(QPainter& p, QPointF from, QPointF to, const QPen& pen, double dash, double gap)
{
    const QLineF line(from, to);
    const double len = line.length();
    const double step = dash + gap;
    if (!(len > 0) || !(step > 0) || !std::isfinite(len))
        return;
    const int count = int(std::floor(len / step));
    if (count <= 0)
        return;
    const QPointF unit = (to - from) / len;
    QVarLengthArray<QLineF, 64> segs;
    for (int k = 0; k < count; ++k) {
        const QPointF a = from + unit * (k * step);
        segs.append(QLineF(a, a + unit * dash));
    }
    p.setPen(pen);
    p.drawLines(segs.constData(), int(segs.size()));
}

// Unlike drawDashedLine it carries on to the end and shortens the last dash: length 16 with dash 4
// and gap 3 ends with a dash from 14 to 16. The dash must be positive, or the loop would not
// advance when the gap is 0.
void drawDashedSegment(QPainter& p, QPointF from, QPointF to, const QPen& pen, double dash, double gap)
{
    const QLineF line(from, to);
    const double len = line.length();
    if (!(len > 0) || !(dash > 0) || gap < 0 || !std::isfinite(len))
        return;
    const QPointF unit = (to - from) / len;
    QVarLengthArray<QLineF, 64> segs;
    for (double d = 0; d < len; d += dash + gap)
        segs.append(QLineF(from + unit * d, from + unit * std::min(d + dash, len)));
    p.setPen(pen);
    p.drawLines(segs.constData(), int(segs.size()));
}

// A line of odd width is centred on a pixel and one of even width on a pixel edge, so both cover
// whole pixels: 10.3 becomes 10.5 for width 1 and 10 for width 2. It works in logical pixels;
// PixelGrid::line does the same in device pixels.
double crispCoordinate(double v, double width)
{
    const int w = int(std::lround(width));
    return (w % 2 == 1) ? std::floor(v) + 0.5 : std::round(v);
}

QFont chartUiFont(int pixelSize, int weight, bool numeric)
{
    const ThemeTextStyle base = numeric ? themeNumberTextStyle(false) : themeBodyTextStyle(false);
    return base.withSize(pixelSize).withWeight(weight).toFont();
}

QFont chartFont(const ChartTextStyle& style)
{
    // Looked up on the first call and kept for the life of the process.
    static const QStringList families = fontFamiliesFor(themeBodyTextStyle(false).family);
    QFont f;
    f.setFamilies(families);
    // Whole pixel sizes keep glyphs on the pixel grid; the fractional sizes round half up.
    f.setPixelSize(std::max(1, int(std::floor(style.size + 0.5))));
    f.setWeight(QFont::Weight(std::clamp(style.weight, 100, 900)));
    if (style.letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return f;
}

LaidOutText::LaidOutText(const QString& text, const ChartTextStyle& style)
    : m_font(chartFont(style)), m_color(style.color)
{
    // Shaped once: the glyph runs carry the positions every later draw uses.
    const QFontMetricsF fm(m_font);
    // Each line gets the font's full height, so an empty line between two breaks still takes its
    // space.
    m_lineHeight = fm.height();
    double w = 0;
    const QStringList parts = text.split(QLatin1Char('\n'));
    for (const QString& part : parts) {
        QTextLayout layout(part, m_font);
        layout.setCacheEnabled(false);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        Line l;
        l.width = line.isValid() ? line.horizontalAdvance() : 0;
        l.runs = layout.glyphRuns();
        w = std::max(w, l.width);
        m_lines.push_back(std::move(l));
    }
    m_size = QSizeF(w, m_lineHeight * double(m_lines.size()));
}

void LaidOutText::draw(QPainter& p, QPointF topLeft, bool centred) const { draw(p, topLeft, m_color, centred); }

void LaidOutText::draw(QPainter& p, QPointF topLeft, QRgb color, bool centred) const
{
    // The box is widened by 2 because glyphs can reach past their advance width.
    if (!reachesClip(p, QRectF(topLeft, m_size).adjusted(-2, -2, 2, 2)))
        return;
    p.setPen(QColor::fromRgba(color));
    double y = topLeft.y();
    for (const Line& l : m_lines) {
        const double x = centred ? topLeft.x() + (m_size.width() - l.width) / 2 : topLeft.x();
        // The runs hold positions relative to the top left of their line, so y is the line's top
        // and not its baseline.
        for (const QGlyphRun& run : l.runs)
            p.drawGlyphRun(QPointF(x, y), run);
        y += m_lineHeight;
    }
}

// The colour is part of the key, so the same text in two colours takes two entries.
size_t TextLayoutCache::KeyHash::operator()(const Key& k) const
{
    return qHashMulti(0, k.text, k.style.size, k.style.color, k.style.weight, k.style.letterSpacing);
}

TextLayoutCache& TextLayoutCache::instance()
{
    static TextLayoutCache cache;
    return cache;
}

// A separate cache with its own capacity, so its texts do not push out those of instance().
TextLayoutCache& TextLayoutCache::overlay()
{
    static TextLayoutCache cache(kOverlayCapacity);
    return cache;
}

// Keeps the most recently used entry at the front of m_order, while m_map points into that list.
// Moving a list node leaves its iterator valid, so a hit needs no change to the map. The returned
// pointer shares ownership, so a layout stays alive for its holder after it is evicted.
std::shared_ptr<const LaidOutText> TextLayoutCache::get(const QString& text, const ChartTextStyle& style)
{
    Key key{text, style};
    auto it = m_map.find(key);
    if (it != m_map.end()) {
        if (it->second != m_order.begin())
            m_order.splice(m_order.begin(), m_order, it->second);
        return it->second->second;
    }
    if (m_map.size() >= m_capacity) {
        // The map entry goes first because its key is read from the list node that pop_back
        // destroys. The capacity must be at least 1, or there would be no last entry here.
        m_map.erase(m_order.back().first);
        m_order.pop_back();
    }
    m_order.emplace_front(key, std::make_shared<const LaidOutText>(text, style));
    m_map.emplace(std::move(key), m_order.begin());
    return m_order.front().second;
}

void TextLayoutCache::clear()
{
    m_map.clear();
    m_order.clear();
}

// Does not count as a use: the eviction order stays as it was.
bool TextLayoutCache::contains(const QString& text, const ChartTextStyle& style) const
{
    return m_map.count(Key{text, style}) > 0;
}

} // namespace tavo

namespace tavo {


// Reads the ratio and translation once, so a grid must be made again after the painter is moved.
// Scaling and rotation are not taken into account.
PixelGrid::PixelGrid(const QPainter& p)
{
    const QPaintDevice* dev = p.device();
    m_dpr = dev ? dev->devicePixelRatioF() : 1.0;
    if (!(m_dpr > 0))
        m_dpr = 1.0;
    const QTransform t = p.worldTransform();
    m_tx = t.dx();
    m_ty = t.dy();
}

double PixelGrid::line(double v, double t, double width) const
{
    const int deviceWidth = std::max(1, int(std::lround(width * m_dpr)));
    const double d = (v + t) * m_dpr;
    // The 1e-7 keeps a product that lands just under a whole number from dropping a full pixel. At
    // ratio 1.25 a line of width 1 is one device pixel wide, so 10.3 with no translation goes to
    // 12.875, then 12.5, and returns as 10.0.
    const double snapped = (deviceWidth % 2 == 1) ? std::floor(d + 1e-7) + 0.5 : nearest(d);
    return snapped / m_dpr - t;
}

QRectF PixelGrid::snap(const QRectF& r) const
{
    double l = edgeX(r.left());
    double rt = edgeX(r.right());
    double t = edgeY(r.top());
    double b = edgeY(r.bottom());
    const double px = 1.0 / m_dpr;
    // A side that would vanish grows right or down to one device pixel, so a very thin bar still
    // shows.
    if (rt - l < px)
        rt = l + px;
    if (b - t < px)
        b = t + px;
    return QRectF(QPointF(l, t), QPointF(rt, b));
}

QPen seriesPen(const QPainter& p, const QColor& color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    const QPaintDevice* dev = p.device();
    const double dpr = dev ? dev->devicePixelRatioF() : 1.0;
    // A cosmetic pen ignores the painter's transform, so it is used only where nothing but a
    // translation applies and the line is exactly one device pixel wide, such as width 0.5 at
    // ratio 2.
    if (std::abs(width * dpr - 1.0) < 1e-9 && p.worldTransform().type() <= QTransform::TxTranslate) {
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
    }
    return pen;
}

namespace {

double deviceRatio(const QPainter& p)
{
    const QPaintDevice* dev = p.device();
    return dev && dev->devicePixelRatioF() > 0 ? dev->devicePixelRatioF() : 1.0;
}

// Calls paint for each band of at most `rows` device rows of r, top to bottom.
template <class Paint>
void inBands(const QRectF& r, double dpr, int rows, Paint&& paint)
{
    const double band = rows / dpr;
    // Written so that NaN also takes the single call; an infinite height must too, because the
    // loop below would not end. At ratio 2, 32 rows are 16 logical units, and a height of 40 is
    // painted as 16, 16 and 8.
    if (!(r.height() > band) || !std::isfinite(r.height())) {
        paint(r);
        return;
    }
    for (double top = r.top(); top < r.bottom(); top += band)
        paint(QRectF(QPointF(r.left(), top), QPointF(r.right(), std::min(top + band, r.bottom()))));
}

} // namespace

// Expects a rectangle whose edges PixelGrid has already snapped, and gives the caller's
// antialiasing hint back afterwards.
void fillPixelRect(QPainter& p, const QRectF& snapped, const QColor& color)
{
    // Without antialiasing Qt rounds the edges onto the same device pixels itself.
    const bool aa = p.testRenderHint(QPainter::Antialiasing);
    if (aa)
        p.setRenderHint(QPainter::Antialiasing, false);
    inBands(snapped, deviceRatio(p), kFillBandRows, [&p, &color](const QRectF& band) { p.fillRect(band, color); });
    if (aa)
        p.setRenderHint(QPainter::Antialiasing, true);
}

// Changes the hint for the lifetime of the object and restores it only if it was off before. The
// painter must outlive the object.
AntialiasingOn::AntialiasingOn(QPainter& p) : m_painter(p), m_was(p.testRenderHint(QPainter::Antialiasing))
{
    if (!m_was)
        p.setRenderHint(QPainter::Antialiasing, true);
}

AntialiasingOn::~AntialiasingOn()
{
    if (!m_was)
        m_painter.setRenderHint(QPainter::Antialiasing, false);
}

namespace {

struct GridStripKey {
    double width;
    QRgb color;
    double dpr;
    double phase;
    bool operator==(const GridStripKey&) const = default;
};

// The grid's hairline rendered once, a few device rows tall, with its centre `phase` below the
// third row's top.
QImage renderGridStrip(const GridStripKey& k)
{
    // Five rows leave room on both sides of the third, which holds the line. The ratio is set
    // before painting starts, so the drawing below uses logical units: at ratio 2 and phase 0.5, y
    // is 1.25, the middle of that row.
    QImage strip(int(std::ceil((k.width + 0.2) * k.dpr)) + 2, 5, QImage::Format_ARGB32_Premultiplied);
    strip.setDevicePixelRatio(k.dpr);
    strip.fill(Qt::transparent);
    QPainter sp(&strip);
    sp.setRenderHint(QPainter::Antialiasing, true);
    const double y = (2 + k.phase) / k.dpr;
    sp.setPen(QPen(QColor::fromRgba(k.color), kGridLineWidth));
    sp.drawLine(QPointF(0, y), QPointF(k.width, y));
    return strip;
}

} // namespace

void drawGridLine(QPainter& p, double y, double width, QRgb color)
{
    const QPaintDevice* dev = p.device();
    const double dpr = dev && dev->devicePixelRatioF() > 0 ? dev->devicePixelRatioF() : 1.0;
    const QTransform t = p.worldTransform();
    const double deviceY = (y + t.dy()) * dpr;
    const double phase = deviceY - std::floor(deviceY);
    // A stored strip matches direct drawing only for an opaque painter with normal blending and no
    // horizontal shift. Limiting the phase to 0 and 0.5 also keeps the number of different strips
    // small; other positions are drawn directly.
    const bool plain = t.type() <= QTransform::TxTranslate && t.dx() == 0 && p.opacity() == 1
        && p.compositionMode() == QPainter::CompositionMode_SourceOver && std::isfinite(deviceY)
        && (phase == 0 || phase == 0.5);
    if (!plain) {
        const AntialiasingOn aa(p);
        p.setPen(QPen(QColor::fromRgba(color), kGridLineWidth));
        p.drawLine(QPointF(0, y), QPointF(width, y));
        return;
    }
    // The same pixels as the antialiased hairline, moved by whole device rows: no rasterizing.
    static std::vector<std::pair<GridStripKey, QImage>> strips;
    const GridStripKey key{width, color, dpr, phase};
    auto it = std::find_if(strips.begin(), strips.end(), [&key](const auto& e) { return e.first == key; });
    if (it == strips.end()) {
        // Drops the strip added first, whether or not it was used lately, so the linear search
        // above stays short.
        if (strips.size() >= 16)
            strips.erase(strips.begin());
        strips.emplace_back(key, renderGridStrip(key));
        it = strips.end() - 1;
    }
    // The strip starts two rows above the line's row. With ratio 2, translation 10 and y 30.25,
    // deviceY is 80.5 and row is 78, which is 29 in logical units; the strip's own 1.25 brings the
    // line back to 30.25.
    const double row = std::floor(deviceY) - 2;
    p.drawImage(QPointF(0, row / dpr - t.dy()), it->second);
}

QColor colorWithAlpha(QRgb c, double alpha)
{
    QColor col = QColor::fromRgba(c);
    // Scales the colour's own alpha instead of replacing it: 0.5 on an alpha of 128 gives about
    // 0.25.
    col.setAlphaF(float(std::clamp(alpha * qAlpha(c) / 255.0, 0.0, 1.0)));
    return col;
}

namespace {

QPainterPath barPath(const QRectF& r, double radius, BarCorners corners)
{
    QPainterPath path;
    if (corners == BarCorners::All) {
        path.addRoundedRect(r, radius, radius);
        return path;
    }
    // Two rounded corners share the width but just one lies on each vertical side, so the radius
    // may use the full height but only half the width.
    const double rr = std::min({radius, r.width() / 2, r.height()});
    if (corners == BarCorners::Top) {
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top() + rr);
        path.quadTo(r.left(), r.top(), r.left() + rr, r.top());
        path.lineTo(r.right() - rr, r.top());
        path.quadTo(r.right(), r.top(), r.right(), r.top() + rr);
        path.lineTo(r.right(), r.bottom());
    } else {
        path.moveTo(r.left(), r.top());
        path.lineTo(r.right(), r.top());
        path.lineTo(r.right(), r.bottom() - rr);
        path.quadTo(r.right(), r.bottom(), r.right() - rr, r.bottom());
        path.lineTo(r.left() + rr, r.bottom());
        path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - rr);
    }
    path.closeSubpath();
    return path;
}

} // namespace

namespace {

// A rounded shape whose straight edges lie on device pixels, drawn by `shape` with the brush
// set: the rows of its corners antialiased, the rows between them filled plainly (the same
// pixels: those rows are covered wholly), so that no single fill grows past a band.
void fillRounded(QPainter& p, const QRectF& r, double radius, BarCorners corners, const QColor& color,
    const std::function<void()>& shape)
{
    const double dpr = deviceRatio(p);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    if (r.height() * dpr <= kFillBandRows) {
        const AntialiasingOn aa(p);
        shape();
        return;
    }
    // Rounded up to whole device rows so that the clip edges fall between pixels: radius 3 at
    // ratio 1.5 is 4.5 rows and becomes 5.
    const double cap = std::ceil(std::min(radius, r.height() / 2) * dpr) / dpr;
    const bool top = corners != BarCorners::Bottom;
    const bool bottom = corners != BarCorners::Top;
    auto corner = [&](const QRectF& rows) {
        p.save();
        // Intersecting keeps the caller's clip in force, and save and restore confine the change
        // to this corner.
        p.setClipRect(rows, Qt::IntersectClip);
        p.setRenderHint(QPainter::Antialiasing, true);
        shape();
        p.restore();
    };
    if (top)
        corner(QRectF(r.left(), r.top(), r.width(), cap));
    if (bottom)
        corner(QRectF(r.left(), r.bottom() - cap, r.width(), cap));
    fillPixelRect(p, QRectF(QPointF(r.left(), top ? r.top() + cap : r.top()), QPointF(r.right(), bottom ? r.bottom() - cap : r.bottom())),
        color);
}

void fillRoundedBar(QPainter& p, const QRectF& r, double radius, BarCorners corners, const QColor& color)
{
    const QPainterPath path = barPath(r, radius, corners);
    fillRounded(p, r, radius, corners, color, [&p, &path] { p.drawPath(path); });
}

// Strokes a shape band by band: each band's few rows of outline stay one small fill.
void strokeInBands(QPainter& p, const QRectF& extent, const std::function<void()>& stroke)
{
    const double dpr = deviceRatio(p);
    if (extent.height() * dpr <= kStrokeBandRows) {
        stroke();
        return;
    }
    // The whole outline is stroked again for each band and the clip keeps that band's part, so the
    // pen and brush must be set before the call.
    inBands(extent, dpr, kStrokeBandRows, [&](const QRectF& band) {
        p.save();
        p.setClipRect(band, Qt::IntersectClip);
        stroke();
        p.restore();
    });
}

} // namespace

// Without clipping everything counts as reachable. The rectangle is in the painter's logical
// coordinates.
bool reachesClip(const QPainter& p, const QRectF& r)
{
    return !p.hasClipping() || p.clipBoundingRect().intersects(r);
}

// Returns the first and last index, both included, for candles laid out from x 0; {0, -1} means
// none. One extra candle on each side covers drawing that reaches past its slot. With barWidth 8,
// a clip from 100 to 200 and 20 candles, the result is 11 to 19.
std::pair<int, int> candlesInClip(const QPainter& p, int count, double barWidth)
{
    if (count <= 0)
        return {0, -1};
    if (!p.hasClipping() || !(barWidth > 0))
        return {0, count - 1};
    const QRectF clip = p.clipBoundingRect();
    const double first = std::floor(clip.left() / barWidth) - 1;
    const double last = std::ceil(clip.right() / barWidth) + 1;
    if (!std::isfinite(first) || !std::isfinite(last))
        return {0, count - 1};
    // Clamped as doubles, because converting an out-of-range double to int is undefined. The lower
    // limit of -1 for the last index makes a clip far left of the candles give an empty range.
    return {int(std::clamp(first, 0.0, double(count - 1))), int(std::clamp(last, -1.0, double(count - 1)))};
}

void fillRoundedBox(QPainter& p, const QRectF& box, double radius, const QColor& color)
{
    if (!box.isValid())
        return;
    const PixelGrid grid(p);
    const QRectF r = grid.snap(box);
    if (radius * grid.dpr() < 1.0) {
        fillPixelRect(p, r, color);
        return;
    }
    fillRounded(p, r, radius, BarCorners::All, color, [&p, &r, radius] { p.drawRoundedRect(r, radius, radius); });
}

// A zero width or height draws nothing, while a positive size below one device pixel is widened to
// one by the snap. A hollow bar is a 15 % fill under a 90 % outline, both scaled by alphaScale.
void drawBar(QPainter& p, const QRectF& rect, QRgb color, double radius, bool hollow, BarCorners corners,
    double alphaScale)
{
    if (!rect.isValid() || alphaScale <= 0)
        return;
    const PixelGrid grid(p);
    const QRectF r = grid.snap(rect);
    // A corner under one device pixel cannot show: plain rectangles are exact there, and much
    // cheaper than flattening a rounded path per bar.
    const bool plain = radius * grid.dpr() < 1.0 || r.width() * grid.dpr() < 2.5 || r.height() * grid.dpr() < 2.5;
    if (!hollow) {
        const QColor fill = colorWithAlpha(color, alphaScale);
        if (plain)
            fillPixelRect(p, r, fill);
        else
            fillRoundedBar(p, r, radius, corners, fill);
        return;
    }
    const double stroke = 1.2;
    if (plain)
        fillPixelRect(p, r, colorWithAlpha(color, 0.15 * alphaScale));
    else
        fillRoundedBar(p, r, radius, corners, colorWithAlpha(color, 0.15 * alphaScale));
    // The outline sits inside the bar so that neighbouring bars never bleed into each other.
    const QRectF inner = r.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    // Very small hollow bars keep just the faint fill: a width of 1 leaves nothing inside a 1.2
    // stroke.
    if (!(inner.width() > 0 && inner.height() > 0))
        return;
    const AntialiasingOn aa(p);
    QPen pen(colorWithAlpha(color, 0.9 * alphaScale), stroke);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPainterPath outline = plain ? QPainterPath() : barPath(inner, std::max(0.0, radius - stroke / 2), corners);
    strokeInBands(p, r, [&] {
        if (plain)
            p.drawRect(inner);
        else
            p.drawPath(outline);
    });
}

void drawDot(QPainter& p, QPointF at, double radius, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(at, radius, radius);
}

void drawRoundPolyline(QPainter& p, const QPolygonF& points, const QColor& color, double width)
{
    if (points.isEmpty())
        return;
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A polyline needs two points; a lone one shows as a dot through the round cap.
    if (points.size() == 1)
        p.drawPoint(points.first());
    else
        p.drawPolyline(points);
}

// Strokes a long curve as narrow vertical strips. This needs points ordered by x and a transform
// without rotation or mirroring, since a strip is found by walking the points from left to right;
// other input, and up to 8 points, goes to drawRoundPolyline.
void drawLongPolyline(QPainter& p, const QPolygonF& points, const QColor& color, double width)
{
    constexpr int kStripPixels = 16; // device columns of a strip (wider ones cost more: taller fills)
    const qsizetype n = points.size();
    const QTransform t = p.deviceTransform();
    const bool upright = t.type() <= QTransform::TxScale && t.m11() > 0;
    const bool rising = std::is_sorted(points.cbegin(), points.cend(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    if (n <= 8 || !upright || !rising || !(width > 0)) {
        drawRoundPolyline(p, points, color, width);
        return;
    }
    QPen pen(color, width);
    p.setBrush(Qt::NoBrush);
    // A bevel join costs a third of a round one and differs from it by (w/2)(1 - cos(turn/2)):
    // where every turn of a strip keeps that under a fifth of a device pixel, the strip is
    // bevelled (a smooth curve, nearly everywhere), else round.
    const double widthOnDevice = width * t.m11();
    constexpr double kTolerance = 0.2;
    // For a device width of 3, keep is 1 - 0.4 / 3 = 0.867 and limit is about 0.50, so turns of up
    // to roughly 60 degrees may be bevelled. Widths up to 0.4 give keep 0 and limit -1.
    const double keep = std::max(0.0, 1 - 2 * kTolerance / widthOnDevice); // cos(turn/2) at the limit
    const double limit = 2 * keep * keep - 1;                    // cos(turn) at the limit
    std::vector<qsizetype> sharpBefore(std::size_t(n) + 1, 0); // sharp joins among points [0, k)
    for (qsizetype k = 0; k < n; ++k) {
        bool sharp = false;
        if (k > 0 && k + 1 < n) {
            const double ux = (points[k].x() - points[k - 1].x()) * t.m11(), uy = (points[k].y() - points[k - 1].y()) * t.m22();
            const double vx = (points[k + 1].x() - points[k].x()) * t.m11(), vy = (points[k + 1].y() - points[k].y()) * t.m22();
            const double lengths = std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
            // The dot product over the lengths is the cosine of the turn, compared without
            // dividing. Repeated points have no direction and count as sharp.
            sharp = !(lengths > 0) || ux * vx + uy * vy < limit * lengths;
        }
        sharpBefore[std::size_t(k) + 1] = sharpBefore[std::size_t(k)] + (sharp ? 1 : 0);
    }
    // Strips on whole device columns, each clipped to its own: a pixel's coverage comes from the
    // one strip that holds it, stroked with every point within the pen's reach, so the pixels are
    // those of one stroke (and a translucent line is not darker where strips meet).
    const double scale = t.m11(), dx = t.dx();
    const auto toDevice = [&](double x) { return x * scale + dx; };
    const auto fromDevice = [&](double x) { return (x - dx) / scale; };
    const double reach = width; // a round join or cap reaches half the width; a margin more
    const double firstColumn = std::floor(toDevice(points.first().x() - reach));
    const double lastColumn = std::ceil(toDevice(points.last().x() + reach));
    const QRectF area = QRectF(points.boundingRect()).adjusted(-reach, -reach, reach, reach);
    const bool clipped = p.hasClipping();
    qsizetype from = 0;
    for (double column = firstColumn; column < lastColumn; column += kStripPixels) {
        const double left = fromDevice(column), right = fromDevice(column + kStripPixels);
        // The points from the last one left of the strip's reach to the first one right of it.
        while (from + 1 < n && points[from + 1].x() < left - reach)
            ++from;
        qsizetype to = from;
        while (to + 1 < n && points[to].x() <= right + reach)
            ++to;
        // Only the line's own ends show their caps; a strip's other ends lie outside its clip.
        pen.setCapStyle(from == 0 || to == n - 1 ? Qt::RoundCap : Qt::FlatCap);
        // Equal running counts mean no sharp join between the strip's ends, found without walking
        // its points again.
        const bool gentle = sharpBefore[std::size_t(to)] == sharpBefore[std::size_t(from) + 1]; // joins from+1 .. to-1
        pen.setJoinStyle(gentle ? Qt::BevelJoin : Qt::RoundJoin);
        p.setPen(pen);
        const QRectF strip(QPointF(left, area.top()), QPointF(right, area.bottom()));
        if (clipped) {
            p.save();
            p.setClipRect(strip, Qt::IntersectClip);
        } else {
            // With no clip from the caller, each strip can replace the previous one, which avoids
            // a save and restore; clipping is switched off after the loop.
            p.setClipRect(strip, Qt::ReplaceClip);
        }
        p.drawPolyline(points.constData() + from, int(to - from + 1));
        if (clipped)
            p.restore();
    }
    if (!clipped)
        p.setClipping(false);
}

// Thins a curve to at most four points per column: first, last, and those with the smallest and
// largest y, so peaks and dips survive. The ys 5, 6, 9, 2, 6 in one column become 5, 9, 2, 6.
// Points must run from left to right, since a column ends at the first point outside it.
QPolygonF reduceToColumns(const QPolygonF& points, double columnWidth)
{
    if (points.size() <= 4 || !(columnWidth > 0))
        return points;
    QPolygonF out;
    out.reserve(std::min<qsizetype>(points.size(), 4 * qsizetype(std::ceil((points.last().x() - points.first().x()) / columnWidth) + 2)));
    qsizetype i = 0;
    const qsizetype n = points.size();
    while (i < n) {
        const double column = std::floor(points[i].x() / columnWidth);
        qsizetype lo = i, hi = i, last = i;
        for (qsizetype j = i + 1; j < n && std::floor(points[j].x() / columnWidth) == column; ++j) {
            last = j;
            if (points[j].y() < points[lo].y())
                lo = j;
            if (points[j].y() > points[hi].y())
                hi = j;
        }
        // The column's points in their order, each once.
        qsizetype keep[4] = {i, std::min(lo, hi), std::max(lo, hi), last};
        // The four indexes are in ascending order, so equal ones are neighbours and comparing with
        // the previous one removes all repeats.
        qsizetype previous = -1;
        for (qsizetype k : keep)
            if (k != previous) {
                out.append(points[k]);
                previous = k;
            }
        i = last + 1;
    }
    return out;
}

} // namespace tavo

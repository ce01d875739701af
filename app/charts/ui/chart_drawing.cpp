#include "charts/ui/chart_drawing.h"

#include "theme/theme_text_style.h"

#include <QFontMetricsF>
#include <QHashFunctions>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTextLayout>
#include <cmath>

namespace tavo {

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
    p.setPen(QColor::fromRgba(color));
    double y = topLeft.y();
    for (const Line& l : m_lines) {
        const double x = centred ? topLeft.x() + (m_size.width() - l.width) / 2 : topLeft.x();
        for (const QGlyphRun& run : l.runs)
            p.drawGlyphRun(QPointF(x, y), run);
        y += m_lineHeight;
    }
}

size_t TextLayoutCache::KeyHash::operator()(const Key& k) const
{
    return qHashMulti(0, k.text, k.style.size, k.style.color, k.style.weight, k.style.letterSpacing);
}

TextLayoutCache& TextLayoutCache::instance()
{
    static TextLayoutCache cache;
    return cache;
}

TextLayoutCache& TextLayoutCache::overlay()
{
    static TextLayoutCache cache(kOverlayCapacity);
    return cache;
}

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

bool TextLayoutCache::contains(const QString& text, const ChartTextStyle& style) const
{
    return m_map.count(Key{text, style}) > 0;
}

} // namespace tavo

namespace tavo {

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
    const double snapped = (deviceWidth % 2 == 1) ? std::floor(d) + 0.5 : std::round(d);
    return snapped / m_dpr - t;
}

QRectF PixelGrid::snap(const QRectF& r) const
{
    double l = edgeX(r.left());
    double rt = edgeX(r.right());
    double t = edgeY(r.top());
    double b = edgeY(r.bottom());
    const double px = 1.0 / m_dpr;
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
    if (std::abs(width * dpr - 1.0) < 1e-9 && p.worldTransform().type() <= QTransform::TxTranslate) {
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
    }
    return pen;
}

void fillPixelRect(QPainter& p, const QRectF& snapped, const QColor& color)
{
    // Without antialiasing Qt rounds the edges onto the same device pixels itself.
    if (!p.testRenderHint(QPainter::Antialiasing)) {
        p.fillRect(snapped, color);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(snapped, color);
    p.setRenderHint(QPainter::Antialiasing, true);
}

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
        if (strips.size() >= 16)
            strips.erase(strips.begin());
        strips.emplace_back(key, renderGridStrip(key));
        it = strips.end() - 1;
    }
    const double row = std::floor(deviceY) - 2;
    p.drawImage(QPointF(0, row / dpr - t.dy()), it->second);
}

QColor colorWithAlpha(QRgb c, double alpha)
{
    QColor col = QColor::fromRgba(c);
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
        if (plain) {
            fillPixelRect(p, r, fill);
            return;
        }
        const AntialiasingOn aa(p);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(barPath(r, radius, corners));
        return;
    }
    const double stroke = 1.2;
    const AntialiasingOn aa(p);
    if (plain) {
        fillPixelRect(p, r, colorWithAlpha(color, 0.15 * alphaScale));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(colorWithAlpha(color, 0.15 * alphaScale));
        p.drawPath(barPath(r, radius, corners));
    }
    // The outline sits inside the bar so that neighbouring bars never bleed into each other.
    const QRectF inner = r.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QPen pen(colorWithAlpha(color, 0.9 * alphaScale), stroke);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (inner.width() > 0 && inner.height() > 0) {
        if (plain)
            p.drawRect(inner);
        else
            p.drawPath(barPath(inner, std::max(0.0, radius - stroke / 2), corners));
    }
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
    if (points.size() == 1)
        p.drawPoint(points.first());
    else
        p.drawPolyline(points);
}

} // namespace tavo

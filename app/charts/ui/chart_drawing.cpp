#include "charts/ui/chart_drawing.h"

#include "theme/theme_text_style.h"

#include <QFontMetricsF>
#include <QHashFunctions>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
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
    const QFontMetricsF fm(m_font);
    m_lineHeight = fm.height();
    double w = 0;
    const QStringList parts = text.split(QLatin1Char('\n'));
    for (const QString& part : parts) {
        QStaticText st(part);
        st.setTextFormat(Qt::PlainText);
        st.setPerformanceHint(QStaticText::AggressiveCaching);
        st.prepare(QTransform(), m_font);
        const double lw = fm.horizontalAdvance(part);
        w = std::max(w, lw);
        m_lines.push_back({st, lw});
    }
    m_size = QSizeF(w, m_lineHeight * double(m_lines.size()));
}

void LaidOutText::draw(QPainter& p, QPointF topLeft, bool centred) const { draw(p, topLeft, m_color, centred); }

void LaidOutText::draw(QPainter& p, QPointF topLeft, QRgb color, bool centred) const
{
    p.setFont(m_font);
    p.setPen(QColor::fromRgba(color));
    double y = topLeft.y();
    for (const Line& l : m_lines) {
        const double x = centred ? topLeft.x() + (m_size.width() - l.width) / 2 : topLeft.x();
        p.drawStaticText(QPointF(x, y), l.text);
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

std::shared_ptr<const LaidOutText> TextLayoutCache::get(const QString& text, const ChartTextStyle& style)
{
    Key key{text, style};
    auto it = m_map.find(key);
    if (it != m_map.end()) {
        if (it->second != m_order.begin())
            m_order.splice(m_order.begin(), m_order, it->second);
        return it->second->second;
    }
    if (m_map.size() >= kCapacity) {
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
    const bool aa = p.testRenderHint(QPainter::Antialiasing);
    if (aa)
        p.setRenderHint(QPainter::Antialiasing, false);
    const QTransform t = p.worldTransform();
    if (t.type() <= QTransform::TxTranslate && (t.dx() != 0 || t.dy() != 0)) {
        // Filled untranslated: a fractional translation leaves the edges a rounding error off the
        // grid, and Qt then blends translucent fills through its slow coverage path.
        const QPaintDevice* dev = p.device();
        const double dpr = dev && dev->devicePixelRatioF() > 0 ? dev->devicePixelRatioF() : 1.0;
        const QRectF r = snapped.translated(t.dx(), t.dy());
        auto grid = [dpr](double v) { return std::round(v * dpr) / dpr; };
        p.setWorldTransform(QTransform());
        p.fillRect(QRectF(QPointF(grid(r.left()), grid(r.top())), QPointF(grid(r.right()), grid(r.bottom()))), color);
        p.setWorldTransform(t);
    } else {
        p.fillRect(snapped, color);
    }
    if (aa)
        p.setRenderHint(QPainter::Antialiasing, true);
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
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(barPath(r, radius, corners));
        return;
    }
    const double stroke = 1.2;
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

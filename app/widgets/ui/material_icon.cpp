#include "widgets/ui/material_icon.h"

#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStringList>
#include <QtMath>

#include <cmath>

namespace tavo {

namespace {

// Registered on the first icon drawn rather than at start-up: loading the font is then part of
// the first paint that needs it, not of everything before the first frame.
const QString& materialIconFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/tavo/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return family;
}

// The glyph drawn with the font at `side` pixels in the square at `topLeft`. The font's glyphs
// fill its em square, whose top is the ascent above the baseline.
void drawGlyph(QPainter& painter, const QPointF& topLeft, qreal side, char16_t code, const QColor& color)
{
    const QFont font = materialIconFont(side);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    const qreal lineHeight = metrics.ascent() + metrics.descent();
    const QPointF baseline(topLeft.x(), topLeft.y() + (side - lineHeight) / 2 + metrics.ascent());
    painter.drawText(baseline, QString(QChar(code)));
    painter.restore();
}

class MaterialIconEngine final : public QIconEngine {
public:
    MaterialIconEngine(MaterialIconName icon, QColor color) : m_icon(icon), m_color(color) {}

    QIconEngine* clone() const override { return new MaterialIconEngine(m_icon, m_color); }
    QString key() const override { return QStringLiteral("tavo.material"); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        paintMaterialIcon(*painter, rect, m_icon, ink(mode));
    }

    // `size` is in device pixels: QIcon scales it by the ratio before asking.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        return materialIconPixmap(m_icon, qMin(size.width(), size.height()), ink(mode), 1.0);
    }

private:
    QColor ink(QIcon::Mode mode) const
    {
        if (mode != QIcon::Disabled)
            return m_color;
        QColor faint = m_color;
        faint.setAlphaF(faint.alphaF() * 0.38f);
        return faint;
    }

    MaterialIconName m_icon;
    QColor m_color;
};

} // namespace

QFont materialIconFont(qreal pixelSize)
{
    QFont font(materialIconFamily());
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QPixmap materialIconPixmap(MaterialIconName icon, int size, const QColor& color, qreal devicePixelRatio)
{
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    const QString key = QStringLiteral("tavo.material:%1:%2:%3")
                            .arg(int(icon.codepoint()), 0, 16)
                            .arg(pixels)
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'));
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::TextAntialiasing);
        drawGlyph(painter, QPointF(0, 0), pixels, icon.codepoint(), color);
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void paintMaterialIcon(QPainter& painter, const QRectF& box, MaterialIconName icon, const QColor& color)
{
    const qreal side = qMin(box.width(), box.height());
    if (side <= 0 || color.alpha() == 0 || icon.isNull())
        return;
    const QPointF topLeft(box.center().x() - side / 2, box.center().y() - side / 2);
    // Under a scale or a rotation a cached pixmap would be resampled: the glyph is drawn as text.
    if (painter.transform().type() > QTransform::TxTranslate) {
        drawGlyph(painter, topLeft, side, icon.codepoint(), color);
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int size = qMax(1, qRound(side));
    const QPixmap pixmap = materialIconPixmap(icon, size, color, ratio);
    const QPointF at(box.center().x() - size / 2.0, box.center().y() - size / 2.0);
    // Whole device pixels: a pixmap placed between pixels is drawn blurred.
    const QPointF device = painter.transform().map(at) * ratio;
    const QPointF snapped(std::round(device.x()) / ratio, std::round(device.y()) / ratio);
    painter.drawPixmap(painter.transform().inverted().map(snapped), pixmap);
}

QIcon materialIcon(MaterialIconName icon, const QColor& color)
{
    if (icon.isNull())
        return {};
    return QIcon(new MaterialIconEngine(icon, color));
}

} // namespace tavo

/*
 * Paints CSS-like box shadows: the box is grown by the spread, moved by the offset, and drawn as a
 * rounded rectangle that is blurred unless the blur is zero. Blurred shadows are rendered at
 * device resolution into images kept in a process-wide cache, so repeated painting of the same
 * size, radius, blur and colour skips the blur.
 */
#include "foundation/ui/box_shadow_painter.h"

#include "foundation/ui/image_blur.h"

#include <QCache>
#include <QPainter>
#include <cmath>

namespace tavo {

namespace {

struct ShadowKey {
    int w, h, radius10, sigma10;
    QRgb color;
    friend bool operator==(const ShadowKey&, const ShadowKey&) = default;
};

size_t qHash(const ShadowKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.w, k.h, k.radius10, k.sigma10, k.color);
}

QCache<ShadowKey, QImage>& shadowCache()
{
    static QCache<ShadowKey, QImage> cache(64 * 1024 * 1024); // cost in bytes
    return cache;
}

} // namespace

qreal shadowSigma(qreal blurRadius)
{
    // A radius of 10 gives 5.7735 + 0.5 = 6.2735.
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
}

void paintBoxShadow(QPainter& painter, const QRectF& box, qreal radius, const BoxShadow& shadow)
{
    if (shadow.color.alpha() == 0)
        return;
    const QRectF shape = box.adjusted(-shadow.spreadRadius, -shadow.spreadRadius, shadow.spreadRadius,
                                      shadow.spreadRadius).translated(shadow.offset);
    if (shape.width() <= 0 || shape.height() <= 0)
        return;
    // A corner cannot exceed half the shorter side, and a negative spread must not push it below
    // 0. Radius 16 without spread on a 100 by 20 box becomes 10.
    const qreal r = std::max<qreal>(0, std::min({radius + shadow.spreadRadius, shape.width() / 2, shape.height() / 2}));
    const qreal sigma = shadowSigma(shadow.blurRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (sigma <= 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow.color);
        painter.drawRoundedRect(shape, r, r);
        painter.restore();
        return;
    }
    const int margin = blurMargin(sigma);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const ShadowKey key{int(std::ceil(shape.width() * dpr)), int(std::ceil(shape.height() * dpr)),
        int(std::lround(r * dpr * 10)), int(std::lround(sigma * dpr * 10)), shadow.color.rgba()};
    QImage image;
    if (QImage* cached = shadowCache().object(key)) {
        image = *cached;
    } else {
        const int m = int(std::ceil(margin * dpr));
        image = QImage(key.w + 2 * m, key.h + 2 * m, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner block ends this painter before the blur works on the same image.
            QPainter ip(&image);
            ip.setRenderHint(QPainter::Antialiasing);
            ip.setPen(Qt::NoPen);
            ip.setBrush(shadow.color);
            ip.drawRoundedRect(QRectF(m, m, shape.width() * dpr, shape.height() * dpr), r * dpr, r * dpr);
        }
        gaussianBlur(image, sigma * dpr);
        // Set only after drawing and blurring, which count in device pixels; set earlier, it would
        // scale the drawing a second time.
        image.setDevicePixelRatio(dpr);
        // The cache owns the new object and may delete it at once if it costs too much, so the
        // drawing below uses the local image.
        shadowCache().insert(key, new QImage(image), qsizetype(image.sizeInBytes()));
    }
    // Repeats the rounding used for the image so that shape and shadow line up: a margin of 10 at
    // ratio 1.25 is 13 device pixels, or 10.4 here.
    const qreal m = std::ceil(margin * dpr) / dpr;
    painter.drawImage(QPointF(shape.left() - m, shape.top() - m), image);
    painter.restore();
}

void paintBoxShadows(QPainter& painter, const QRectF& box, qreal radius, const BoxShadows& shadows)
{
    for (const BoxShadow& s : shadows)
        paintBoxShadow(painter, box, radius, s);
}

} // namespace tavo

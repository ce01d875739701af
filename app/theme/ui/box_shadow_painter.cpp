/*
 * Draws each shadow as a rounded rectangle moved by its offset and grown by its spread, filled
 * directly when it has no blur and blitted from a cached image when it has. The image is made in
 * three steps that must keep their order: a black shape is drawn with padding, its alpha is
 * blurred, and the colour is laid over that alpha. The extent calculation uses the same sigma
 * conversion as the drawing, so the room a caller reserves matches what gets painted.
 */
#include "theme/ui/box_shadow_painter.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tavo {

namespace {

// A blur radius as a Gaussian sigma, the usual conversion for box shadows.
qreal sigmaFor(qreal blurRadius) { return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0; }

// Three box blurs approximate a Gaussian of the given sigma (alpha channel only).
void blurAlpha(QImage& img, qreal sigma)
{
    // Works in place on a 32-bit image; a sigma of zero or less leaves it as it was.
    if (sigma <= 0)
        return;
    const int w = img.width();
    const int h = img.height();
    // The ideal box width is rounded down to an odd number so that each box has a centre pixel,
    // and m of the three passes use this width while the rest use the next odd one. A blur of 10
    // gives sigma 6.27 and an ideal of 12.59, so wl is 11, wu is 13 and m is 1: the radii are 5, 6
    // and 6.
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int wl = int(std::floor(ideal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double mIdeal = (12.0 * sigma * sigma - 3.0 * wl * wl - 12.0 * wl - 9.0) / (-4.0 * wl - 4.0);
    const int m = int(std::lround(mIdeal));
    std::vector<int> a(size_t(w) * h), b(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x)
            a[size_t(y) * w + x] = qAlpha(line[x]);
    }
    // A running sum makes the cost per pixel independent of the radius. Source and destination
    // must be different buffers, because the sample leaving the window is read after its own
    // output has been written.
    auto pass = [&](std::vector<int>& src, std::vector<int>& dst, int r, bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> int& { return horizontal ? src[size_t(o) * w + i] : src[size_t(i) * w + o]; };
            auto out = [&](int i) -> int& { return horizontal ? dst[size_t(o) * w + i] : dst[size_t(i) * w + o]; };
            int sum = 0;
            // Samples outside the image count as 0 but still weigh in the divisor, so the alpha
            // fades towards the borders.
            for (int i = -r; i <= r; ++i)
                sum += (i >= 0 && i < inner) ? at(i) : 0;
            for (int i = 0; i < inner; ++i) {
                out(i) = sum / (2 * r + 1);
                const int add = i + r + 1;
                const int sub = i - r;
                sum += (add < inner ? at(add) : 0) - (sub >= 0 ? at(sub) : 0);
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        const int r = ((i < m ? wl : wu) - 1) / 2;
        // Each round goes from a to b and back, so the result ends up in a.
        pass(a, b, r, true);
        pass(b, a, r, false);
    }
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        // Black with any alpha is a valid premultiplied pixel; another colour written here would
        // have to be scaled by the alpha first.
        for (int x = 0; x < w; ++x)
            line[x] = qRgba(0, 0, 0, std::clamp(a[size_t(y) * w + x], 0, 255));
    }
}

// The blurred shape in the shadow's colour, made once per size, radius, blur and colour: a card
// repainted in part (the chart it holds, a label in its header) only blits what its clip needs.
QImage tintedShadow(const QSizeF& size, qreal radius, qreal blur, const QColor& color)
{
    // Weighed in KiB: a dialog's shadow is a few MiB, a chip's a few KiB.
    static QCache<QString, QImage> cache(48 * 1024);
    const QString key = QStringLiteral("%1x%2r%3b%4c%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(radius)
                            .arg(blur)
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'));
    // Returning by value shares the pixels and keeps them alive even if the cache later evicts the
    // entry.
    if (QImage* hit = cache.object(key))
        return *hit;
    const qreal sigma = sigmaFor(blur);
    // Three sigmas of padding hold practically the whole blur; for sigma 6.27 that is 19 pixels a
    // side, more than the 17 the three passes can spread.
    const int pad = int(std::ceil(sigma * 3));
    QImage img(int(std::ceil(size.width())) + 2 * pad, int(std::ceil(size.height())) + 2 * pad,
        QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The painter is scoped so that it has finished with the image before the blur touches the
        // pixels directly.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(pad, pad, size.width(), size.height()), radius, radius);
    }
    blurAlpha(img, sigma);
    {
        QPainter tp(&img);
        // SourceIn multiplies the colour by the alpha already there: a blurred alpha of 100 under
        // a colour of alpha 128 becomes about 50.
        tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tp.fillRect(img.rect(), color);
    }
    // The cache owns this copy and may delete it at once if it weighs more than the whole limit,
    // so the local image is returned instead. The minimum cost of 1 keeps small images from
    // counting as free.
    cache.insert(key, new QImage(img), std::max<qsizetype>(1, img.sizeInBytes() / 1024));
    return img;
}

} // namespace

qreal boxShadowExtent(const BoxShadows& shadows)
{
    qreal extent = 0;
    for (const BoxShadow& s : shadows) {
        // The larger offset is applied to all sides, so the result is one symmetric margin. Blur
        // 10, no spread and offset (0, 4) give 18.82 + 4, rounded up to 23.
        const qreal reach = sigmaFor(s.blurRadius) * 3 + s.spreadRadius + std::max(std::abs(s.offset.x()), std::abs(s.offset.y()));
        extent = std::max(extent, reach);
    }
    return std::ceil(extent);
}

void paintBoxShadows(QPainter& painter, const QRectF& box, qreal radius, const BoxShadows& shadows)
{
    painter.save();
    for (const BoxShadow& s : shadows) {
        if (s.color.alpha() == 0)
            continue;
        // A negative spread shrinks the shape; the corner radius follows the spread but stops at
        // 0.
        const QRectF shape = box.translated(s.offset).adjusted(-s.spreadRadius, -s.spreadRadius, s.spreadRadius, s.spreadRadius);
        const qreal r = std::max<qreal>(0, radius + s.spreadRadius);
        if (s.blurRadius <= 0) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(s.color);
            painter.drawRoundedRect(shape, r, r);
            continue;
        }
        const QImage tinted = tintedShadow(shape.size(), r, s.blurRadius, s.color);
        // Recovers the padding from the image width, using the same rounding as when it was made:
        // a shape 100.4 wide gives 101 + 38 = 139, and (139 - 101) / 2 is 19.
        const qreal pad = (tinted.width() - std::ceil(shape.width())) / 2.0;
        painter.drawImage(QPointF(shape.left() - pad, shape.top() - pad), tinted);
    }
    painter.restore();
}

} // namespace tavo

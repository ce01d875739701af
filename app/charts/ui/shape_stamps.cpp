/*
 * Draws small shapes by blitting cached pictures. A call splits the target position into a whole
 * device pixel and a quarter-pixel phase, looks up the picture for that shape, pixel ratio and
 * phase, and renders it on a miss; what cannot be reproduced by a plain blit is drawn directly.
 * The shared cache has no lock, so calls must stay on one thread.
 */
#include "charts/ui/shape_stamps.h"

#include <QHashFunctions>
#include <QPainter>
#include <QTransform>
#include <cmath>

namespace tavo {

size_t qHash(const ShapeStamps::Key& k, size_t seed) noexcept
{
    return qHashMulti(seed, k.shape, k.a, k.b);
}

size_t qHash(const ShapeStamps::PictureKey& k, size_t seed) noexcept
{
    return qHashMulti(seed, k.key, k.dpr, k.phaseX, k.phaseY);
}

ShapeStamps& ShapeStamps::instance()
{
    static ShapeStamps stamps;
    return stamps;
}

void ShapeStamps::stamp(QPainter& p, QPointF at, const Key& key, const QRectF& extent, const Draw& draw)
{
    const QPaintDevice* dev = p.device();
    const double dpr = dev && dev->devicePixelRatioF() > 0 ? dev->devicePixelRatioF() : 1.0;
    const QTransform t = p.worldTransform();
    const QPointF device = (at + QPointF(t.dx(), t.dy())) * dpr;
    // The finite test protects the int conversions below; the 512-pixel limits keep large shapes
    // out of the cache.
    const bool plain = t.type() <= QTransform::TxTranslate && p.opacity() == 1
        && p.compositionMode() == QPainter::CompositionMode_SourceOver && std::isfinite(device.x())
        && std::isfinite(device.y()) && extent.isValid() && extent.width() * dpr < 512 && extent.height() * dpr < 512;
    auto direct = [&] {
        p.save();
        p.translate(at);
        p.setRenderHint(QPainter::Antialiasing, true);
        draw(p);
        p.restore();
    };
    if (!plain) {
        direct();
        return;
    }
    // The origin's device pixel and its phase in it, in quarters (halves rounded up, as the
    // chart's pixel grid rounds them, so that a scrolled picture meets a fresh one).
    const QPointF quarters(std::floor(device.x() * 4 + 0.5 + 1e-6), std::floor(device.y() * 4 + 0.5 + 1e-6));
    // Flooring keeps the phase in 0 to 3 left of zero too: device x 10.3 gives 41 quarters, so
    // pixel 10 and phase 1, while -0.3 gives -1 quarter, so pixel -1 and phase 3.
    const QPoint pixel(int(std::floor(quarters.x() / 4)), int(std::floor(quarters.y() / 4)));
    const PictureKey pk{key, dpr, int(quarters.x()) - 4 * pixel.x(), int(quarters.y()) - 4 * pixel.y()};
    Picture* picture = m_pictures.object(pk);
    if (!picture) {
        // The margin leaves room for antialiased edges and a shift of up to three quarters of a
        // pixel: an extent from -2 to 2 at ratio 1 makes a picture from -3 to 4.
        const QPoint corner(int(std::floor(extent.left() * dpr)) - 1, int(std::floor(extent.top() * dpr)) - 1);
        const QPoint far(int(std::ceil(extent.right() * dpr)) + 2, int(std::ceil(extent.bottom() * dpr)) + 2);
        auto* made = new Picture;
        made->offset = corner;
        made->image = QImage(far.x() - corner.x(), far.y() - corner.y(), QImage::Format_ARGB32_Premultiplied);
        made->image.fill(Qt::transparent);
        made->image.setDevicePixelRatio(dpr);
        {
            QPainter sp(&made->image);
            sp.setRenderHint(QPainter::Antialiasing, true);
            // The origin sits at its phase inside the picture's pixel -corner.
            sp.translate((QPointF(-corner) + QPointF(pk.phaseX, pk.phaseY) / 4.0) / dpr);
            draw(sp);
        }
        const qsizetype cost = std::max<qsizetype>(1, made->image.sizeInBytes() / 1024);
        // insert takes ownership and deletes a picture it refuses, so made must not be used after
        // this.
        picture = m_pictures.insert(pk, made, cost) ? m_pictures.object(pk) : nullptr;
        if (!picture) {
            direct();
            return;
        }
    }
    const QPoint topLeft = pixel + picture->offset;
    p.drawImage(QPointF(topLeft) / dpr - QPointF(t.dx(), t.dy()), picture->image);
}

} // namespace tavo

#include "widgets/ui/first_frame_image.h"

#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace tavo {

void FirstFrameImage::start(const QSize& size, qreal pixelRatio, QImage::Format format, std::function<void(QPainter&)> paint)
{
    m_image = QtConcurrent::run([size, pixelRatio, format, paint = std::move(paint)] {
        QImage image((QSizeF(size) * pixelRatio).toSize(), format);
        image.setDevicePixelRatio(pixelRatio);
        if (image.hasAlphaChannel())
            image.fill(Qt::transparent);
        QPainter p(&image);
        paint(p);
        return image;
    });
}

QImage FirstFrameImage::take(bool stillValid)
{
    if (!m_image.isValid())
        return {};
    const QFuture<QImage> image = std::exchange(m_image, {});
    // A future dropped unread leaves its worker to finish on its own; nothing waits for it.
    return stillValid ? image.result() : QImage();
}

} // namespace tavo

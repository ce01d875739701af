#include "widgets/ui/first_frame_image.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace tavo {

bool FirstFrameImage::start(const QSize& size, qreal pixelRatio, QImage::Format format, std::function<void(QPainter&)> paint)
{
    if (m_spent || pending())
        return false;
    m_image = QtConcurrent::run([size, pixelRatio, format, paint = std::move(paint)] {
        QImage image((QSizeF(size) * pixelRatio).toSize(), format);
        image.setDevicePixelRatio(pixelRatio);
        if (image.hasAlphaChannel())
            image.fill(Qt::transparent);
        QPainter p(&image);
        paint(p);
        return image;
    });
    return true;
}

QImage FirstFrameImage::take(bool stillValid)
{
    if (!m_image.isValid())
        return {};
    m_spent = true;
    const QFuture<QImage> image = std::exchange(m_image, {});
    // A future dropped unread leaves its worker to finish on its own; nothing waits for it.
    if (!stillValid)
        return {};
    m_used = true;
    QImage result = image.result();
    // Freed once this paint pass is on the screen: unmapping a buffer this large (and the other
    // processors' address caches with it) would hold up the frame it was made for.
    QTimer::singleShot(0, QCoreApplication::instance(), [keep = result] {});
    return result;
}

} // namespace tavo

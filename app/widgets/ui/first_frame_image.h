#pragma once
// An image for a widget's first frame, painted on a worker thread while the window is still being
// built or shown: the first paint copies it when it was made for what the widget shows then, and
// paints as usual otherwise. Later frames paint themselves.
#include <QFuture>
#include <QImage>
#include <functional>

class QPainter;

namespace tavo {

class FirstFrameImage {
public:
    // Paints an image of `size` (in device-independent pixels) at `pixelRatio` on a worker.
    // `paint` runs there: it may use only what it holds by value.
    void start(const QSize& size, qreal pixelRatio, QImage::Format format, std::function<void(QPainter&)> paint);
    bool pending() const { return m_image.isValid(); }
    // The image, once, when `stillValid` (waiting for the worker, or painting it here when the
    // worker has not begun); a null image when there is none or it no longer fits.
    QImage take(bool stillValid);

private:
    QFuture<QImage> m_image;
};

} // namespace tavo

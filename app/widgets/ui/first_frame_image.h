#pragma once
// An image for a widget's first frame, painted on a worker thread while the window is still being
// built or shown: the first paint copies it when it was made for what the widget shows then, and
// paints as usual otherwise. Later frames paint themselves: once taken, no new image is started.
#include <QFuture>
#include <QImage>
#include <functional>

class QPainter;

namespace tavo {

class FirstFrameImage {
public:
    // Paints an image of `size` (in device-independent pixels) at `pixelRatio` on a worker, unless
    // one is already pending or was taken; true when it started one. `paint` runs on the worker: it
    // may use only what it holds by value.
    bool start(const QSize& size, qreal pixelRatio, QImage::Format format, std::function<void(QPainter&)> paint);
    bool pending() const { return m_image.isValid(); }
    // The pending image, when `stillValid` (waiting for the worker, or painting it here when the
    // worker has not begun); a null image when there is none or it no longer fits. Either way the
    // layer is spent. The image's memory outlives the caller's copy until the event loop runs again.
    QImage take(bool stillValid);
    // True once a frame was shown from the image.
    bool used() const { return m_used; }

private:
    QFuture<QImage> m_image;
    bool m_spent = false;
    bool m_used = false;
};

} // namespace tavo

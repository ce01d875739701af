/*
 * Shows one picture over a darkened copy of the window and lets the user zoom, drag and dismiss
 * it. The constructor grabs the window and starts the load, whose callback replaces the spinner
 * with the picture or the failed state. The drawn place is worked out anew each time: fittedRect
 * follows the dialog's size, and imageRect applies m_zoom and m_pan to it. Wheel, drag and resize
 * all end in clampPan, which keeps the pan within its range.
 */
#include "support/ui/image_preview_dialog.h"

#include "support/ticket_image_cache.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/overlay_host.h"
#include "widgets/ui/progress_spinner.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace tavo {

namespace {
constexpr int kImageMargin = 24;
// A press that strays exactly this far is still a click; only a greater distance makes it a drag.
constexpr double kDragSlop = 4;

BarrierOptions previewBarrier()
{
    BarrierOptions o;
    o.color = QColor(0, 0, 0, 217); // 85 %
    o.label = QStringLiteral("ImagePreview");
    o.transitionMs = 200;
    o.dismissible = true;
    return o;
}
} // namespace

ImagePreviewDialog::ImagePreviewDialog(QWidget* context, QString source)
    : BarrierDialog(context, previewBarrier()), m_source(std::move(source))
{
    setObjectName(QStringLiteral("ImagePreviewDialog"));
    m_close = new IconButton("close", 40, 24, this);
    m_close->setObjectName(QStringLiteral("imagePreviewClose"));
    m_close->setInk([] { return QColor(Qt::white); });
    m_close->setFilled(true);
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QAbstractButton::clicked, this, [this] { dismiss(); });
    m_spinner = new ProgressSpinner(32, this);
    // Drawn opaque over a picture of the window behind, so it looks the same with or without a
    // compositor.
    if (QWidget* host = hostWindow())
        m_backdrop = host->grab().toImage();
    RefreshHub::instance().add(this, this);
    refresh();
    load();
}

QAbstractButton* ImagePreviewDialog::closeButton() const
{
    return m_close;
}

void ImagePreviewDialog::refresh()
{
    m_close->setToolTip(localizeText(QStringLiteral("关闭")));
    m_close->setAccessibleName(m_close->toolTip());
    update();
}

QRect ImagePreviewDialog::targetGeometry(const QRect& hostGlobal) const
{
    return hostGlobal;
}

void ImagePreviewDialog::load()
{
    const QWidget* host = hostWindow();
    // The fallback without a host leads to a request for 2880 × 1800 pixels. A host of 1440 × 900
    // at a pixel ratio of 2 asks for 5760 × 3600.
    const QSize window = host ? host->size() : QSize(1440, 900);
    const qreal dpr = host ? host->devicePixelRatioF() : 1.0;
    // Room to zoom in a little before the picture turns soft.
    const QSize pixels = (QSizeF(window) * dpr * 2).toSize();
    // The answer may come after the viewer has been deleted. The pointer is null by then, and the
    // callback leaves without touching any member.
    QPointer<ImagePreviewDialog> self(this);
    TicketImageCache::instance().load(m_source, pixels, TicketImageCache::Mode::Fit, this, [self](const QImage& image) {
        if (!self)
            return;
        self->m_image = image;
        // A null image is the sign of failure. Until this runs the viewer is neither loaded nor
        // failed, so paintEvent draws no picture and no icon.
        self->m_failed = image.isNull();
        self->m_spinner->hide();
        self->update();
    });
}

void ImagePreviewDialog::resizeEvent(QResizeEvent* event)
{
    BarrierDialog::resizeEvent(event);
    m_close->move(width() - 20 - m_close->width(), 40);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    // A new size changes fittedRect and with it the allowed pan.
    clampPan();
}

QRectF ImagePreviewDialog::fittedRect() const
{
    if (m_image.isNull())
        return {};
    const QRectF area = QRectF(rect()).adjusted(kImageMargin, kImageMargin, -kImageMargin, -kImageMargin);
    // Small pictures are enlarged too: in an area of 1000 × 800 a picture of 500 × 200 becomes
    // 1000 × 400.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

QRectF ImagePreviewDialog::imageRect() const
{
    const QRectF fit = fittedRect();
    if (fit.isEmpty())
        return {};
    const QPointF c = fit.center() + m_pan;
    const QSizeF s = fit.size() * m_zoom;
    return QRectF(c - QPointF(s.width() / 2, s.height() / 2), s);
}

void ImagePreviewDialog::clampPan()
{
    const QRectF fit = fittedRect();
    // At zoom 1 the pan is dropped, so zooming all the way out centres the picture again.
    if (fit.isEmpty() || m_zoom <= 1.0) {
        m_pan = {};
        return;
    }
    // The picture may move until its edge reaches the window's middle, no further.
    const double maxX = std::max(0.0, (fit.width() * m_zoom - width()) / 2 + width() / 4.0);
    // A picture 752 high at zoom 2 in a window 800 high may move (1504 − 800) / 2 + 200 = 552
    // either way. One only 200 high after zooming gives −100, which max turns into 0, so it stays
    // centred on that axis.
    const double maxY = std::max(0.0, (fit.height() * m_zoom - height()) / 2 + height() / 4.0);
    m_pan.setX(std::clamp(m_pan.x(), -maxX, maxX));
    m_pan.setY(std::clamp(m_pan.y(), -maxY, maxY));
}

void ImagePreviewDialog::zoomAbout(double factor, const QPointF& at)
{
    const QRectF fit = fittedRect();
    if (fit.isEmpty())
        return;
    const double before = m_zoom;
    m_zoom = std::clamp(m_zoom * factor, 1.0, kMaxZoom);
    // The ratio really applied, which differs from factor at the limits: from 4.8 a step of 1.15
    // stops at 5, and the pan must follow 5 / 4.8.
    const double applied = m_zoom / before;
    // Keep the point under the pointer where it is.
    const QPointF centre = fit.center() + m_pan;
    // With the centre at 500, the pointer at 600 and the zoom doubled, the centre moves to 400.
    // The point that lay 100 to its right now lies 200 to its right, still at 600. clampPan may
    // shift it afterwards.
    m_pan += (centre - at) * (applied - 1);
    clampPan();
    update();
}

void ImagePreviewDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    m_pressed = true;
    m_dragged = false;
    m_pressAt = event->position();
    m_panAtPress = m_pan;
    event->accept();
}

void ImagePreviewDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const QPointF d = event->position() - m_pressAt;
    // Stays set until the next press, so coming back to the start does not turn a drag into a
    // click. It is set at zoom 1 too, where nothing moves but the release must not close the
    // viewer.
    if (!m_dragged && std::hypot(d.x(), d.y()) > kDragSlop)
        m_dragged = true;
    if (m_dragged && m_zoom > 1.0) {
        // Counted from the press and not from the last move, so the picture stays in step with the
        // pointer after being held at a limit.
        m_pan = m_panAtPress + d;
        clampPan();
        update();
    }
    event->accept();
}

void ImagePreviewDialog::mouseReleaseEvent(QMouseEvent* event)
{
    // A release whose press did not arrive here does not close the viewer.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->accept();
        return;
    }
    m_pressed = false;
    const bool tap = !m_dragged;
    event->accept();
    if (tap)
        dismiss();
}

void ImagePreviewDialog::wheelEvent(QWheelEvent* event)
{
    // Qt reports 120 for one notch of a common wheel. A notch up multiplies the zoom by 1.15, a
    // notch down divides by it, and smaller deltas give fractional steps.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomAbout(std::pow(1.15, steps), event->position());
    event->accept();
}

void ImagePreviewDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_backdrop.isNull())
        p.drawImage(QRectF(rect()), m_backdrop);
    // Lies between the backdrop and the picture, so only the window behind is darkened.
    p.fillRect(rect(), QColor(0, 0, 0, 217));
    if (!m_image.isNull()) {
        p.drawImage(imageRect(), m_image);
    } else if (m_failed) {
        const QRectF box(width() / 2.0 - 36, height() / 2.0 - 36, 72, 72);
        paintMaterialIcon(p, box, "broken_image", QColor(255, 255, 255, 150));
    }
}

ImagePreviewDialog* showImagePreviewDialog(QWidget* context, const QString& source)
{
    auto* dialog = new ImagePreviewDialog(context, source);
    // The backdrop was taken in the constructor, before this call, so the viewer does not appear
    // in its own background.
    dialog->present();
    return dialog;
}

} // namespace tavo

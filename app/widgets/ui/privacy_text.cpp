/*
 * Draws the text directly while the flag is off. Otherwise it draws into a transparent image with
 * a margin on each side, blurs that, and places it shifted back by the margin so the text lands
 * where plain drawing would put it.
 */
#include "widgets/ui/privacy_text.h"

#include "store/user_data.h"
#include "widgets/ui/image_blur.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

namespace tavo {

namespace {
constexpr qreal kSigma = 2.5;
}

void drawPrivacyText(QPainter& painter, const QRectF& rect, int flags, const QString& text)
{
    if (!UserData::complianceMode) {
        painter.drawText(rect, flags, text);
        return;
    }
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int margin = blurMargin(kSigma);
    const QSizeF logical = rect.size() + QSizeF(2 * margin, 2 * margin);
    QImage image((logical * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the blur works on the image.
        QPainter ip(&image);
        ip.setRenderHints(painter.renderHints());
        ip.setFont(painter.font());
        ip.setPen(painter.pen());
        ip.drawText(QRectF(QPointF(margin, margin), rect.size()), flags, text);
    }
    // Scaled to device pixels: 2.5 at a ratio of 2 is 5.
    gaussianBlur(image, kSigma * dpr);
    painter.drawImage(rect.topLeft() - QPointF(margin, margin), image);
}

} // namespace tavo

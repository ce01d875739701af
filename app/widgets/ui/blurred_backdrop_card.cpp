/*
 * Paints a rounded card over a blurred still picture of its host window. captureBehind() grabs the
 * host on the calling thread and blurs a shrunken copy on a worker; the result comes back through
 * a watcher and triggers a repaint. paintEvent() cuts out the part under the card, then lays the
 * theme's fill and a thin outline over it.
 */
#include "widgets/ui/blurred_backdrop_card.h"

#include "theme/theme_tokens.h"
#include "widgets/ui/image_blur.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QtConcurrent>

namespace tavo {

BlurredBackdropCard::BlurredBackdropCard(qreal radius, qreal blurSigma, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_sigma(blurSigma)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void BlurredBackdropCard::setFill(const QColor& light, const QColor& dark)
{
    m_light = light;
    m_dark = dark;
    update();
}

QColor BlurredBackdropCard::currentFill() const
{
    return ThemeTokens::current().dark ? m_dark : m_light;
}

QPainterPath BlurredBackdropCard::cardOutline() const
{
    // The half-pixel inset keeps the 1 px outline, centred on this path, inside the widget.
    return roundedCardOutline(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius);
}

void BlurredBackdropCard::captureBehind(QWidget* host)
{
    m_host = host;
    if (!host || host->width() <= 0 || host->height() <= 0)
        return;
    // Half the resolution is plenty under a blur this wide.
    const QImage shot = host->grab().toImage().scaled(host->size() * m_scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Sigma shrinks with the picture: 20 becomes 10 at half size, which looks equally wide once
    // stretched back.
    const qreal sigma = m_sigma * m_scale;
    const int generation = ++m_generation;
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // A newer capture has raised the counter, so this older result is dropped.
        if (generation != m_generation)
            return;
        m_blurred = watcher->result();
        update();
    });
    // The worker gets copies of the picture and sigma and touches no widget, so the card may be
    // destroyed meanwhile.
    watcher->setFuture(QtConcurrent::run([shot, sigma] {
        QImage img = shot.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        gaussianBlur(img, sigma);
        return img;
    }));
}

void BlurredBackdropCard::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath outline = cardOutline();
    if (!m_blurred.isNull() && m_host) {
        // The part of the host under this card.
        const QPoint origin = m_host->mapFromGlobal(mapToGlobal(QPoint(0, 0)));
        // A 400 x 300 card at (100, 60) in the host reads (50, 30), 200 x 150, from the half-size
        // picture.
        const QRectF source(origin.x() * m_scale, origin.y() * m_scale, width() * m_scale, height() * m_scale);
        p.save();
        p.setClipPath(outline);
        p.drawImage(QRectF(rect()), m_blurred, source);
        p.restore();
    }
    p.fillPath(outline, currentFill());
    QColor line = t.dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    line.setAlphaF(t.dark ? 0.10 : 0.06);
    p.setPen(QPen(line, 1));
    p.drawPath(outline);
}

} // namespace tavo

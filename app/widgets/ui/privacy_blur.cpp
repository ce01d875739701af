/*
 * Adds or removes a blur according to the compliance flag at the time of the call. A widget
 * without an effect gets one that blurs its rendering as it is drawn; a widget with a foreign
 * effect gets a child layer holding a blurred snapshot. Both are found again by object name, so no
 * other record is kept. The snapshot is renewed when the widget resizes and when privacyBlur() is
 * called again with the flag on.
 */
#include "widgets/ui/privacy_blur.h"

#include "store/user_data.h"
#include "widgets/ui/image_blur.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace tavo {

namespace {

// ownEffect() and ownCover() cast on the strength of these names alone, so no other effect or
// direct child may use them.
constexpr const char* kEffectName = "tavoPrivacyBlur";
constexpr const char* kCoverName = "tavoPrivacyBlurCover";

// The widget drawn through a true Gaussian of sigma 2.5, fading out beyond its edges.
class PrivacyBlurEffect : public QGraphicsEffect {
public:
    explicit PrivacyBlurEffect(QObject* parent) : QGraphicsEffect(parent) { setObjectName(QLatin1String(kEffectName)); }

    QRectF boundingRectFor(const QRectF& rect) const override
    {
        // Without the wider bounds the blur would be cut off at the widget's edges.
        const qreal m = blurMargin(kPrivacyBlurSigma);
        return rect.adjusted(-m, -m, m, m);
    }

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        // The padding gives the blur empty pixels to spread into; offset is where the padded
        // picture's corner belongs.
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
        if (source.isNull())
            return;
        QImage image = source.toImage();
        // Sigma is in logical units but the image is in device pixels: at a ratio of 2 it becomes
        // 5.
        gaussianBlur(image, kPrivacyBlurSigma * source.devicePixelRatio());
        image.setDevicePixelRatio(source.devicePixelRatio());
        painter->drawImage(offset, image);
    }
};

// For a widget that already carries an effect (Qt draws one per widget): a layer over it that
// shows the widget's own picture blurred on the background behind it. The widget's effect
// still applies to the whole.
class PrivacyBlurCover : public QWidget {
public:
    explicit PrivacyBlurCover(QWidget* target) : QWidget(target), m_target(target)
    {
        setObjectName(QLatin1String(kCoverName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        target->installEventFilter(this);
        setGeometry(target->rect());
        show();
        raise();
        resnap();
    }

    void resnap()
    {
        // Rendering sends the target's pending resize, which lands here again.
        if (m_snapping || !m_target || m_target->size().isEmpty())
            return;
        // The cover is a child of the target, so rendering the target paints the cover too. The
        // flag makes paintEvent() draw nothing then, which keeps the old blurred picture out of
        // the new one, and stops the nested call a resize would cause.
        m_snapping = true;
        const qreal dpr = m_target->devicePixelRatioF();
        QImage behind(m_target->size() * dpr, QImage::Format_ARGB32_Premultiplied);
        behind.setDevicePixelRatio(dpr);
        behind.fill(m_target->palette().color(m_target->backgroundRole()));
        if (QWidget* parent = m_target->parentWidget()) {
            QPainter p(&behind);
            // Takes just the parent's background in the area under the target. DrawChildren is
            // left out, as it would bring in the target itself, unblurred.
            parent->render(&p, QPoint(), QRegion(m_target->geometry()), QWidget::DrawWindowBackground);
        }
        QImage shown(m_target->size() * dpr, QImage::Format_ARGB32_Premultiplied);
        shown.setDevicePixelRatio(dpr);
        shown.fill(Qt::transparent);
        // Without DrawWindowBackground, places the target doesn't paint stay transparent and let
        // the background through.
        m_target->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
        gaussianBlur(shown, kPrivacyBlurSigma * dpr);
        QPainter p(&behind);
        p.drawImage(QPoint(), shown);
        p.end();
        m_picture = behind;
        m_snapping = false;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_snapping || m_picture.isNull())
            return;
        QPainter p(this);
        p.drawImage(QPoint(), m_picture);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The target already has its new size when this event is sent, so its rect() can be used
        // directly.
        if (watched == m_target && event->type() == QEvent::Resize) {
            setGeometry(m_target->rect());
            resnap();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_target;
    QImage m_picture;
    bool m_snapping = false;
};

PrivacyBlurEffect* ownEffect(const QWidget* widget)
{
    auto* effect = widget->graphicsEffect();
    return effect && effect->objectName() == QLatin1String(kEffectName) ? static_cast<PrivacyBlurEffect*>(effect) : nullptr;
}

PrivacyBlurCover* ownCover(const QWidget* widget)
{
    return static_cast<PrivacyBlurCover*>(
        widget->findChild<QWidget*>(QLatin1String(kCoverName), Qt::FindDirectChildrenOnly));
}

} // namespace

QWidget* privacyBlur(QWidget* child)
{
    if (!child)
        return child;
    PrivacyBlurEffect* effect = ownEffect(child);
    PrivacyBlurCover* cover = ownCover(child);
    if (!UserData::complianceMode) {
        if (effect)
            child->setGraphicsEffect(nullptr); // deletes it
        delete cover;
        return child;
    }
    // The effect redraws along with the widget, so unlike a snapshot it needs no renewal.
    if (effect)
        return child;
    if (!child->graphicsEffect()) {
        // A cover can remain from a time when the widget had another effect; kept, it would be
        // blurred a second time.
        delete cover;
        child->setGraphicsEffect(new PrivacyBlurEffect(child));
        return child;
    }
    // A new cover is owned by the child as its parent, so no pointer is kept.
    if (cover)
        cover->resnap(); // what the widget shows may have changed
    else
        new PrivacyBlurCover(child);
    return child;
}

bool hasPrivacyBlur(const QWidget* widget)
{
    // Looks at what is installed, not at the flag: after the setting changes, the answer stays the
    // same until privacyBlur() runs.
    return widget && (ownEffect(widget) || ownCover(widget));
}

} // namespace tavo

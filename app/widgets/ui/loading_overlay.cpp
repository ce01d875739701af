/*
 * Keeps the current overlay in one shared slot: present() creates or reuses it, remove() starts a
 * fade to 0, and the end of that fade clears the slot and deletes the widget. Two animations drive
 * the painting: an endless spin whose 0..1 value gives both the ring's angle and the pulse, and a
 * short-lived fade that moves m_fade. m_closing marks a fade that ends in deletion, so present()
 * clears it before it fades in again.
 */
#include "widgets/ui/loading_overlay.h"

#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"
#include "widgets/ui/overlay_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

namespace tavo {

namespace {

constexpr int kCardMinWidth = 132;
constexpr int kCardMaxTextWidth = 260;
constexpr int kMark = 46;
constexpr int kPad = 22;
constexpr int kTextGap = 14;

// The QPointer empties itself when the host window deletes its child overlay, so a later present()
// builds a new one instead of using a dangling pointer.
QPointer<LoadingOverlay>& overlay()
{
    static QPointer<LoadingOverlay> o;
    return o;
}

QFont loadingTextFont() { return ThemeTokens::current().bodyFont(14, 500); }

class LoadingPresenter : public UiPresenter {
public:
    void showToast(ToastKind, const QString&) override {}
    void showLoadingOverlay(const QString& text) override { LoadingOverlay::present(text); }
    void dismissLoadingOverlay(const QString&) override { LoadingOverlay::remove(); }
};

} // namespace

void LoadingOverlay::present(const QString& text)
{
    LoadingOverlay* o = overlay();
    if (!o) {
        QWidget* host = overlayHostWindow(nullptr);
        if (!host)
            return;
        o = new LoadingOverlay(host);
        overlay() = o;
    }
    o->setText(text);
    // Takes back a removal under way: the widget is kept and fadeTo(1) carries on from the present
    // m_fade.
    o->m_closing = false;
    o->setGeometry(o->parentWidget()->rect());
    o->show();
    o->raise();
    // The overlay is itself inside the host, so it is excluded by name: a second present() while
    // it holds the focus keeps the widget remembered the first time.
    if (QWidget* focus = QApplication::focusWidget(); focus && focus != o && o->parentWidget()->isAncestorOf(focus))
        o->m_previousFocus = focus;
    o->setFocus(Qt::OtherFocusReason);
    o->fadeTo(1);
}

void LoadingOverlay::remove()
{
    LoadingOverlay* o = overlay();
    if (!o || o->m_closing)
        return;
    o->m_closing = true;
    o->fadeTo(0);
}

LoadingOverlay* LoadingOverlay::current()
{
    return overlay();
}

std::shared_ptr<UiPresenter> LoadingOverlay::presenter()
{
    return std::make_shared<LoadingPresenter>();
}

LoadingOverlay::LoadingOverlay(QWidget* host) : QWidget(host)
{
    setObjectName(QStringLiteral("LoadingOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // The filter lets eventFilter() follow the host's size and stay above children added later.
    host->installEventFilter(this);
    m_spin = new QVariantAnimation(this);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(1.0);
    m_spin->setDuration(kTurnMs);
    // Loops without end. The jump from 1 back to 0 does not show, because 360 and 0 degrees look
    // the same and the pulse is 0 at both.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_spin->start();
    RefreshHub::instance().add(this, this);
}

void LoadingOverlay::setText(const QString& text)
{
    m_text = text;
    setAccessibleName(displayedText());
    update();
}

QString LoadingOverlay::displayedText() const
{
    return m_text.isEmpty() ? QString() : localizeText(m_text);
}

qreal LoadingOverlay::ringAngle() const
{
    return 360.0 * m_spin->currentValue().toReal();
}

qreal LoadingOverlay::pulse() const
{
    // A raised cosine: 0 at the start of a turn, 0.5 at a quarter, 1 at half, and back to 0 at the
    // end.
    return 0.5 - 0.5 * std::cos(2 * M_PI * m_spin->currentValue().toReal());
}

void LoadingOverlay::fadeTo(qreal target)
{
    // Stopping a fade short of its end does not emit finished, so the finishAt of the replaced
    // fade never runs and cannot delete an overlay that is wanted again.
    if (m_fadeAnimation)
        m_fadeAnimation->stop();
    // The time shrinks with the distance left, which keeps the speed constant: going back to 0
    // from 0.4 takes 200 * 0.4 = 80 ms.
    const int ms = int(std::lround(kFadeMs * std::abs(target - m_fade)));
    auto finishAt = [this, target] {
        m_fade = target;
        update();
        if (target == 0 && m_closing) {
            // Focus is given back before hide(), since hiding a focused widget makes Qt choose the
            // next one itself. The slot is cleared here because deleteLater() waits for the event
            // loop, and a present() in between must not reuse this widget.
            if (m_previousFocus)
                m_previousFocus->setFocus(Qt::OtherFocusReason);
            if (overlay() == this)
                overlay() = nullptr;
            hide();
            deleteLater();
        }
    };
    // With no distance left, or nothing visible to animate, the end state is applied at once,
    // including the removal.
    if (ms <= 0 || !isVisible()) {
        finishAt();
        return;
    }
    auto* anim = new QVariantAnimation(this);
    anim->setStartValue(m_fade);
    anim->setEndValue(target);
    anim->setDuration(ms);
    connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_fade = v.toReal();
        update();
    });
    connect(anim, &QVariantAnimation::finished, this, finishAt);
    // The animation deletes itself when it stops; the QPointer then reads null, so the next
    // fadeTo() does not touch it.
    m_fadeAnimation = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

QRect LoadingOverlay::cardRect() const
{
    const QString shown = displayedText();
    // Without text the card is 46 + 2 * 22 = 90 high and is widened to the minimum of 132. A text
    // measuring 200 by 20 makes it 244 wide and 90 + 14 + 20 = 124 high.
    int w = kMark + 2 * kPad;
    int h = kMark + 2 * kPad;
    if (!shown.isEmpty()) {
        const QFontMetrics fm(loadingTextFont());
        const QRect text = fm.boundingRect(QRect(0, 0, kCardMaxTextWidth, 1000), Qt::AlignHCenter | Qt::TextWordWrap, shown);
        w = std::max(w, text.width() + 2 * kPad);
        h += kTextGap + text.height();
    }
    w = std::max(w, kCardMinWidth);
    return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

void LoadingOverlay::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The dimming carries the fade in its alpha, round(255 * 0.46) = 117 when fully shown. It is
    // drawn before setOpacity(), which would otherwise apply the fade a second time.
    p.fillRect(rect(), QColor(0, 0, 0, int(std::lround(255 * kDimOpacity * m_fade))));
    if (m_fade <= 0)
        return;
    p.setOpacity(m_fade);
    const QRectF card = cardRect();
    const qreal radius = t.radii.lg;
    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    paintBoxShadows(p, card, radius, t.cardShadows);
    p.fillPath(shape, t.surface);
    p.setPen(QPen(t.muted, 0.8));
    p.drawPath(shape);

    // The ring: a faint track and a bright arc that turns once a second.
    const QRectF mark(card.center().x() - kMark / 2.0, card.top() + kPad, kMark, kMark);
    const QRectF ring = mark.adjusted(2, 2, -2, -2);
    p.setBrush(Qt::NoBrush);
    QColor track = t.primary;
    track.setAlphaF(0.16);
    p.setPen(QPen(track, 3.2));
    p.drawEllipse(ring);
    p.setPen(QPen(t.primary, 3.2, Qt::SolidLine, Qt::RoundCap));
    // drawArc() counts in sixteenths of a degree, counterclockwise from three o'clock. Starting at
    // 90 minus the angle puts the arc's head at the top and moves it clockwise, and the negative
    // span draws 100 degrees clockwise from there.
    p.drawArc(ring, int(std::lround((90 - ringAngle()) * 16)), -100 * 16);

    // The upward-trend mark breathes in the middle.
    const qreal s = 0.82 + 0.18 * pulse();
    p.save();
    // With the origin at the mark's centre, the path points below are offsets from it and the
    // scale of 0.82 to 1 works about that point.
    p.translate(mark.center());
    p.scale(s, s);
    QColor ink = t.primary;
    ink.setAlphaF(0.65 + 0.35 * pulse());
    p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath trend;
    trend.moveTo(-9, 6);
    trend.lineTo(-3, 0);
    trend.lineTo(1, 3);
    trend.lineTo(8, -5);
    p.drawPath(trend);
    QPainterPath head;
    head.moveTo(3, -5.5);
    head.lineTo(8.5, -5.5);
    head.lineTo(8.5, 0);
    p.drawPath(head);
    p.restore();

    const QString shown = displayedText();
    if (!shown.isEmpty()) {
        p.setFont(loadingTextFont());
        p.setPen(t.text);
        // Undoes the sum made in cardRect(), leaving the measured text height plus 2 pixels of
        // slack. Font, wrapping and paddings must stay the same in both places or the text is cut
        // off.
        const QRectF text(card.left() + kPad, mark.bottom() + kTextGap, card.width() - 2 * kPad,
                          card.bottom() - kPad - mark.bottom() - kTextGap + 2);
        p.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, shown);
    }
}

// Modal: nothing under the overlay takes a click, a wheel turn or a key while it is up.
void LoadingOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }
void LoadingOverlay::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void LoadingOverlay::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void LoadingOverlay::wheelEvent(QWheelEvent* event) { event->accept(); }
void LoadingOverlay::keyPressEvent(QKeyEvent* event) { event->accept(); }
// Reports the focus change as done without moving it, so Tab stays on the overlay.
bool LoadingOverlay::focusNextPrevChild(bool) { return true; }

bool LoadingOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded && !m_closing)
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavo

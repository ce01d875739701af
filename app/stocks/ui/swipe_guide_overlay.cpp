/*
 * Draws an animated hint over the whole of its parent and reports its dismissal through a
 * callback. A show or a resize queues a capture, which renders the sibling widgets into a blurred
 * half-size image that paintEvent stretches and darkens. Two time sources drive the figure: the
 * looping 0..1 animation moves the hand and asks for the repaints, while the elapsed timer paces
 * the arrows. Painting, the button's place and the repainted area all take their layout from
 * column(). A tap on the overlay and a click on the button both end in dismiss(), which acts once.
 */
#include "stocks/ui/swipe_guide_overlay.h"
#include "widgets/ui/material_icon.h"

#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/barrier_dialog.h"
#include "widgets/ui/image_blur.h"
#include "widgets/ui/motion.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

QColor white(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

// Progress through the stretch that starts at from, held at 0 before it and at 1 after it:
// segment(0.675, 0.5, 0.35) is 0.175 / 0.35 = 0.5.
double segment(double t, double from, double length)
{
    return std::clamp((t - from) / length, 0.0, 1.0);
}

} // namespace

SwipeGuideOverlay::SwipeGuideOverlay(std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), m_onDismiss(std::move(onDismiss))
{
    setObjectName(QStringLiteral("SwipeGuideOverlay"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setCursor(Qt::PointingHandCursor);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("SwipeGuideButton"));
    m_button->setCursor(Qt::PointingHandCursor);
    connect(m_button, &QPushButton::clicked, this, [this] { dismiss(); });

    m_controller = new QVariantAnimation(this);
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(1.0);
    m_controller->setDuration(kCycleMs);
    m_controller->setLoopCount(-1);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_t = v.toDouble();
        // Each tick repaints just the figure with a 4 px margin; the texts and the rest of the
        // backdrop do not change with the cycle.
        update(column().figure.toAlignedRect().adjusted(-4, -4, 4, 4));
    });
    if (parent) {
        setGeometry(parent->rect());
        // A child widget is not told when its parent is resized, so the overlay listens in to keep
        // covering it.
        parent->installEventFilter(this);
    }
    RefreshHub::instance().add(this, this);
    refresh();
}

// Rises from 0 to -50 until t = 0.35, rests until 0.5, sinks to +50 until 0.85 and stays there. In
// a 2000 ms cycle that is 700, 300, 700 and 300 ms. The jump from +50 back to 0 when the loop
// wraps goes unseen because handOpacity is 0 at both ends; change the two together.
double SwipeGuideOverlay::handOffset(double t)
{
    static const QEasingCurve out = easeOutCubicCurve();
    static const QEasingCurve inOut = easeInOutCubicCurve();
    if (t < 0.35)
        return -50 * out.valueForProgress(segment(t, 0, 0.35));
    if (t < 0.5)
        return -50;
    if (t < 0.85)
        return -50 + 100 * inOut.valueForProgress(segment(t, 0.5, 0.35));
    return 50;
}

double SwipeGuideOverlay::handOpacity(double t)
{
    static const QEasingCurve in = cubicBezierCurve(0.42, 0, 1, 1);
    static const QEasingCurve out = easeOutCurve();
    if (t < 0.15)
        return in.valueForProgress(segment(t, 0, 0.15));
    if (t < 0.85)
        return 1;
    return 1 - out.valueForProgress(segment(t, 0.85, 0.15));
}

QString SwipeGuideOverlay::titleText() const
{
    return localizeText(QStringLiteral("上下滑动切换股票"));
}

QString SwipeGuideOverlay::lineText() const
{
    return localizeText(QStringLiteral("在全屏K线图上任意区域垂直滑动即可"));
}

bool SwipeGuideOverlay::isAnimating() const
{
    return m_controller->state() == QAbstractAnimation::Running;
}

void SwipeGuideOverlay::refresh()
{
    // Text, font and style all feed the button's size hint, which column() reads, so they are set
    // before the geometry is worked out.
    const ThemeTokens& t = ThemeTokens::current();
    m_button->setText(localizeText(QStringLiteral("我知道了")));
    m_button->setFont(t.bodyFont(15, 700));
    m_button->setStyleSheet(QStringLiteral("QPushButton#SwipeGuideButton { color: white; padding: 12px 40px;"
                                           " background: rgba(255,255,255,20); border: 1.2px solid rgba(255,255,255,102);"
                                           " border-radius: 8px; }"
                                           "QPushButton#SwipeGuideButton:hover { background: rgba(255,255,255,36); }"));
    m_button->adjustSize();
    m_button->setGeometry(column().button);
    update();
}

// Stacks figure, title, line and button and centres them as one block. With text heights 26 and 18
// and a button 44 high the total is 368; in a height of 768 the figure starts at 200, the title at
// 424, the line at 458 and the button at 524. If the overlay is too short, top stays at 0 and the
// block runs over the lower edge.
SwipeGuideOverlay::Column SwipeGuideOverlay::column() const
{
    const ThemeTokens& t = ThemeTokens::current();
    const double titleH = QFontMetricsF(t.bodyFont(18, 600)).height();
    const double lineH = QFontMetricsF(t.bodyFont(13)).height();
    const QSize button = m_button->sizeHint();
    const double total = kFigureSize + 24 + titleH + 8 + lineH + 48 + button.height();
    const double top = std::max(0.0, (height() - total) / 2);
    Column c;
    c.figure = QRectF((width() - kFigureSize) / 2.0, top, kFigureSize, kFigureSize);
    c.title = QRectF(0, c.figure.bottom() + 24, width(), titleH);
    c.line = QRectF(0, c.title.bottom() + 8, width(), lineH);
    c.button = QRect(int((width() - button.width()) / 2.0), int(c.line.bottom() + 48), button.width(), button.height());
    return c;
}

void SwipeGuideOverlay::captureBackdrop()
{
    QWidget* parent = parentWidget();
    if (!parent || parent->width() <= 0 || parent->height() <= 0)
        return;
    // Half resolution is plenty under a blur this wide.
    const double scale = 0.5;
    QImage img(parent->size() * scale, QImage::Format_ARGB32_Premultiplied);
    // Spots that no sibling covers show the page colour instead of staying transparent.
    img.fill(ThemeTokens::current().pageBackground);
    {
        QPainter p(&img);
        // With the painter scaled, the siblings can be placed by their ordinary parent
        // coordinates.
        p.scale(scale, scale);
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            // Rendering the overlay itself would put the previous backdrop into the new one. A
            // child that is a window has a screen position and is no part of the parent's surface.
            if (!w || w == this || !w->isVisible() || w->isWindow())
                continue;
            w->render(&p, w->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
    }
    // The blur shrinks with the image: sigma 4 here looks like 8 once the picture is stretched to
    // full size.
    gaussianBlur(img, kBlurSigma * scale);
    m_backdrop = img;
    update();
}

void SwipeGuideOverlay::paintFigure(QPainter& p, const QRectF& box) const
{
    // The clock is invalid until the first show; the arrows then stand at the start of their
    // phase.
    const double elapsed = m_clock.isValid() ? double(m_clock.elapsed()) : 0.0;
    static const QEasingCurve out = easeOutCurve();

    // The track.
    p.setPen(Qt::NoPen);
    p.setBrush(white(0.15));
    p.drawRoundedRect(QRectF(box.center().x() - 1, box.center().y() - 60, 2, 120), 1, 1);

    // The two arrows: 800 ms in while sliding into place, 400 ms out.
    const double phase = std::fmod(elapsed, 1200.0);
    const double in = std::min(1.0, phase / 800.0);
    const double arrowOpacity = phase < 800 ? in : 1 - (phase - 800) / 400.0;
    // The arrows start 7.2 px nearer the centre and slide outwards. At phase 400 the opacity is
    // 0.4 * 0.5 = 0.2; at phase 1000 they are in place and half faded, again 0.2. Their 1200 ms
    // period is not tied to the hand's 2000 ms, so the two line up only every 6 seconds.
    const double slide = 0.3 * 24 * (1 - out.valueForProgress(in));
    paintMaterialIcon(p, QRectF(box.center().x() - 12, box.top() + 20 + slide, 24, 24), "keyboard_double_arrow_up", white(0.4 * arrowOpacity));
    paintMaterialIcon(p, QRectF(box.center().x() - 12, box.bottom() - 20 - 24 - slide, 24, 24), "keyboard_double_arrow_down", white(0.4 * arrowOpacity));

    // The moving hand with its pulsing ring.
    const double offset = handOffset(m_t);
    const double opacity = handOpacity(m_t);
    const QPointF centre(box.center().x(), box.center().y() + offset);
    // In the first half of the cycle the ring shrinks from radius 31.2 to 19.2 at full strength;
    // in the second half it keeps that size and fades out.
    const double ringT = m_t < 0.5 ? out.valueForProgress(m_t / 0.5) : 1.0;
    const double ringScale = 1.3 - 0.5 * ringT;
    const double ringOpacity = m_t < 0.5 ? 1.0 : 1 - (m_t - 0.5) / 0.5;
    const double r = 24 * ringScale;
    p.setBrush(white(0.12 * opacity * ringOpacity));
    p.setPen(QPen(white(0.4 * opacity * ringOpacity), 1));
    p.drawEllipse(centre, r, r);
    paintMaterialIcon(p, QRectF(centre.x() - 20, centre.y() - 20, 40, 40), "touch_app", white(opacity));
}

void SwipeGuideOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Until the first capture has run there is only the dimming over the live widgets.
    if (!m_backdrop.isNull())
        p.drawImage(rect(), m_backdrop);
    p.fillRect(rect(), QColor(0, 0, 0, int(255 * kDim)));

    const ThemeTokens& t = ThemeTokens::current();
    const Column c = column();
    paintFigure(p, c.figure);

    const QFont titleFont = t.bodyFont(18, 600);
    p.setFont(titleFont);
    // A half-transparent black copy 2 px lower goes first, as the title's shadow.
    p.setPen(QColor(0, 0, 0, 128));
    p.drawText(c.title.translated(0, 2), Qt::AlignCenter, titleText());
    p.setPen(white(0.95));
    p.drawText(c.title, Qt::AlignCenter, titleText());
    p.setFont(t.bodyFont(13));
    p.setPen(white(0.6));
    p.drawText(c.line, Qt::AlignCenter, lineText());
}

void SwipeGuideOverlay::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    event->accept();
}

void SwipeGuideOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // A tap counts only if it was pressed here and let go inside; the exchange clears the flag
    // even when the pointer was dragged out.
    if (std::exchange(m_pressed, false) && rect().contains(event->position().toPoint()))
        dismiss();
}

void SwipeGuideOverlay::dismiss()
{
    if (m_dismissed)
        return;
    // Set before the callback runs, so a second tap or a nested call returns early. The overlay
    // does not hide itself; that is left to the callback.
    m_dismissed = true;
    m_controller->stop();
    if (m_onDismiss)
        m_onDismiss();
}

void SwipeGuideOverlay::resizeEvent(QResizeEvent*)
{
    m_button->setGeometry(column().button);
    scheduleCapture();
}

void SwipeGuideOverlay::scheduleCapture()
{
    // Rendering the siblings delivers their pending resizes, which may land back here.
    if (m_captureScheduled)
        return;
    m_captureScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the capture, so a resize that arrives while the siblings render can queue
        // another one instead of being dropped.
        m_captureScheduled = false;
        captureBackdrop();
    });
}

void SwipeGuideOverlay::showEvent(QShowEvent*)
{
    m_clock.start();
    // An overlay shown again after its dismissal stays still.
    if (!m_dismissed)
        m_controller->start();
    scheduleCapture();
}

void SwipeGuideOverlay::hideEvent(QHideEvent*)
{
    m_controller->stop();
}

bool SwipeGuideOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // Only observes: the parent still gets its event, and the new geometry leads to resizeEvent,
    // which moves the button and queues a capture.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace tavo

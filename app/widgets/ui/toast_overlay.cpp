/*
 * Shows queued messages one after another as small cards that fade in and out. The presenter
 * passes toasts to enqueue(); from there startNext(), beginFadeOut() and finishCurrent() follow
 * each other, each scheduling the next through a Clock timer, and a pause leads back to
 * startNext(). m_current and m_inInterval together tell whether the overlay is idle, and m_timer
 * holds the one pending step so that clear() can cancel it. The view measures and paints the card,
 * while the overlay owns it, places it and drives its opacity.
 */
#include "widgets/ui/toast_overlay.h"
#include "widgets/ui/material_icon.h"

#include "widgets/responsive_layout.h"
#include "widgets/ui/overlay_host.h"
#include "base/ui_presenter.h"
#include "platform/clock.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"
#include "theme/ui/window_shape.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

constexpr int kToastPadH = 16;
constexpr int kToastPadV = 12;
constexpr int kToastIcon = 20;
constexpr int kToastGap = 10;
constexpr int kMaxTextWidth = 360;
constexpr int kMinCardHeight = 46;

QFont messageFont(const ThemeTokens& t) { return t.bodyFont(14); }

MaterialIconName kindIcon(ToastKind kind)
{
    switch (kind) {
    case ToastKind::Success: return "check_circle";
    case ToastKind::Error: return "error";
    case ToastKind::Warning: return "warning";
    case ToastKind::Info: return "info";
    }
    return "info";
}

// A cheap frosted look: shrink hard, grow back smoothly.
QImage frosted(const QImage& src)
{
    if (src.isNull())
        return {};
    // At least 1 px a side, so an image under 10 px doesn't shrink to nothing. A 300 × 46 image
    // goes down to 30 × 4 and back up.
    const QSize small(std::max(1, src.width() / 10), std::max(1, src.height() / 10));
    return src.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(src.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

ToastView::ToastView(ToastKind type, const QString& message, QWidget* parent)
    : QWidget(parent), m_type(type), m_message(message)
{
    // The shape is worked out from cardRect() on each call, because the card's size changes with
    // its text; the shadow margin stays outside it.
    prepareShapedWindow(this, [](const QWidget* w) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(static_cast<const ToastView*>(w)->cardRect()), UiRadii::large, UiRadii::large);
        return shape;
    });
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    RefreshHub::instance().add(this, this);
    refresh();
}

QString ToastView::displayedText() const
{
    return localizeText(m_message);
}

QColor ToastView::accentColor() const
{
    const ThemeTokens& t = ThemeTokens::current();
    switch (m_type) {
    case ToastKind::Success: return QColor::fromRgba(0xFF10B981);
    case ToastKind::Error: return t.error;
    case ToastKind::Warning: return QColor::fromRgba(0xFFF59E0B);
    case ToastKind::Info: break;
    }
    return t.primary;
}

void ToastView::setBackdrop(const QImage& behind)
{
    m_backdrop = frosted(behind);
    update();
}

void ToastView::setOpacity(qreal opacity)
{
    m_opacity = std::clamp<qreal>(opacity, 0, 1);
    update();
}

void ToastView::refresh()
{
    // A refresh can change the displayed text or the font, so the widget is measured again and not
    // just repainted.
    setAccessibleName(displayedText());
    resize(sizeHint());
    update();
}

QSize ToastView::cardSize() const
{
    const ThemeTokens& t = ThemeTokens::current();
    const QString text = displayedText();
    // A 100 × 18 text gives 16 + 20 + 10 + 100 + 16 = 162 wide and, as 24 + 18 = 42 is below the
    // minimum, 46 high; a 54 px high text gives 78. An empty message leaves a 52 × 46 card with
    // the icon alone.
    int w = kToastPadH * 2 + kToastIcon;
    int h = std::max(kMinCardHeight, kToastPadV * 2 + kToastIcon);
    if (!text.isEmpty()) {
        const QFontMetrics fm(messageFont(t));
        // The wrap limit grows with the text scale but never shrinks below 360: a scale of 1.5
        // gives 540, one of 0.8 still 360.
        const int maxWidth = int(std::lround(kMaxTextWidth * std::max(1.0, t.textScale)));
        const QRect r = fm.boundingRect(QRect(0, 0, maxWidth, 100000), Qt::TextWordWrap, text);
        w += kToastGap + r.width();
        h = std::max(h, kToastPadV * 2 + r.height());
    }
    return {w, h};
}

QRect ToastView::cardRect() const
{
    return QRect(QPoint(kShadowMargin, kShadowMargin), cardSize());
}

QSize ToastView::sizeHint() const
{
    return cardSize() + QSize(2 * kShadowMargin, 2 * kShadowMargin);
}

void ToastView::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(m_opacity);
    const QRectF card = cardRect();
    const qreal radius = UiRadii::large;
    // Drawn before the clip is set, since the shadows lie outside the card.
    paintBoxShadows(p, card, radius,
        {{withOpacity(Qt::black, t.dark ? 0.38 : 0.14), {0, 6}, 18, 0}, {withOpacity(Qt::black, t.dark ? 0.2 : 0.06), {0, 1}, 3, 0}});

    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    p.save();
    p.setClipPath(shape);
    if (!m_backdrop.isNull())
        p.drawImage(card, m_backdrop);
    const QColor accent = accentColor();
    // Both fills are translucent, so the backdrop drawn beneath them shows through.
    p.fillPath(shape, t.dark ? QColor(0x1E, 0x22, 0x2D, 214) : QColor(255, 255, 255, 220));
    p.fillPath(shape, withOpacity(accent, t.dark ? 0.08 : 0.05));
    p.restore();
    p.setPen(QPen(withOpacity(accent, 0.55), 1));
    p.setBrush(Qt::NoBrush);
    // Half a pixel inwards keeps the 1 px border inside the card's edge.
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    const QString text = displayedText();
    const QRectF icon(card.left() + kToastPadH, card.center().y() - kToastIcon / 2.0, kToastIcon, kToastIcon);
    paintMaterialIcon(p, text.isEmpty() ? QRectF(card.center() - QPointF(kToastIcon / 2.0, kToastIcon / 2.0), QSizeF(kToastIcon, kToastIcon)) : icon, kindIcon(m_type), accent);
    if (!text.isEmpty()) {
        p.setFont(messageFont(t));
        p.setPen(t.text);
        // The width left here is the one cardSize() measured: 162 - 16 - 20 - 10 - 16 = 100. If
        // the paddings differ between the two, the text wraps differently from the space reserved
        // for it.
        const QRectF textRect(icon.right() + kToastGap, card.top() + kToastPadV, card.right() - kToastPadH - icon.right() - kToastGap,
            card.height() - 2 * kToastPadV);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
    }
}

ToastOverlay& ToastOverlay::instance()
{
    static ToastOverlay* overlay = new ToastOverlay();
    return *overlay;
}

namespace {

// The GUI presenter's toast part; the loading overlay goes on to the presenter installed before.
class ToastPresenter : public UiPresenter {
public:
    explicit ToastPresenter(std::shared_ptr<UiPresenter> next) : m_next(std::move(next)) {}
    void showToast(ToastKind kind, const QString& text) override { ToastOverlay::instance().enqueue(kind, text); }
    void showLoadingOverlay(const QString& text) override
    {
        // Without a next presenter the loading calls are dropped.
        if (m_next)
            m_next->showLoadingOverlay(text);
    }
    void dismissLoadingOverlay(const QString& text) override
    {
        if (m_next)
            m_next->dismissLoadingOverlay(text);
    }

private:
    std::shared_ptr<UiPresenter> m_next;
};

} // namespace

void ToastOverlay::install(std::shared_ptr<UiPresenter> loadingOverlay)
{
    UiPresenter::install(std::make_shared<ToastPresenter>(std::move(loadingOverlay)));
}

void ToastOverlay::enqueue(ToastKind type, const QString& message)
{
    m_pending.push_back({type, message});
    // During the pause m_current is already empty, so the flag is tested too; otherwise a message
    // arriving then would start at once and the pause's timer would start another on top of it.
    if (!m_current && !m_inInterval)
        startNext();
}

std::optional<ToastKind> ToastOverlay::currentType() const
{
    if (!m_current)
        return std::nullopt;
    return m_current->type;
}

QString ToastOverlay::currentMessage() const
{
    return m_current ? m_current->message : QString();
}

void ToastOverlay::arm(std::int64_t ms, void (ToastOverlay::*step)())
{
    m_timer = Clock::instance().singleShot(ms, this, [this, step]() {
        // Cleared before the step runs, because the step may arm the next timer; clearing it
        // afterwards would lose the new id and clear() could not cancel it.
        m_timer = 0;
        (this->*step)();
    });
}

void ToastOverlay::startNext()
{
    if (m_pending.empty())
        return;
    m_current = m_pending.front();
    m_pending.pop_front();

    if (m_host)
        m_host->removeEventFilter(this);
    // The host is looked up anew for each toast, and the event filter moves along with it.
    m_host = overlayHostWindow();
    if (m_host)
        m_host->installEventFilter(this);

    auto* view = new ToastView(m_current->type, m_current->message);
    view->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
        | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    m_view = view;
    // The position has to be set before the grab below, which takes the part of the host that the
    // card will cover.
    place();
    if (m_host && m_host->isVisible()) {
        const QRect card = view->cardRect().translated(view->pos());
        const QRect inHost(m_host->mapFromGlobal(card.topLeft()), card.size());
        const QRect clipped = inHost.intersected(m_host->rect());
        // A card that reaches beyond the host gets no backdrop, as the grab would cover only part
        // of it.
        if (clipped == inHost)
            view->setBackdrop(m_host->grab(inHost).toImage());
    }
    // Set before show(), so the card doesn't flash at full opacity ahead of the fade.
    view->setOpacity(0);
    view->show();
    fadeTo(1);
    Q_EMIT toastShown(m_current->type, m_current->message);
    // Counted from the start of the fade-in: fading out begins at 3200 ms and ends at 3400, and
    // after the pause the next toast starts at about 3500.
    arm(kFadeMs + kDisplayMs, &ToastOverlay::beginFadeOut);
}

void ToastOverlay::beginFadeOut()
{
    fadeTo(0);
    arm(kFadeMs, &ToastOverlay::finishCurrent);
}

void ToastOverlay::finishCurrent()
{
    if (m_fade)
        m_fade->stop();
    if (m_view)
        m_view->deleteLater();
    m_view = nullptr;
    // Copied because the signal goes out after the reset, when isShowing() already returns false.
    const Entry done = *m_current;
    m_current.reset();
    Q_EMIT toastHidden(done.type, done.message);
    m_inInterval = true;
    m_timer = Clock::instance().singleShot(kIntervalMs, this, [this]() {
        m_timer = 0;
        // The flag drops before startNext(): if the queue is empty that call just returns, and the
        // next enqueue() can start directly.
        m_inInterval = false;
        startNext();
    });
}

void ToastOverlay::clear()
{
    // The pending step must be cancelled first; finishCurrent() reads m_current, which is emptied
    // below.
    if (m_timer)
        Clock::instance().cancel(m_timer);
    m_timer = 0;
    if (m_fade)
        m_fade->stop();
    // Deleted at once, and the QPointer turns null by itself. No toastHidden is emitted on this
    // path.
    if (m_view)
        delete m_view.data();
    m_pending.clear();
    m_current.reset();
    m_inInterval = false;
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = nullptr;
}

void ToastOverlay::fadeTo(qreal opacity)
{
    if (!m_view)
        return;
    if (m_fade)
        m_fade->stop();
    auto* anim = new QVariantAnimation(m_view);
    anim->setDuration(int(kFadeMs));
    // Starting from the present opacity avoids a jump when a fade replaces one that is still
    // running.
    anim->setStartValue(m_view->opacity());
    anim->setEndValue(opacity);
    QPointer<ToastView> view = m_view;
    connect(anim, &QVariantAnimation::valueChanged, m_view, [view](const QVariant& v) {
        if (view)
            view->setOpacity(v.toReal());
    });
    m_fade = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void ToastOverlay::place()
{
    if (!m_view)
        return;
    m_view->resize(m_view->sizeHint());
    QPoint centre;
    if (m_host) {
        centre = m_host->mapToGlobal(m_host->rect().center());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        centre = screen->availableGeometry().center();
    }
    // The shadow margin is equal on all sides, so centring the window centres the card. With
    // neither a host nor a screen the centre is the point (0, 0).
    m_view->move(centre - QPoint(m_view->width() / 2, m_view->height() / 2));
}

bool ToastOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // The toast follows its host, but keeps the backdrop taken when it was first shown.
    if (watched == m_host && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        place();
    return QObject::eventFilter(watched, event);
}

} // namespace tavo

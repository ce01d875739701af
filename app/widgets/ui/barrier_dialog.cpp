/*
 * Shows a frameless dialog over a dimming layer in its host window and reports its answer once
 * through closed(). present() lays the barriers, places the dialog and runs the transition to 1;
 * closeWithResult() and dismiss() run it back to 0, and finish() then tears down barriers, filters
 * and dialog. applyProgress() drives the barriers and the card from the one m_progress value.
 * Barriers are children of the windows they dim, not of the dialog, so the dialog hides and
 * deletes them itself.
 */
#include "widgets/ui/barrier_dialog.h"

#include "theme/ui/window_shape.h"
#include "widgets/responsive_layout.h"
#include "widgets/ui/motion.h"
#include "widgets/ui/overlay_host.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVariantAnimation>
#include <cmath>

namespace tavo {

namespace {

// Draws its widget faded and scaled about the widget's centre.
class ScaleFadeEffect : public QGraphicsEffect {
public:
    explicit ScaleFadeEffect(QObject* parent) : QGraphicsEffect(parent) {}
    void set(qreal scale, qreal opacity)
    {
        m_scale = scale;
        m_opacity = opacity;
        update();
    }
    QRectF boundingRectFor(const QRectF& rect) const override
    {
        // Room for an overshoot past full size.
        const qreal grow = std::max<qreal>(0, m_scale - 1) * 0.5 + 0.02;
        // At scale 1.1 grow is 0.07, so a 200 px wide card gets 14 px on each side, more than the
        // 10 px it overshoots.
        return rect.adjusted(-rect.width() * grow, -rect.height() * grow, rect.width() * grow, rect.height() * grow);
    }

protected:
    void draw(QPainter* painter) override
    {
        if (m_scale <= 0.001 || m_opacity <= 0.001)
            return;
        QPoint offset;
        const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
        painter->save();
        painter->setOpacity(painter->opacity() * m_opacity);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Moving the centre to the origin and back around the scale keeps the centre still.
        painter->translate(centre);
        painter->scale(m_scale, m_scale);
        painter->translate(-centre);
        painter->drawPixmap(offset, pm);
        painter->restore();
    }

private:
    qreal m_scale = 1;
    qreal m_opacity = 1;
};

} // namespace

QEasingCurve cubicBezierCurve(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The spline starts at (0, 0) by itself, so only the control points and the end are given; a
    // control point with y above 1 can make the curve overshoot.
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

BarrierOptions popInDialogOptions(const QString& label, double barrierOpacity)
{
    BarrierOptions o;
    o.color = QColor(0, 0, 0, int(std::lround(255 * barrierOpacity)));
    o.label = label;
    o.transitionMs = 250;
    o.dismissible = true;
    o.scaleCurve = overshootCurve();
    return o;
}

DialogBarrier::DialogBarrier(QWidget* host, const QColor& color, const QString& label)
    : QWidget(host), m_color(color)
{
    setAccessibleName(label);
    setObjectName(QStringLiteral("DialogBarrier"));
    // Qt must not erase this area first, as the host's content has to show through the translucent
    // colour.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    if (host) {
        setGeometry(host->rect());
        host->installEventFilter(this);
    }
}

void DialogBarrier::setProgress(qreal progress)
{
    m_progress = std::clamp<qreal>(progress, 0, 1);
    update();
}

void DialogBarrier::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor c = m_color;
    // The colour's own alpha is the ceiling: at 0.54 and half progress the layer paints at 0.27.
    c.setAlphaF(m_color.alphaF() * m_progress);
    if (m_clip) {
        p.setRenderHint(QPainter::Antialiasing);
        // The outline is asked for anew at each paint, so it follows a card that moves or changes
        // size; outside it nothing is dimmed.
        p.fillPath(m_clip(), c);
        return;
    }
    p.fillRect(rect(), c);
}

void DialogBarrier::mousePressEvent(QMouseEvent* event)
{
    event->accept(); // nothing under the barrier takes the click
    Q_EMIT clicked();
}

bool DialogBarrier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
            raise(); // stays above widgets added to the window later
    }
    return QWidget::eventFilter(watched, event);
}

BarrierDialog::BarrierDialog(QWidget* context, BarrierOptions options)
    // The dialog belongs to the window it was opened from (so a dialog opened from a dialog is
    // not blocked by it); the barrier and the placement belong to the main window under both.
    : QDialog(context ? context->window() : overlayHostWindow(nullptr),
          Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      m_options(std::move(options))
{
    m_host = overlayHostWindow(context);
    prepareShapedWindow(this, [](const QWidget* w) { return static_cast<const BarrierDialog*>(w)->cardShape(); });
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // A dismissible dialog stays non-modal so that clicks reach its barrier in the host window;
    // any other blocks its parent window, or the whole application when there is no host.
    setWindowModality(m_options.dismissible ? Qt::NonModal : (m_host ? Qt::WindowModal : Qt::ApplicationModal));
    if (!m_options.label.isEmpty())
        setAccessibleName(m_options.label);
}

BarrierDialog::~BarrierDialog()
{
    qApp->removeEventFilter(this);
    if (m_host)
        m_host->removeEventFilter(this);
    // The barrier belongs to the host and would outlive the dialog; if the host went first, the
    // QPointer is already null.
    if (m_barrier)
        delete m_barrier.data();
    for (const QPointer<DialogBarrier>& cover : std::as_const(m_covers))
        delete cover.data();
    if (!m_finished) {
        // The window went away under the dialog: no answer.
        m_finished = true;
        // Any derived part of the dialog is already destroyed here, so receivers must not reach
        // into it.
        Q_EMIT closed(std::nullopt);
    }
}

void BarrierDialog::present()
{
    if (m_presented)
        return;
    m_presented = true;
    if (m_host) {
        m_barrier = new DialogBarrier(m_host, m_options.color, m_options.label);
        m_barrier->setProgress(0);
        m_barrier->show();
        m_barrier->raise();
        if (m_options.dismissible)
            connect(m_barrier, &DialogBarrier::clicked, this, &BarrierDialog::dismiss);
        m_host->installEventFilter(this);
    }
    coverDialogsBelow();
    // A dialog that a click on the barrier closes cannot be window-modal (the barrier lives in
    // the host window), so keys meant for the window under it are held back here instead.
    if (m_options.dismissible)
        qApp->installEventFilter(this);
    if (!m_animated)
        m_animated = this;
    // Size comes before place, since centring uses the current size.
    adjustSize();
    reposition();
    // Puts the effect on before the first paint, so a card that fades does not flash at full size.
    applyProgress(0);
    // Must come before runTransition(), which jumps straight to the end for a hidden dialog.
    show();
    raise();
    activateWindow();
    runTransition(1);
}

// Hides without closing: the answer stays open and closed() is not emitted. A dialog closed while
// suspended skips its transition, because runTransition() sees it hidden.
void BarrierDialog::setSuspended(bool suspended)
{
    if (!m_presented || m_finished || suspended == m_suspended)
        return;
    m_suspended = suspended;
    if (m_barrier)
        m_barrier->setVisible(!suspended);
    for (const QPointer<DialogBarrier>& cover : std::as_const(m_covers))
        if (cover)
            cover->setVisible(!suspended);
    if (suspended) {
        if (m_options.dismissible)
            qApp->removeEventFilter(this);
        hide();
        return;
    }
    if (m_options.dismissible)
        qApp->installEventFilter(this);
    if (m_barrier)
        m_barrier->raise();
    reposition();
    show();
    raise();
    activateWindow();
}

// Lays a cover over each visible, unfinished dialog on the same host, so a suspended one gets
// none. This runs once, from present(); a dialog opened later lays its own covers.
void BarrierDialog::coverDialogsBelow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* below = qobject_cast<BarrierDialog*>(w);
        if (!below || below == this || below->m_finished || !below->isVisible() || below->m_host != m_host)
            continue;
        auto* cover = new DialogBarrier(below, m_options.color, m_options.label);
        QPointer<BarrierDialog> guard(below);
        // The cover fills the dialog below, so cardShape() is already in its coordinates. Once
        // that dialog is gone the guard yields an empty path and nothing is painted.
        cover->setClip([guard]() { return guard ? guard->cardShape() : QPainterPath(); });
        cover->setProgress(0);
        cover->show();
        cover->raise();
        if (m_options.dismissible)
            connect(cover, &DialogBarrier::clicked, this, &BarrierDialog::dismiss);
        m_covers.append(cover);
    }
}

QList<DialogBarrier*> BarrierDialog::coverBarriers() const
{
    QList<DialogBarrier*> out;
    for (const QPointer<DialogBarrier>& cover : m_covers)
        if (cover)
            out.append(cover);
    return out;
}

bool BarrierDialog::covers(const QWidget* window) const
{
    for (const QPointer<DialogBarrier>& cover : m_covers)
        if (cover && cover->parentWidget() == window)
            return true;
    return false;
}

void BarrierDialog::closeNow()
{
    if (m_finished)
        return;
    // Stopping midway does not emit finished, so the handler in runTransition() does not call
    // finish() as well.
    if (m_animation)
        m_animation->stop();
    // An answer given earlier but still waiting for its closing transition is dropped: closed()
    // then carries nullopt.
    m_answered = false;
    m_closing = true;
    hide();
    finish();
}

void BarrierDialog::closeAllNow()
{
    // A dialog's closing may open another (its callers react to the answer): until none is left.
    for (int round = 0; round < 8; ++round) {
        // Guarded pointers, since one dialog's closed() handlers may destroy another in the list.
        // Finished dialogs awaiting deletion are left out, and eight rounds bound a chain in which
        // each closing opens a new dialog.
        QList<QPointer<BarrierDialog>> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<BarrierDialog*>(w); d && !d->m_finished)
                open.append(d);
        if (open.isEmpty())
            return;
        for (const QPointer<BarrierDialog>& d : open)
            if (d)
                d->closeNow();
    }
}

void BarrierDialog::closeWithResult(int result)
{
    // The first close wins: a second answer or a dismissal during the closing transition changes
    // nothing.
    if (m_closing || m_finished)
        return;
    m_answered = true;
    m_result = result;
    // Set before the transition, because runTransition() calls finish() only for a closing dialog.
    m_closing = true;
    runTransition(0);
}

void BarrierDialog::dismiss()
{
    if (m_closing || m_finished)
        return;
    m_answered = false;
    m_closing = true;
    runTransition(0);
}

void BarrierDialog::runTransition(qreal to)
{
    if (m_animation)
        m_animation->stop();
    // With nothing to animate, the end state applies at once, and a closing dialog emits closed()
    // before the call returns.
    if (m_options.transitionMs <= 0 || !isVisible()) {
        applyProgress(to);
        if (m_closing)
            finish();
        return;
    }
    auto* anim = new QVariantAnimation(this);
    anim->setStartValue(m_progress);
    anim->setEndValue(to);
    // The duration shrinks with the distance left: closing a 250 ms dialog from progress 0.4 takes
    // 100 ms.
    anim->setDuration(int(std::lround(m_options.transitionMs * std::abs(to - m_progress))));
    connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { applyProgress(v.toReal()); });
    connect(anim, &QVariantAnimation::finished, this, [this, to]() {
        applyProgress(to);
        if (to == 1 && m_animated && m_animated->graphicsEffect())
            m_animated->setGraphicsEffect(nullptr); // fully open: draw the live widgets directly
        if (to == 0 && m_closing)
            finish();
    });
    m_animation = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void BarrierDialog::applyProgress(qreal progress)
{
    m_progress = progress;
    if (m_barrier)
        m_barrier->setProgress(progress);
    for (const QPointer<DialogBarrier>& cover : std::as_const(m_covers))
        if (cover)
            cover->setProgress(progress);
    if (!m_animated)
        return;
    // With startScale 0.8 and a curve value of 0.5 the scale is 0.9; a curve value above 1 takes
    // the card past full size. Opacity follows the plain progress, not the curve.
    const qreal scale = m_options.scaleCurve
                            ? m_options.startScale + (1 - m_options.startScale) * m_options.scaleCurve->valueForProgress(progress)
                            : 1.0;
    // An opaque, masked window cannot fade or shrink into what lies behind it: only the barrier
    // animates, the card stands still.
    if ((progress >= 1 && !m_closing) || isMaskedWindow(this)) {
        if (m_animated->graphicsEffect())
            m_animated->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = dynamic_cast<ScaleFadeEffect*>(m_animated->graphicsEffect());
    if (!effect) {
        effect = new ScaleFadeEffect(m_animated);
        m_animated->setGraphicsEffect(effect);
    }
    effect->set(scale, progress);
}

void BarrierDialog::finish()
{
    if (m_finished)
        return;
    // Set before anything is emitted, so a close triggered by a handler or by done() cannot report
    // a second result.
    m_finished = true;
    if (m_barrier) {
        m_barrier->hide();
        // Deferred, as a click signal from this barrier may still be on the call stack when the
        // transition has no duration.
        m_barrier->deleteLater();
    }
    for (const QPointer<DialogBarrier>& cover : std::as_const(m_covers))
        if (cover) {
            cover->hide();
            cover->deleteLater();
        }
    if (m_host)
        m_host->removeEventFilter(this);
    qApp->removeEventFilter(this);
    // Keeps an answer of Rejected apart from no answer, though done() below gets Rejected for
    // both.
    const std::optional<int> result = m_answered ? std::optional<int>(m_result) : std::nullopt;
    Q_EMIT closed(result);
    QDialog::done(m_answered ? m_result : QDialog::Rejected);
    deleteLater();
}

void BarrierDialog::setAnimatedWidget(QWidget* widget)
{
    m_animated = widget;
    // The window's cut follows the card wherever the layout puts it.
    if (widget && widget != this)
        widget->installEventFilter(this);
    if (QWidget* card = cardWidget(); card && card != widget && card != this)
        card->installEventFilter(this);
}

QWidget* BarrierDialog::cardWidget() const
{
    QWidget* w = m_animated ? m_animated.data() : const_cast<BarrierDialog*>(this);
    // QWidget knows nothing of CardOutline, so only a run-time cast can tell whether this widget
    // has an outline to give.
    if (dynamic_cast<CardOutline*>(w))
        return w;
    for (QObject* child : w->children())
        if (auto* c = qobject_cast<QWidget*>(child); c && dynamic_cast<CardOutline*>(c))
            return c;
    return nullptr;
}

QPainterPath BarrierDialog::cardShape() const
{
    if (QWidget* card = cardWidget()) {
        QPainterPath outline = dynamic_cast<const CardOutline*>(card)->cardOutline();
        // The outline comes in the card's own coordinates: for a card at (20, 20) it moves by 20
        // px each way.
        if (card != this)
            outline.translate(card->mapTo(this, QPoint(0, 0)));
        return outline;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    return shape;
}

QRect BarrierDialog::targetGeometry(const QRect& hostGlobal) const
{
    const QSize s = size();
    // For a 1000 x 800 host at (0, 0) the centre is (499, 399), so a 400 x 300 dialog goes to
    // (299, 249).
    return QRect(hostGlobal.center() - QPoint(s.width() / 2, s.height() / 2), s);
}

void BarrierDialog::fitToContent()
{
    if (!m_presented || m_closing)
        return;
    adjustSize();
    reposition();
}

void BarrierDialog::reposition()
{
    QRect hostGlobal;
    if (m_host)
        hostGlobal = QRect(m_host->mapToGlobal(QPoint(0, 0)), m_host->size());
    else if (screen())
        hostGlobal = screen()->availableGeometry();
    const QRect target = targetGeometry(hostGlobal);
    if (target.size() != size())
        resize(target.size());
    move(target.topLeft());
}

void BarrierDialog::closeEvent(QCloseEvent* event)
{
    if (m_finished) {
        QDialog::closeEvent(event);
        return;
    }
    if (!event->spontaneous()) {
        // Closed by the program, as quitting closes every window: at once and without an answer,
        // since a close put off for the transition would call the quit off.
        closeNow();
        event->accept();
        return;
    }
    // Closed by the window system: play the closing transition, then go without an answer.
    event->ignore();
    dismiss();
}

bool BarrierDialog::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
        // Installed on qApp, this filter sees events of the whole program. Keys for the host
        // window and for covered dialogs are swallowed, with Escape dismissing this dialog; keys
        // for other windows, this dialog among them, pass.
        if (auto* w = qobject_cast<QWidget*>(watched);
            w && m_host && !m_finished && (w->window() == m_host->window() || covers(w->window()))) {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                dismiss();
            return true;
        }
        break;
    default:
        break;
    }
    if (watched == m_host && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        reposition();
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched != this && m_animated
        && (watched == m_animated || watched == cardWidget()))
        updateWindowShape(this); // the card moved or changed size inside the window
    return QDialog::eventFilter(watched, event);
}

} // namespace tavo

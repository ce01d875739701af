/*
 * Runs drags over the canvas by filtering the application's mouse events. A CanvasDragSource turns
 * a press and enough movement into a payload and a picture, while startComponentDrag() serves
 * callers that have already decided to drag. At most one CanvasDrag runs at a time: it moves a
 * ghost and marks the accepting drop target under the pointer as hovered. A drop, a cancel or the
 * loss of the source all finish in end(), which undoes the shared state; the target receives its
 * payload later, from the event loop.
 */
#include "strategy/editor/ui/canvas_drag.h"

#include "strategy/editor/strategy_editor_state.h"
#include "widgets/ui/barrier_dialog.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

namespace tavo {

namespace {

// The running drag or null. It is cleared in end(), so a new drag can start while the old object
// still waits for its deferred deletion.
CanvasDrag* s_current = nullptr;

// The deepest widget at pos, looking through the ghost and the dimming barriers of dialogs (a
// library sheet's barrier lies over the canvas it drags onto).
QWidget* deepestAt(QWidget* parent, const QPoint& pos, const QWidget* ghost)
{
    const QObjectList& kids = parent->children();
    // Later children are stacked above earlier ones, so going backwards meets the topmost first. A
    // skipped child is passed over with its whole subtree, and the search goes on among the
    // siblings below it.
    for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
        if (!child || child->isWindow() || !child->isVisible() || child == ghost
            || child->testAttribute(Qt::WA_TransparentForMouseEvents) || qobject_cast<DialogBarrier*>(child))
            continue;
        if (!child->geometry().contains(pos))
            continue;
        // The point is made relative to the child: 50,40 in the parent is 20,30 in a child placed
        // at 30,10.
        return deepestAt(child, pos - child->pos(), ghost);
    }
    return parent;
}

bool takesInput(const QWidget* w)
{
    return w && w->isVisible() && !w->testAttribute(Qt::WA_TransparentForMouseEvents)
           && !(w->windowFlags() & Qt::WindowTransparentForInput) && w->windowType() != Qt::ToolTip;
}

// The window under a point that takes input: toasts and tooltips float above without taking any.
QWidget* windowAt(const QPoint& global)
{
    QWidget* top = QApplication::topLevelAt(global);
    if (takesInput(top))
        return top;
    QList<QWidget*> under;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (takesInput(w) && w->frameGeometry().contains(global))
            under << w;
    // The list says nothing about stacking, so the active modal window is tried first, then the
    // active window, then the first match; with no match the result is null.
    for (QWidget* preferred : {QApplication::activeModalWidget(), QApplication::activeWindow()})
        if (preferred && under.contains(preferred))
            return preferred;
    return under.value(0);
}

} // namespace

// The row can change during a drag, so both the position and the token must still match. Index 2
// fails in a row cut down to two tokens, and also where another token has moved into that place.
bool BlockDragPayload::stillInRow() const
{
    const ConditionLeafPtr row = sourceRow.lock();
    return row && index >= 0 && index < row->tokens.size() && row->tokens.at(index) == token;
}

CanvasDrag* CanvasDrag::current()
{
    return s_current;
}

// Refuses while another drag runs or without a source. The immediate moveTo() places the ghost and
// sets the hover before the next mouse event.
bool CanvasDrag::start(QWidget* source, CanvasDragPayload payload, const CanvasDragLook& look, const QPoint& global)
{
    if (s_current || !source)
        return false;
    s_current = new CanvasDrag(source, std::move(payload), look);
    s_current->moveTo(global);
    return true;
}

void CanvasDrag::cancelCurrent()
{
    if (s_current)
        s_current->cancel();
}

CanvasDrag::CanvasDrag(QWidget* source, CanvasDragPayload payload, const CanvasDragLook& look)
    : m_payload(std::move(payload)), m_source(source), m_hotSpot(look.hotSpot)
{
    QToolTip::hideText();
    auto* ghost = new QLabel(source->window());
    ghost->setObjectName(QStringLiteral("canvasDragGhost"));
    ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    ghost->setAttribute(Qt::WA_TranslucentBackground);
    ghost->setStyleSheet(QStringLiteral("background: transparent;"));
    ghost->setPixmap(look.ghost);
    // An empty picture would give a size of 0 by 0, so the label gets at least 1 by 1.
    ghost->resize(look.ghost.deviceIndependentSize().toSize().expandedTo(QSize(1, 1)));
    ghost->show();
    ghost->raise();
    m_ghost = ghost;
    // The source stays in place, faded; one that already wears an effect keeps it.
    if (!source->graphicsEffect()) {
        auto* fade = new QGraphicsOpacityEffect(source);
        fade->setOpacity(look.sourceOpacity);
        source->setGraphicsEffect(fade);
        m_fade = fade;
    }
    // A source that goes away mid-drag (its row rebuilt) ends the drag; it is not touched again.
    connect(source, &QObject::destroyed, this, [this] {
        // Both pointers are cleared before cancel(), so end() leaves the dying widget's effect
        // alone.
        m_source = nullptr;
        m_fade = nullptr;
        cancel();
    });
    qApp->installEventFilter(this);
    editorDragActive().setValue(true);
}

CanvasDrag::~CanvasDrag()
{
    if (s_current == this)
        s_current = nullptr;
}

// Climbs from the deepest widget to its window and returns the first target that accepts the
// payload, so an inner target that refuses leaves the chance to an outer one. The climb ends at
// the window because a dialog's parent widget belongs to another window.
QWidget* CanvasDrag::targetAt(const QPoint& global) const
{
    QWidget* top = windowAt(global);
    if (!top)
        return nullptr;
    for (QWidget* w = deepestAt(top, top->mapFromGlobal(global), m_ghost); w; w = w->parentWidget()) {
        if (auto* t = dynamic_cast<CanvasDropTarget*>(w); t && t->acceptsPayload(m_payload))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

// The old target is switched off before the new one is switched on. Moves within the same target
// return early and do not repeat the call.
void CanvasDrag::setHover(QWidget* target)
{
    if (target == m_hover)
        return;
    if (auto* old = dynamic_cast<CanvasDropTarget*>(m_hover.data()))
        old->setDropHover(false);
    m_hover = target;
    if (auto* now = dynamic_cast<CanvasDropTarget*>(target))
        now->setDropHover(true);
}

void CanvasDrag::moveTo(const QPoint& global)
{
    if (m_ended)
        return;
    if (m_ghost) {
        // The ghost goes along into the window under the pointer (the canvas, the library sheet).
        QWidget* top = windowAt(global);
        if (top && top != m_ghost->window()) {
            // Changing the parent hides the ghost, hence the show() after it.
            m_ghost->setParent(top);
            m_ghost->show();
        }
        // The grabbed point stays under the pointer: at 300,200 in the window with a hot spot of
        // 12,8 the ghost goes to 288,192.
        m_ghost->move(m_ghost->parentWidget()->mapFromGlobal(global) - m_hotSpot);
        m_ghost->raise();
    }
    setHover(targetAt(global));
}

void CanvasDrag::drop(const QPoint& global)
{
    if (m_ended)
        return;
    // Updates the hover for the release point, which may differ from the last move.
    moveTo(global);
    // Target and payload are copied first, because end() clears the hover and schedules this
    // object's deletion.
    QPointer<QWidget> target = m_hover;
    const CanvasDragPayload payload = m_payload;
    end(target != nullptr);
    if (!target)
        return;
    // The trees change after the events of this drag are through.
    QTimer::singleShot(0, target, [target, payload] {
        if (auto* t = dynamic_cast<CanvasDropTarget*>(target.data()))
            t->takeDrop(payload);
    });
}

void CanvasDrag::cancel()
{
    end(false);
}

// The flag is set before anything else, so a call that comes back in during the cleanup returns at
// once. Listeners of finished() run after s_current and the active flag are reset. Deletion is
// deferred because this can run inside the object's own event filter.
void CanvasDrag::end(bool dropped)
{
    if (m_ended)
        return;
    m_ended = true;
    qApp->removeEventFilter(this);
    setHover(nullptr);
    delete m_ghost;
    // The fade is taken off only if it is still the source's effect; one set in the meantime
    // stays.
    if (m_source && m_fade && m_source->graphicsEffect() == m_fade)
        m_source->setGraphicsEffect(nullptr);
    if (s_current == this)
        s_current = nullptr;
    editorDragActive().setValue(false);
    Q_EMIT finished(dropped);
    deleteLater();
}

bool CanvasDrag::eventFilter(QObject* watched, QEvent* event)
{
    // Qt passes a mouse event to the native window object before the widget, so filtering widgets
    // alone avoids handling it twice.
    if (m_ended || !watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        moveTo(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Releasing another button is swallowed and the drag goes on.
        if (e->button() != Qt::LeftButton)
            return true;
        drop(e->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Escape stops here, so it does not also reach the focused widget; other keys pass
            // through.
            cancel();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Takes a picture of the widget at 0.8 opacity, shrunk in proportion when it is wider than a
// positive maxWidth. At a pixel ratio of 2, a 400 by 60 widget with a limit of 200 becomes 200 by
// 30 in logical size, stored as 400 by 60 pixels.
QPixmap canvasDragGhost(QWidget* widget, int maxWidth)
{
    const QPixmap shot = widget->grab();
    const qreal dpr = shot.devicePixelRatio();
    QSizeF size = shot.deviceIndependentSize();
    if (maxWidth > 0 && size.width() > maxWidth)
        size *= maxWidth / size.width();
    QPixmap out((size * dpr).toSize());
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(0.8);
    p.drawPixmap(QRectF(QPointF(0, 0), size), shot, QRectF(shot.rect()));
    return out;
}

CanvasDragSource* CanvasDragSource::install(QWidget* widget, PayloadFn payload, int threshold, LookFn look)
{
    return new CanvasDragSource(widget, std::move(payload), threshold, std::move(look));
}

// The widget is the parent, so the source needs no owner of its own and goes when the widget goes.
CanvasDragSource::CanvasDragSource(QWidget* widget, PayloadFn payload, int threshold, LookFn look)
    : QObject(widget), m_widget(widget), m_payload(std::move(payload)), m_threshold(threshold), m_look(std::move(look))
{
    widget->installEventFilter(this);
}

bool CanvasDragSource::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_widget)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || !m_enabled)
            return false;
        m_pressed = true;
        m_pressGlobal = e->globalPosition().toPoint();
        m_pressLocal = e->position().toPoint();
        if (!m_consumePress)
            return false;
        e->accept();
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!m_pressed || !(e->buttons() & Qt::LeftButton))
            return false;
        const QPoint global = e->globalPosition().toPoint();
        const int moved = (global - m_pressGlobal).manhattanLength();
        // Distance is counted as horizontal plus vertical: with a threshold of 10, a move of 6,3
        // waits and 6,4 starts. The test for 0 keeps a threshold of 0 from starting a drag without
        // movement.
        if (moved == 0 || moved < m_threshold)
            return true;
        // Cleared here because the running drag swallows the release. It also means a refused
        // payload is not asked for again until the next press.
        m_pressed = false;
        std::optional<CanvasDragPayload> payload = m_payload ? m_payload() : std::nullopt;
        if (!payload)
            return true;
        CanvasDragLook look;
        if (m_look) {
            look = m_look(m_pressLocal);
        } else {
            look.ghost = canvasDragGhost(m_widget);
            const double scale = m_widget->width() > 0 ? look.ghost.deviceIndependentSize().width() / m_widget->width() : 1.0;
            // Uses the press point, not the current one, and scales it with the ghost: a press at
            // x 100 on a 300 wide widget is 50 on a 150 wide ghost.
            look.hotSpot = (QPointF(m_pressLocal) * scale).toPoint();
        }
        if (CanvasDrag::start(m_widget, std::move(*payload), look, global))
            Q_EMIT dragStarted();
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        // The release is passed on, so a press that never became a drag can still end as a click.
        return false;
    default:
        return false;
    }
}

// A given look is used as it is. Otherwise the hot spot comes from the current pointer position,
// scaled to the ghost, and the source fades to half.
bool startComponentDrag(QWidget* source, const StrategyComponent& component, const QPoint& global, std::optional<CanvasDragLook> look)
{
    if (!source)
        return false;
    CanvasDragLook l;
    if (look) {
        l = *look;
    } else {
        l.ghost = canvasDragGhost(source);
        const double scale = source->width() > 0 ? l.ghost.deviceIndependentSize().width() / source->width() : 1.0;
        l.hotSpot = (QPointF(source->mapFromGlobal(global)) * scale).toPoint();
        l.sourceOpacity = 0.5;
    }
    return CanvasDrag::start(source, component, l, global);
}

// The component is fetched when the drag starts, not at installation, so it reflects the state at
// that moment. Presses are left to the widget, which can still react to a tap.
CanvasDragSource* makeComponentDragSource(QWidget* widget, std::function<StrategyComponent()> component)
{
    CanvasDragSource* source = CanvasDragSource::install(
        widget, [component = std::move(component)]() -> std::optional<CanvasDragPayload> { return CanvasDragPayload(component()); },
        QApplication::startDragDistance());
    source->setConsumesPress(false);
    return source;
}

} // namespace tavo

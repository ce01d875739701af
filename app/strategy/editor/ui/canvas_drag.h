#pragma once
// Dragging on the canvas editor: library components, blocks of a row, and rows and groups. The
// drag stays inside the app: a ghost follows the pointer and the innermost drop target under it
// takes the drop after the release, on the next turn of the event loop. No platform drag and drop,
// whose nested event loop would stall the app (and any driver of it) while a drag is carried.
// Escape, a lost press or the source going away cancels. editorDragActive() is true from the start
// of a drag to its end.
#include "strategy/model/condition_node.h"
#include "strategy/model/strategy_component.h"

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QGraphicsOpacityEffect;
class QMouseEvent;

namespace tavo {

// A row or nested group, with the group that held it when the drag started.
struct NodeDragPayload {
    ConditionNodePtr node;
    LogicGroupPtr parent;
};

// A block of a row: the row, its index there and a copy of the token. A drop goes ahead only while
// the row still holds an equal token at that index.
struct BlockDragPayload {
    std::weak_ptr<ConditionLeaf> sourceRow;
    int index = -1;
    ConditionToken token;
    // The row still holds the block where the drag found it.
    bool stillInRow() const;
};

using CanvasDragPayload = std::variant<StrategyComponent, NodeDragPayload, BlockDragPayload>;

// A widget that takes drops derives from this too. The innermost one under the pointer that takes
// the payload is the target.
class CanvasDropTarget {
public:
    virtual ~CanvasDropTarget() = default;
    virtual bool acceptsPayload(const CanvasDragPayload& payload) const = 0;
    // The payload hovers over this target (or has left it).
    virtual void setDropHover(bool hovering) = 0;
    // Runs after the release, outside the events of the drag.
    virtual void takeDrop(const CanvasDragPayload& payload) = 0;
};

struct CanvasDragLook {
    QPixmap ghost;        // what the pointer carries
    QPoint hotSpot;       // where in the ghost the pointer holds it
    double sourceOpacity = 0.3; // the source stays in place, faded to this
};

class CanvasDrag : public QObject {
    Q_OBJECT
public:
    // The drag under way, or nullptr.
    static CanvasDrag* current();
    // Starts a drag from the widget under a held press (the pointer at global). False while
    // another drag is under way.
    static bool start(QWidget* source, CanvasDragPayload payload, const CanvasDragLook& look, const QPoint& global);
    // Ends the drag under way without a drop.
    static void cancelCurrent();

    const CanvasDragPayload& payload() const { return m_payload; }
    QWidget* source() const { return m_source; }
    QWidget* ghost() const { return m_ghost; }
    // The target under the pointer that takes the payload, if any.
    QWidget* hoverTarget() const { return m_hover; }

    // What the app's input does to the drag; public so a driver can feed it positions directly.
    void moveTo(const QPoint& global);
    void drop(const QPoint& global);
    void cancel();

Q_SIGNALS:
    // A drag has ended; dropped tells whether a target took it.
    void finished(bool dropped);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CanvasDrag(QWidget* source, CanvasDragPayload payload, const CanvasDragLook& look);
    ~CanvasDrag() override;
    QWidget* targetAt(const QPoint& global) const;
    void setHover(QWidget* target);
    void end(bool dropped);

    CanvasDragPayload m_payload;
    QPointer<QWidget> m_source;
    QPointer<QWidget> m_ghost;
    QPointer<QGraphicsOpacityEffect> m_fade;
    QPointer<QWidget> m_hover;
    QPoint m_hotSpot;
    bool m_ended = false;
};

// The ghost of a widget: its picture at 80 % opacity, at most maxWidth wide.
QPixmap canvasDragGhost(QWidget* widget, int maxWidth = 500);

// Makes a widget a drag source: a left press followed by a move past threshold (0: any move)
// starts a drag with the payload made then; the ghost is grabbed from the widget unless the look
// function gives one. Returns the filter (owned by the widget).
class CanvasDragSource : public QObject {
    Q_OBJECT
public:
    using PayloadFn = std::function<std::optional<CanvasDragPayload>()>;
    using LookFn = std::function<CanvasDragLook(const QPoint& grabbedAt)>;
    static CanvasDragSource* install(QWidget* widget, PayloadFn payload, int threshold, LookFn look = {});

    void setEnabled(bool enabled) { m_enabled = enabled; }
    // A container takes its press, so the container around it does not drag as well; a button
    // (a library card) lets it through to keep its click.
    void setConsumesPress(bool consumes) { m_consumePress = consumes; }

Q_SIGNALS:
    void dragStarted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CanvasDragSource(QWidget* widget, PayloadFn payload, int threshold, LookFn look);
    QWidget* m_widget;
    PayloadFn m_payload;
    int m_threshold;
    LookFn m_look;
    bool m_enabled = true;
    bool m_consumePress = true;
    bool m_pressed = false;
    QPoint m_pressGlobal;
    QPoint m_pressLocal;
};

// The library's way in: a component dragged from any widget (a library card), a press already
// held at global. The ghost is the card's picture unless one is given.
bool startComponentDrag(QWidget* source, const StrategyComponent& component, const QPoint& global,
                        std::optional<CanvasDragLook> look = std::nullopt);
// The same as a drag source on the widget, starting after QApplication::startDragDistance().
CanvasDragSource* makeComponentDragSource(QWidget* widget, std::function<StrategyComponent()> component);

} // namespace tavo

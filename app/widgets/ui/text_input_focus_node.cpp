/*
 * Ties text fields to focus nodes and takes the focus from a field when the user presses
 * elsewhere. A node writes its own pointer into a dynamic property of one widget and filters that
 * widget's events to report focus changes. of() finds the node again by climbing the parents, and
 * isTextInputWidget() asks it first before it tries the known editor classes. The tap-outside part
 * works without nodes: a second property on the field holds its region, and a filter on the
 * application reads it at a mouse press.
 */
#include "widgets/ui/text_input_focus_node.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace tavo {

namespace {

constexpr const char* kNodeProperty = "tavoTextInputFocusNode";
constexpr const char* kTapOutsideProperty = "tavoUnfocusOnTapOutside";

// One application-wide filter serves every field that asked for it.
class TapOutsideFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application sees the events of other objects too, such as QWindow, and
        // the static_cast below relies on this test.
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
            return false;
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            return false;
        const QVariant regionValue = focus->property(kTapOutsideProperty);
        if (!regionValue.isValid())
            return false;
        auto* region = qobject_cast<QWidget*>(regionValue.value<QObject*>());
        if (!region)
            region = focus;
        auto* target = static_cast<QWidget*>(watched);
        // Popups (the field's own context menu, completers) are not "outside".
        if (target->window()->windowType() == Qt::Popup)
            return false;
        if (target == region || region->isAncestorOf(target))
            return false;
        focus->clearFocus();
        // The press is not consumed: a button outside the region still gets its click after the
        // field has lost the focus.
        return false;
    }
};

} // namespace

TextInputFocusNode::TextInputFocusNode(const QString& debugLabel, QObject* parent)
    : QObject(parent), m_label(debugLabel)
{
}

TextInputFocusNode::~TextInputFocusNode()
{
    // The widget's property holds a plain pointer to this node, so it has to go before the node
    // does, or of() would follow it.
    detach();
}

void TextInputFocusNode::detach()
{
    if (!m_widget)
        return;
    m_widget->removeEventFilter(this);
    // Another node may have been attached to the same widget since and have overwritten the
    // property; its entry must stay.
    if (of(m_widget) == this)
        m_widget->setProperty(kNodeProperty, QVariant());
    m_widget = nullptr;
}

void TextInputFocusNode::attach(QWidget* input)
{
    if (input == m_widget)
        return;
    detach();
    m_widget = input;
    if (!input)
        return;
    input->setProperty(kNodeProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    input->installEventFilter(this);
}

bool TextInputFocusNode::hasFocus() const
{
    return m_widget && m_widget->hasFocus();
}

void TextInputFocusNode::requestFocus()
{
    if (m_widget)
        m_widget->setFocus(Qt::OtherFocusReason);
}

void TextInputFocusNode::unfocus()
{
    if (m_widget && m_widget->hasFocus())
        m_widget->clearFocus();
}

TextInputFocusNode* TextInputFocusNode::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kNodeProperty);
        if (v.isValid())
            if (auto* node = qobject_cast<TextInputFocusNode*>(v.value<QObject*>()))
                return node;
        // The window itself is still checked, but not its parent: a field in a dialog doesn't
        // inherit a node from the window that owns the dialog.
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool TextInputFocusNode::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget) {
        if (event->type() == QEvent::FocusIn)
            Q_EMIT focusChanged(true);
        else if (event->type() == QEvent::FocusOut)
            Q_EMIT focusChanged(false);
    }
    // Focus events are only observed here; the widget still handles them.
    return QObject::eventFilter(watched, event);
}

bool isTextInputWidget(const QWidget* widget)
{
    if (!widget)
        return false;
    // A node outranks the read-only tests below, so a read-only line edit that carries one counts
    // as a text input.
    if (TextInputFocusNode::of(widget))
        return true;
    if (auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    // The viewport of a text edit receives the focus events of its editor.
    if (auto* parent = widget->parentWidget()) {
        if (auto* text = qobject_cast<const QTextEdit*>(parent))
            return text->viewport() == widget && !text->isReadOnly();
        if (auto* plain = qobject_cast<const QPlainTextEdit*>(parent))
            return plain->viewport() == widget && !plain->isReadOnly();
    }
    return false;
}

bool focusBelongsToTextInput()
{
    return isTextInputWidget(QApplication::focusWidget());
}

void unfocusOnTapOutside(QWidget* field, QWidget* region)
{
    static TapOutsideFilter* filter = nullptr;
    // Without an application object no filter is made, yet the property is still set; a later call
    // made once qApp exists installs the filter for the earlier fields too.
    if (!filter && qApp) {
        filter = new TapOutsideFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
    if (field)
        field->setProperty(kTapOutsideProperty, QVariant::fromValue(static_cast<QObject*>(region ? region : field)));
}

} // namespace tavo

/*
 * Turns a left-button release inside the row, or an activating key, into a single path that closes
 * the menu and triggers the action.
 */
#include "widgets/ui/menu_action_row.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWidgetAction>

namespace tavo {

MenuActionRow::MenuActionRow(QWidgetAction* action, int height) : m_action(action)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(height);
}

void MenuActionRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        fire();
}

void MenuActionRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        fire();
    else
        QWidget::keyPressEvent(event);
}

void MenuActionRow::fire()
{
    // Only a direct QMenu parent is closed. Closing comes first so that the action's handlers run
    // with the menu already off the screen.
    if (auto* menu = qobject_cast<QMenu*>(parentWidget()))
        menu->close();
    m_action->trigger();
}

} // namespace tavo

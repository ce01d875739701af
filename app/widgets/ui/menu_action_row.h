#pragma once
// A menu row drawn by its owner (a QWidgetAction's widget): a click on it, Enter or Space closes
// the menu and triggers the action, as the menu's own entries do. Subclasses paint.
#include <QWidget>

class QWidgetAction;

namespace tavo {

class MenuActionRow : public QWidget {
public:
    MenuActionRow(QWidgetAction* action, int height);

protected:
    QWidgetAction* action() const { return m_action; }
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fire();

    QWidgetAction* m_action;
};

} // namespace tavo

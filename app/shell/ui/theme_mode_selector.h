#pragma once
// The settings page's theme-mode control: follow the system, light, dark, as three icon buttons
// in one capsule. It shows the controller's mode and sets it when a button is pressed.
#include "base/refresh_hub.h"
#include "theme/theme_controller.h"

#include <QWidget>

class QAbstractButton;

namespace tavo {

class ThemeModeSelector : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // `dark` is the brightness of the theme in effect; refresh() reads it again from the controller.
    ThemeModeSelector(ThemeController* controller, bool dark, QWidget* parent = nullptr);

    void setDark(bool dark);
    bool isDarkStyle() const { return m_dark; }
    QAbstractButton* button(ThemeMode mode) const;

    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeController* m_controller;
    bool m_dark;
    QAbstractButton* m_buttons[3] = {};
};

} // namespace tavo

#pragma once
// A button whose hover look fades in and out (150 ms by default) and that draws a focus ring
// only when reached from the keyboard; the shell's top bar buttons derive from it.
#include <QAbstractButton>

class QVariantAnimation;

namespace tavo {

class HoverFadeButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit HoverFadeButton(QWidget* parent = nullptr, int fadeMs = 150);
    // 0 (not hovered) .. 1 (hovered), as drawn now.
    double hoverLevel() const { return m_hover; }
    bool showsFocusRing() const { return m_keyboardFocus && hasFocus(); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void fadeTo(double to);
    double m_hover = 0;
    bool m_keyboardFocus = false;
    QVariantAnimation* m_anim;
};

} // namespace tavo

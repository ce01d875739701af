#pragma once
// Shrinks its child about the centre while the pointer is pressed on it (80 ms, ease-out) and
// calls on-tap after a completed click. Without on-tap it neither scales nor reacts.
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace tavo {

class TransformEffect;

class PressScale : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 80;

    // Callers pass 0.96 or 0.85 as the pressed scale. The child becomes this widget's child.
    PressScale(QWidget* child, std::function<void()> onTap, double pressedScale = 0.96, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    double currentScale() const { return m_scale; }
    bool isPressed() const { return m_pressed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void press();
    void release(bool tap);
    void watch(QObject* object);
    void updateRing();

    QWidget* m_child;
    std::function<void()> m_onTap;
    double m_pressedScale;
    double m_scale = 1;
    bool m_pressed = false;
    QVariantAnimation* m_anim = nullptr;
    TransformEffect* m_effect = nullptr;
};

} // namespace tavo

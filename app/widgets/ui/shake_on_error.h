#pragma once
// Shakes its child sideways once when shake() is called: the owner (a form that rejected its
// input) calls it. The child moves by amplitude × sin(2π × shakes × t) × (1 − t), never vertically.
#include <QWidget>

class QVariantAnimation;

namespace tavo {

class TransformEffect;

class ShakeOnError : public QWidget {
    Q_OBJECT
public:
    ShakeOnError(QWidget* child, double amplitude = 10, int shakes = 5, int durationMs = 380, QWidget* parent = nullptr);

    // Runs the shake from its start (also while one runs).
    void shake();
    bool isShaking() const;
    double currentOffset() const { return m_offset; }
    QWidget* child() const { return m_child; }

    static double offsetAt(double t, double amplitude, int shakes);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* m_child;
    double m_amplitude;
    int m_shakes;
    double m_offset = 0;
    QVariantAnimation* m_anim = nullptr;
    TransformEffect* m_effect = nullptr;
};

} // namespace tavo

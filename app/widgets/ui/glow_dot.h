#pragma once
// A soft blob of colour that drifts across the window one step per displayed frame and turns
// back at the window's edges. It stands in a stack (its parent) at absolute positions.
#include <QColor>
#include <QSizeF>
#include <QWidget>

class QVariantAnimation;

namespace tavo {

class GlowDot : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QColor color;
        double diameter = 320;
        double top = 0;
        double left = 0;
        double verticalStep = 0;   // px per frame, signed
        double horizontalStep = 0;
    };

    // Where a blob stands and how it moves.
    struct Motion {
        double top = 0;
        double left = 0;
        double verticalStep = 0;
        double horizontalStep = 0;
        bool operator==(const Motion&) const = default;
    };
    // One frame: move by the steps, then turn a step round when the new position is beyond
    // −diameter/2 … extent − diameter/2 (not clamped, so it may stand one step beyond).
    static Motion advance(Motion motion, double diameter, const QSizeF& window);

    explicit GlowDot(Options options, QWidget* stack);

    const Motion& motion() const { return m_motion; }
    double diameter() const { return m_options.diameter; }
    void setColor(const QColor& color);
    bool isTicking() const;

    // One frame step against the current window size.
    void tick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void place();

    Options m_options;
    Motion m_motion;
    QVariantAnimation* m_ticker = nullptr;
};

} // namespace tavo

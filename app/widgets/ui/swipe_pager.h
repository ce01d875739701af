#pragma once
// Pages side by side, one shown at a time, kept alive while hidden. A horizontal drag on the
// pages (where no control takes the mouse) or a sideways wheel (a touchpad swipe) turns to the
// next or previous page and reports it; code turns pages with an animation of its own. Swiping
// can be switched off.
#include <QEasingCurve>
#include <QList>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace tavo {

class SwipePager : public QWidget {
    Q_OBJECT
public:
    explicit SwipePager(QWidget* parent = nullptr);

    // The pager takes the page over.
    void addPage(QWidget* page);
    int count() const { return int(m_pages.size()); }
    QWidget* page(int index) const;
    // The page shown (during an animation, the one it moves to).
    int currentIndex() const { return m_index; }
    // Moves to the page: at once, or over durationMs along the curve; animationFinished at the end.
    void setCurrentIndex(int index, int durationMs = 0, const QEasingCurve& curve = QEasingCurve::OutCubic);
    bool isAnimating() const;
    void setSwipeEnabled(bool on) { m_swipeEnabled = on; }
    // A drag past the first or the last page gives way a little and springs back.
    void setBounceAtEnds(bool on) { m_bounce = on; }
    bool swipeEnabled() const { return m_swipeEnabled; }
    // Where the pages stand, in pages (0.5: half-way between the first and the second).
    double position() const { return m_position; }

    // What a finished swipe does (tests drive it too): turns by one page and reports it.
    void swipeBy(int step);

Q_SIGNALS:
    // The user swiped to the page.
    void swiped(int index);
    void animationFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void place();
    void animateTo(double position, int durationMs, const QEasingCurve& curve);

    QList<QPointer<QWidget>> m_pages;
    int m_index = 0;
    double m_position = 0;
    bool m_swipeEnabled = true;
    bool m_bounce = false;
    QVariantAnimation* m_animation = nullptr;
    // A drag: where it began, and whether it has turned into a sideways drag.
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPos;
    double m_pressPosition = 0;
    // A sideways wheel gesture, summed until it turns a page; one page per gesture.
    double m_wheelSum = 0;
    qint64 m_lastWheelMs = 0;
    bool m_wheelTurned = false;
};

} // namespace tavo

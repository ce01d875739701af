#pragma once
// A scroll area that refreshes when it is pulled down past its top: dragging the content down
// with the mouse while it is scrolled to the top, or scrolling further up with the wheel or the
// touchpad once it is there (a wheel gesture that brought it to the top does not count). An
// indicator follows the pull from the top edge; released beyond the threshold, it turns and
// refreshRequested fires, and it stays until finishRefresh (or until the area is hidden). F5
// refreshes too.
#include "base/refresh_hub.h"

#include <QPointF>
#include <QPointer>
#include <QScrollArea>

class QTimer;
class QVariantAnimation;

namespace tavo {

class PullRefreshArea : public QScrollArea {
    Q_OBJECT
public:
    static constexpr qreal kThreshold = 64; // pull distance that refreshes, in pixels
    static constexpr qreal kMaxPull = 110;

    explicit PullRefreshArea(QWidget* parent = nullptr);

    bool isRefreshing() const { return m_refreshing; }
    qreal pullDistance() const { return m_pull; }
    // Ends the turning indicator.
    void finishRefresh();
    // Starts a refresh as a pull would (the indicator turns, the signal fires); nothing while one runs.
    void startRefresh();

Q_SIGNALS:
    void refreshRequested();

protected:
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Indicator;
    void setPull(qreal pull);
    void release();
    void settleBack();
    bool atTop() const;

    Indicator* m_indicator;
    QTimer* m_wheelIdle;
    QPointer<QVariantAnimation> m_settle;
    qreal m_pull = 0;
    bool m_refreshing = false;
    bool m_dragging = false;
    bool m_pressed = false;
    QPointF m_pressAt;
    // The wheel gesture now running began away from the top: it does not pull.
    bool m_wheelFromBelow = false;
    bool m_wheelActive = false;
};

} // namespace tavo

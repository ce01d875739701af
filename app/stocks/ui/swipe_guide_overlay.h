#pragma once
// The one-time hint over the full-screen stock page: a vertical swipe anywhere on the chart
// switches to the previous or next stock. It blurs and darkens what lies below, shows an animated
// hand moving up and down, and goes away on any tap.
#include "base/refresh_hub.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

class QPushButton;
class QVariantAnimation;

namespace tavo {

class SwipeGuideOverlay : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kCycleMs = 2000;
    static constexpr double kBlurSigma = 8;
    static constexpr double kDim = 0.75;
    static constexpr int kFigureSize = 200;

    // Lies over the whole parent; onDismiss runs on the first tap.
    SwipeGuideOverlay(std::function<void()> onDismiss, QWidget* parent);

    // The hand's vertical offset (px) and opacity at a point of the cycle (0..1).
    static double handOffset(double t);
    static double handOpacity(double t);

    // Takes a fresh picture of what lies below (the parent's other children), now or on the
    // next turn of the event loop.
    void captureBackdrop();
    void scheduleCapture();
    QPushButton* button() const { return m_button; }
    QString titleText() const;
    QString lineText() const;
    bool isAnimating() const;
    double cycleProgress() const { return m_t; }

    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Column {
        QRectF figure;
        QRectF title;
        QRectF line;
        QRect button;
    };
    Column column() const;
    void paintFigure(QPainter& p, const QRectF& box) const;
    void dismiss();

    std::function<void()> m_onDismiss;
    QPushButton* m_button;
    QVariantAnimation* m_controller;
    QElapsedTimer m_clock;
    double m_t = 0;
    QImage m_backdrop;
    bool m_dismissed = false;
    bool m_pressed = false;
    bool m_captureScheduled = false;
};

} // namespace tavo

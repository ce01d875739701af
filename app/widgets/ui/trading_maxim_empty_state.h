#pragma once
// What a page shows while it has nothing else: one trading maxim in large calligraphic type,
// picked at random. A click fades in another one (1200 ms: the new text rises, fades in and
// comes into focus while the old one leaves the same way in reverse).
#include "base/refresh_hub.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

class QRandomGenerator;
class QVariantAnimation;

namespace tavo {

class TradingMaximEmptyState : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 1200;

    // `random` (tests) replaces the system's secure source.
    explicit TradingMaximEmptyState(QWidget* parent = nullptr, QRandomGenerator* random = nullptr);
    ~TradingMaximEmptyState() override;

    int currentIndex() const { return m_current; }
    // The maxim as shown (localised).
    QString currentText() const;
    // The tap: another maxim, never the same one twice in a row.
    void showAnother();
    bool isTransitioning() const;

    // 24 px with letter spacing 4 in windows at least 600 px wide, else 18 px and 2 (before the
    // text scale).
    double textSize() const;
    double letterSpacing() const;
    QFont maximFont() const;
    // Lines of the current maxim at the present width.
    int lineCount() const;

    void refresh() override;
    QSize sizeHint() const override { return {480, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Rendered {
        QString text;
        QImage sharp;
        QHash<int, QImage> blurred; // by sigma in quarter pixels
        QSizeF textSize;            // the laid-out text block (logical px)
    };
    void ensureRendered(Rendered& r, const QString& text) const;
    void paintMaxim(QPainter& p, Rendered& r, double t);
    void invalidate();
    double windowWidth() const;

    QRandomGenerator* m_random;
    int m_current = 0;
    int m_previous = -1;
    double m_progress = 1; // of the transition, linear
    QVariantAnimation* m_anim = nullptr;
    mutable Rendered m_currentImage;
    mutable Rendered m_previousImage;
    QPointer<QWidget> m_watchedWindow;
    int m_renderWidth = -1;
};

} // namespace tavo

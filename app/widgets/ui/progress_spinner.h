#pragma once
// The small circular progress indicator: an arc in the accent colour turning once a second. It
// turns only while shown.
#include "base/refresh_hub.h"

#include <QColor>
#include <QWidget>

class QTimer;

namespace tavo {

class ProgressSpinner : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit ProgressSpinner(int diameter = 24, QWidget* parent = nullptr);
    bool isSpinning() const;
    // A fixed pen width in place of the one that grows with the diameter.
    void setStrokeWidth(qreal width);
    qreal strokeWidth() const;
    // The arc's colour in place of the accent colour (white on a filled button).
    void setColor(const QColor& color);
    void refresh() override { update(); }
    QSize sizeHint() const override { return QSize(m_diameter, m_diameter); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    int m_angle = 0;
    qreal m_stroke = 0; // 0: a tenth of the diameter, at least 2
    QColor m_color;     // invalid: the accent colour
    QTimer* m_timer;
};

} // namespace tavo

#pragma once
// The short rounded bar on top of a sheet that shows it can be dragged down.

#include <QColor>
#include <QWidget>

namespace tavo {

class SheetDragHandle : public QWidget {
public:
    // A bar barWidth × 4 at barTop, centred, in a strip height high.
    SheetDragHandle(const QColor& color, qreal barWidth, qreal barTop, int height, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_color;
    qreal m_barWidth;
    qreal m_barTop;
};

} // namespace tavo

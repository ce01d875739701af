#pragma once
// The small "ETF" tag beside fund names, in fixed blues.
#include "base/refresh_hub.h"

#include <QWidget>

namespace tavo {

class EtfBadge : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit EtfBadge(QWidget* parent = nullptr);

    void refresh() override;
    QSize sizeHint() const override;

    // Paints the badge into a box (for painters that draw rows themselves).
    static void paint(QPainter& painter, const QRectF& box, bool dark);
    static QSizeF badgeSize();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tavo

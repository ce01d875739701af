#pragma once
// What the detail side of a list-and-detail page shows while no security is chosen: a faint
// candlestick chart and, 12 below it, a line asking to pick one from the list.
#include "base/refresh_hub.h"

#include <QWidget>

namespace tavo {

class SelectStockPlaceholder : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kIconSize = 48;
    static constexpr int kIconTextGap = 12;
    static constexpr double kIconOpacity = 0.35;

    explicit SelectStockPlaceholder(QWidget* parent = nullptr);

    // The message as shown (localised).
    QString message() const;
    QColor textColor() const;
    QColor iconColor() const;
    // Where the icon and the text lie at the present size.
    QRectF iconRect() const;
    QRectF textRect() const;

    void refresh() override { update(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
};

} // namespace tavo

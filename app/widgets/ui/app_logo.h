#pragma once
// The product word "Tavo" and, beside it, a small "量化" badge in the accent colour.
#include "base/refresh_hub.h"

#include <QWidget>

namespace tavo {

class AppLogo : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // `size` is the height of the product word (its font size).
    explicit AppLogo(double size = 20, QWidget* parent = nullptr);

    double logoSize() const { return m_size; }
    // The badge text's font size: 0.38 × size.
    double badgeTextSize() const { return 0.38 * m_size; }
    QRectF badgeRect() const;
    QFont badgeTextFont() const { return badgeFont(); }

    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont wordFont() const;
    QFont badgeFont() const;

    double m_size;
};

} // namespace tavo

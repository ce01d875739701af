#pragma once
// A horizontal hairline (0.6 px, border colour) with 10 px free at each end, in an 8 px box.
#include "base/refresh_hub.h"

#include <QWidget>

namespace tavo {

class ThinDivider : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit ThinDivider(QWidget* parent = nullptr);
    void refresh() override { update(); }
    QSize sizeHint() const override { return {40, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tavo

#pragma once
// The 28 px bar under the main shell's working area until the status bar is built: the product
// name and the risk note.
#include "base/refresh_hub.h"

#include <QWidget>

namespace tavo {

class StatusBarPlaceholder : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;
    explicit StatusBarPlaceholder(QWidget* parent = nullptr);
    void refresh() override { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tavo

#pragma once
// What chart hosts lay over their chart area while a K-line load is slow: a spinner and
// "正在加载数据...", centred.
#include "base/refresh_hub.h"

#include <QWidget>

class QTimer;

namespace tavo {

class KlineLoadingPlaceholder : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kSpinnerSize = 40;
    static constexpr int kGap = 24;

    explicit KlineLoadingPlaceholder(QWidget* parent = nullptr);
    QString text() const;
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* m_timer = nullptr;
    int m_angle = 0;
};

} // namespace tavo

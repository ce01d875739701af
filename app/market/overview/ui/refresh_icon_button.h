#pragma once
// The round refresh button of the market headers: a circling arrow, or a turning ring while busy.
#include "market/overview/ui/round_icon_button.h"

class QTimer;

namespace tavo {

class RefreshIconButton : public RoundIconButton {
    Q_OBJECT
public:
    // size: the button; ring and stroke: the busy ring inside it.
    RefreshIconButton(int size, int ring, qreal stroke, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    int ringDiameter() const { return m_ring; }
    qreal ringStroke() const { return m_stroke; }

protected:
    void paintIcon(QPainter& painter) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int m_ring;
    qreal m_stroke;
    QTimer* m_spin = nullptr;
    int m_angle = 0;
    bool m_busy = false;
};

} // namespace tavo

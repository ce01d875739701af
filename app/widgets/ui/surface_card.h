#pragma once
// The rounded surface of a dialog's panel with the theme's card shadows; the shadows are drawn
// in a margin around the box, so the card's contents sit inside shadowRoom().
#include "widgets/ui/card_outline.h"

#include <QWidget>
#include <functional>

namespace tavo {

class SurfaceCard : public QWidget, public CardOutline {
    Q_OBJECT
public:
    explicit SurfaceCard(qreal radius = 16, int shadowRoom = 24, QWidget* parent = nullptr);
    int shadowRoom() const { return m_room; }
    qreal radius() const { return m_radius; }
    QRectF box() const;
    QPainterPath cardOutline() const override { return roundedCardOutline(box(), m_radius); }
    // The card's own fill, read at each paint, in place of the theme's surface colour.
    void setFill(std::function<QColor()> fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    int m_room;
    std::function<QColor()> m_fill;
};

} // namespace tavo

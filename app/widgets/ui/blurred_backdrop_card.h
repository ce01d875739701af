#pragma once
// A rounded card that looks frosted: what lay behind it when it opened, blurred, under a
// translucent fill. Dialogs are windows of their own and Qt has no live blur of what lies
// beneath another window, so the card takes a picture of the host window as the dialog opens
// and blurs it on a worker; until that is done the fill alone shows.
#include "widgets/ui/card_outline.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

namespace tavo {

class BlurredBackdropCard : public QWidget, public CardOutline {
    Q_OBJECT
public:
    BlurredBackdropCard(qreal radius, qreal blurSigma, QWidget* parent = nullptr);
    // The fill over the blur in light and dark mode.
    void setFill(const QColor& light, const QColor& dark);
    // Takes the picture of what lies behind: the host window as it is now.
    void captureBehind(QWidget* host);
    bool hasBackdrop() const { return !m_blurred.isNull(); }
    QColor currentFill() const;

    QPainterPath cardOutline() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    qreal m_sigma;
    QColor m_light = QColor(255, 255, 255, 242);
    QColor m_dark = QColor(15, 23, 42, 191);
    QPointer<QWidget> m_host;
    QImage m_blurred;  // the host at m_scale of its size
    qreal m_scale = 0.5;
    int m_generation = 0;
};

} // namespace tavo

#pragma once
// The frosted card forms and dialogs sit on: a rounded translucent panel with a thin outline,
// following the theme.
#include "widgets/ui/card_outline.h"
#include "widgets/ui/first_frame_image.h"

#include <QWidget>

namespace tavo {

// Text colour of a label or link through its palette (cheaper than a style sheet, which every
// refresh would parse again).
void setInk(QWidget* widget, const QColor& color);

class FrostedCard : public QWidget, public CardOutline {
    Q_OBJECT
public:
    explicit FrostedCard(qreal radius = 24, QWidget* parent = nullptr);
    // Light and dark fills (the dark one is also used by the QR dialog's card).
    void setFillOpacity(double light, double dark);
    // The painted box: 1 px in from the edges, its outline half a pixel further out.
    QPainterPath cardOutline() const override;

    // True once the first frame was shown from the card painted ahead on a worker.
    bool paintedPreparedCard() const { return m_prepared.used(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // What a card image was painted for.
    struct Look {
        QSize size;
        qreal pixelRatio = 1;
        bool dark = false;
        double opacity = 0;
        qreal radius = 0;
        bool operator==(const Look& o) const = default;
    };
    Look currentLook() const;
    static void paintCard(QPainter& p, const Look& look);

    qreal m_radius;
    double m_lightOpacity = 0.72;
    double m_darkOpacity = 0.55;
    // The first frame's card, painted on a worker between the show and the paint.
    FirstFrameImage m_prepared;
    Look m_preparedLook;
};

} // namespace tavo

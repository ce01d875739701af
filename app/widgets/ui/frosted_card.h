#pragma once
// The frosted card forms and dialogs sit on: a rounded translucent panel with a thin outline,
// following the theme.
#include <QWidget>

namespace tavo {

// Text colour of a label or link through its palette (cheaper than a style sheet, which every
// refresh would parse again).
void setInk(QWidget* widget, const QColor& color);

class FrostedCard : public QWidget {
    Q_OBJECT
public:
    explicit FrostedCard(qreal radius = 24, QWidget* parent = nullptr);
    // Light and dark fills (the dark one is also used by the QR dialog's card).
    void setFillOpacity(double light, double dark);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    double m_lightOpacity = 0.72;
    double m_darkOpacity = 0.55;
};

} // namespace tavo

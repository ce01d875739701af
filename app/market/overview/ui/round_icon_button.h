#pragma once
// A round icon button of the market screens: a faint disc under the pointer, the icon on top.
#include <QAbstractButton>

class QPainter;

namespace tavo {

class RoundIconButton : public QAbstractButton {
public:
    explicit RoundIconButton(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Draws the icon; the hover disc is already painted.
    virtual void paintIcon(QPainter& painter) = 0;
};

} // namespace tavo

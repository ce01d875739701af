#pragma once
// A small round button showing one icon (close, back, the password eye), with a hover
// tint, a hand cursor, a tooltip and a focus ring for the keyboard.
#include "widgets/ui/material_icon.h"

#include <QAbstractButton>
#include <functional>

namespace tavo {

class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    IconButton(MaterialIconName icon, int size, int iconSize, QWidget* parent = nullptr);
    void setIcon(MaterialIconName icon);
    MaterialIconName glyph() const { return m_icon; }
    // The ink; nothing: the theme's muted ink.
    void setInk(std::function<QColor()> ink);
    // Drawn on a filled circle (the back button of the registration page).
    void setFilled(bool filled);
    // Drawn at this fraction of its size while pressed (1: unchanged).
    void setPressedScale(qreal scale) { m_pressedScale = scale; }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    MaterialIconName m_icon;
    int m_size;
    int m_iconSize;
    bool m_hovered = false;
    bool m_filled = false;
    qreal m_pressedScale = 1.0;
    std::function<QColor()> m_ink;
};

} // namespace tavo

#pragma once
// A label that shows one Material icon at size × size in a colour given when refreshed (the
// theme's ink until then). It takes no clicks.
#include "widgets/material_icon_name.h"

#include <QColor>
#include <QWidget>

namespace tavo {

class MaterialIconLabel : public QWidget {
    Q_OBJECT
public:
    MaterialIconLabel(MaterialIconName icon, int size, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    void setIcon(MaterialIconName icon);
    MaterialIconName icon() const { return m_icon; }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MaterialIconName m_icon;
    QColor m_color;
};

} // namespace tavo

#pragma once
// Small painted widgets the editor's views share: a line icon and a box tinted with an accent.
#include "widgets/ui/material_icon.h"

#include <QColor>
#include <QWidget>

namespace tavo {

// One of the editor's line icons, size × size, in a colour.
class EditorIconWidget : public QWidget {
public:
    EditorIconWidget(int size, QWidget* parent);
    // Repaints only when the icon or its colour changes.
    void set(MaterialIconName icon, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MaterialIconName m_icon = MaterialIconName();
    QColor m_color;
};

// A rounded box with a faint fill and a thin outline in the accent colour (fill alpha per theme).
class TintedBox : public QWidget {
public:
    TintedBox(qreal radius, qreal lightFill, qreal darkFill, QWidget* parent);
    // Repaints only when the accent or the theme changes.
    void setTint(const QColor& accent, bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    qreal m_lightFill;
    qreal m_darkFill;
    QColor m_accent;
    bool m_dark = false;
};

} // namespace tavo

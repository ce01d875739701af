#pragma once
// A shell icon on a rounded tile tinted with the accent colour: the emblem of placeholder pages
// and dialogs.
#include "widgets/ui/material_icon.h"

#include <QWidget>

namespace tavo {

class GlyphTile : public QWidget {
    Q_OBJECT
public:
    GlyphTile(MaterialIconName glyph, int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MaterialIconName m_glyph;
};

} // namespace tavo

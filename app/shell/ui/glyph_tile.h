#pragma once
// A shell icon on a rounded tile tinted with the accent colour: the emblem of placeholder pages
// and dialogs.
#include "shell/ui/shell_glyphs.h"

#include <QWidget>

namespace tavo {

class GlyphTile : public QWidget {
    Q_OBJECT
public:
    GlyphTile(ShellGlyph glyph, int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShellGlyph m_glyph;
};

} // namespace tavo

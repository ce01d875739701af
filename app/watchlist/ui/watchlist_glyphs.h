#pragma once
// The line icons of the watchlist's group views, drawn on a 24-unit grid so they take any
// colour at any size.
#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace tavo {

enum class WatchGlyph {
    Folder,       // a group
    NewFolder,    // a folder with a plus: make a group
    SharedFolder, // a folder with a person: move to a group
    ListCheck,    // lines with a tick: move stocks in
    Plus,
    DropDown,     // a small filled triangle pointing down
    Edit,         // a pencil: rename
    Trash,        // delete
};

void drawWatchGlyph(QPainter& painter, const QRectF& box, WatchGlyph glyph, const QColor& color);
// A square icon of the given logical size, drawn at twice the pixels.
QIcon watchGlyphIcon(WatchGlyph glyph, const QColor& color, int size = 18);

} // namespace tavo

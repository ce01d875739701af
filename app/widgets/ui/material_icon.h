#pragma once
// Icons of the Material icon font, drawn by name at any size and colour. The font is compiled into
// the app and registered on first use.
#include "widgets/material_icon_name.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace tavo {

// The icon font at a size in pixels; it never falls back to another font for a glyph it lacks.
QFont materialIconFont(qreal pixelSize);

// The icon as a square of the box's shorter side, centred in the box.
void paintMaterialIcon(QPainter& painter, const QRectF& box, MaterialIconName icon, const QColor& color);

// The icon at size × size logical pixels for a device pixel ratio, kept in the pixmap cache.
QPixmap materialIconPixmap(MaterialIconName icon, int size, const QColor& color, qreal devicePixelRatio);

// An icon that draws the glyph at whatever size and scale it is asked for; disabled, at a fainter ink.
// No icon for a null name.
QIcon materialIcon(MaterialIconName icon, const QColor& color);

} // namespace tavo

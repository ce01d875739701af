#pragma once
// Points and boxes of an icon drawn in a box, given as fractions of that box: the icon drawings
// are written once for every size.
#include <QPointF>
#include <QRectF>

namespace tavo::icon_geometry {

inline QPointF at(const QRectF& b, qreal x, qreal y)
{
    return {b.left() + b.width() * x, b.top() + b.height() * y};
}

inline QRectF part(const QRectF& b, qreal x, qreal y, qreal w, qreal h)
{
    return {b.left() + b.width() * x, b.top() + b.height() * y, b.width() * w, b.height() * h};
}

} // namespace tavo::icon_geometry

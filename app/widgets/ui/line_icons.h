#pragma once
#include <QIcon>
#include <QRectF>

#include <functional>

class QPainter;

namespace tavo {

// An icon of size × size drawn at twice the resolution by `draw` into the box it is given.
QIcon paintedIcon(int size, const std::function<void(QPainter&, const QRectF&)>& draw);

} // namespace tavo

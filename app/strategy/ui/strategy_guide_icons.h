#pragma once
// The icons of the strategy guide, drawn with the painter in any colour at any size: the header
// icons of the strategy descriptions and the icons of the guide's sections.
#include "strategy/model/strategy_description.h"

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace tavo {

enum class GuideIcon { Sparkle, Medal, TrendingUp, BarChart, Bolt, Info, Psychology, Calendar, Shield, Hub, Gavel };

GuideIcon guideIconOf(StrategyDescriptionIcon icon);

void drawGuideIcon(QPainter& painter, const QRectF& box, GuideIcon icon, const QColor& color);
// The icon at a logical size, drawn at twice the pixels.
QPixmap guideIconPixmap(GuideIcon icon, const QColor& color, int size);

} // namespace tavo

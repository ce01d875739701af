#pragma once
// The line icons of the main shell (top bar, sidebar, placeholder pages), drawn with the painter
// on a 24-unit grid so they take any theme colour at any size.
#include <QColor>
#include <QRectF>

class QPainter;

namespace tavo {

enum class ShellGlyph {
    LineChart,
    BarChart,
    Bolt,
    Medal,
    PlusCircle,
    Plus,
    Heart,
    Wallet,
    Sparkle,
    ChevronsLeft,
    ChevronsRight,
    ChevronRight,
    Bell,
    Support,
    Gear,
    Funnel,
    Candles,
    Flask,
    Person,
    Close,
    List,
    Layers,
    NotePen,
    Rename,
    Timeline,
    MinusCircle,
    CheckCircle,
    Circle,
};

void drawShellGlyph(QPainter& painter, ShellGlyph glyph, const QRectF& box, const QColor& color,
                    qreal stroke = 1.6);

} // namespace tavo

#pragma once
// The small line icons of the strategy editor's rule sets, status and bars, drawn with the
// painter in any colour at any size.
#include <QColor>
#include <QRectF>

class QPainter;

namespace tavo {

enum class EditorIcon {
    None, CheckCircle, Error, Info, Bolt, Target, Eye, Book, Broom, ArrowDown, ArrowUp, Coin, Shield,
    Swap, Tree, Trash, Plus, ChevronDown, ChevronRight, Blocks, DragHandle, Copy,
    // The settings, save bar and trial result.
    Download, Radar, Clock, Check, Save, Rocket, Search, SearchOff, Refresh, Close, AddHome, Help,
    // The common combinations and the component library.
    BookmarkAdd, Components, Touch,
};

void drawEditorIcon(QPainter& painter, const QRectF& box, EditorIcon icon, const QColor& color);

} // namespace tavo

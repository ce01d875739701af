#pragma once
// The block palette of a canvas row ("组件"): a preview of the row's blocks with a backspace,
// the catalogue's categories (groups left out), the chosen category's components, quick constants
// and a number field. Every click appends to the row and the palette stays open, so a condition
// can be assembled click by click; "完成" or a click outside closes it. Its category and field
// start afresh at each opening.
#include <QString>
#include <QStringList>

class QWidget;

namespace tavo {

class ExpressionRowEditor;
class BuilderSheetDialog;

inline constexpr int kRowPaletteWidth = 540;
inline constexpr int kRowPaletteHeight = 360;

// The categories the palette offers: those of the catalogue's entries other than logic and group
// entries, localised, in order of first appearance, without repeats.
QStringList rowPaletteCategories();

// Opens the palette for the row over its window.
BuilderSheetDialog* showRowBlockPalette(ExpressionRowEditor* editor);

} // namespace tavo

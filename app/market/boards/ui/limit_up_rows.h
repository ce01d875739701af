#pragma once
// The limit-up board's three kinds of table (the limit-down list, the broken boards, a ladder
// tier): their columns and the cells of their rows, keyed by the stock's bare code.
#include "market/boards/board_table_column.h"
#include "market/boards/ui/board_rows_view.h"
#include "market/overview/limit_pool.h"

#include <QList>
#include <functional>

namespace tavo {

class LimitUpBoardState;

enum class LimitUpTable { LimitDown, Broken, Ladder };

const QList<BoardTableColumn>& limitUpColumns(LimitUpTable table);
// The empty texts of the two flat tables.
QString limitUpEmptyText(LimitUpTable table);

// (theme symbol, theme name)
using LimitUpOpenTheme = std::function<void(const QString& symbol, const QString& name)>;

// The cells of stock s at list position index. In the ladder the theme label opens the theme of
// the stock's first chip (or its label by name).
QList<BoardCell> limitUpRowCells(LimitUpTable table, const LimitUpStock& s, int index, const LimitUpBoardState& state,
                                 const LimitUpOpenTheme& openTheme);

// The reason block of an open row (its full reason, else its label); none when it shows nothing.
QWidget* limitUpReasonBlock(const LimitUpStock& s, const LimitUpOpenTheme& openTheme);

} // namespace tavo

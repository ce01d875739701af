/*
 * Turns limit-up stocks into table columns, row cells and an optional reason block for an open
 * row. The table kind picks both the column list and the branch that fills the cells, and the two
 * must agree in number and order because cells are appended by position. Selection and expansion
 * are read from the board state by bare code and are not changed here. Taps leave through the
 * openTheme callback, which the ladder's theme cell and the reason block both receive.
 */
#include "market/boards/ui/limit_up_rows.h"

#include "market/boards/limit_up_board_state.h"
#include "market/boards/limit_up_reason.h"
#include "market/boards/ui/board_palette.h"
#include "market/boards/ui/reason_detail_block.h"
#include "platform/haptics.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

namespace tavo {

namespace {

// An empty string becomes "--"; other text passes through as it came, without parsing.
QString timeOrDashes(const QString& t)
{
    return t.isEmpty() ? QStringLiteral("--") : t;
}

BoardCell rightCell()
{
    BoardCell c;
    c.align = BoardColumnAlign::Right;
    return c;
}

BoardCell centreCell()
{
    BoardCell c;
    c.align = BoardColumnAlign::Centre;
    return c;
}

} // namespace

const QList<BoardTableColumn>& limitUpColumns(LimitUpTable table)
{
    using A = BoardColumnAlign;
    // Each list is built once, on the first call, and lives until the program ends, so a reference
    // to it can be returned. A column added, removed or moved here needs the same change in the
    // matching branch of limitUpRowCells(): this table has six columns, and its branch adds four
    // cells between the name and the theme. The other two tables have seven columns and five such
    // cells.
    static const QList<BoardTableColumn> down = {
        {QStringLiteral("标的 / 代码"), 22, A::Left, {}},    {QStringLiteral("现价 / 跌幅"), 14, A::Right, {}},
        {QStringLiteral("跌停时间"), 12, A::Centre, {}},     {QStringLiteral("封单资金"), 14, A::Right, {}},
        {QStringLiteral("全天成交额"), 14, A::Right, {}},    {QStringLiteral("所属题材"), 26, A::Left, {}},
    };
    static const QList<BoardTableColumn> broken = {
        {QStringLiteral("标的 / 代码"), 22, A::Left, {}},  {QStringLiteral("现价 / 涨跌幅"), 14, A::Right, {}},
        {QStringLiteral("首次封板"), 12, A::Centre, {}},   {QStringLiteral("最后动作"), 12, A::Centre, {}},
        {QStringLiteral("成交额"), 13, A::Right, {}},      {QStringLiteral("换手率"), 10, A::Right, {}},
        {QStringLiteral("所属题材"), 27, A::Left, {}},
    };
    static const QList<BoardTableColumn> ladder = {
        {QStringLiteral("标的 / 代码"), 22, A::Left, {}}, {QStringLiteral("涨跌幅"), 14, A::Right, {}},
        {QStringLiteral("首封时间"), 12, A::Centre, {}},  {QStringLiteral("最后封板"), 12, A::Centre, {}},
        {QStringLiteral("封单资金"), 14, A::Right, {}},   {QStringLiteral("开板"), 9, A::Centre, {}},
        {QStringLiteral("所属题材"), 27, A::Left, {}},
    };
    switch (table) {
    case LimitUpTable::LimitDown: return down;
    case LimitUpTable::Broken: return broken;
    case LimitUpTable::Ladder: break;
    }
    return ladder;
}

QString limitUpEmptyText(LimitUpTable table)
{
    // A two-way choice: a table other than LimitDown gets the broken-board text, the ladder
    // included.
    return table == LimitUpTable::LimitDown ? QStringLiteral("今日全市场无跌停股票") : QStringLiteral("今日全市场无炸板股票");
}

QList<BoardCell> limitUpRowCells(LimitUpTable table, const LimitUpStock& s, int index, const LimitUpBoardState& state,
                                 const LimitUpOpenTheme& openTheme)
{
    const ThemeTokens& t = ThemeTokens::current();
    const bool dark = t.dark;
    const QColor grey = boardSecondaryGrey(dark);
    // The state is asked by bare code, so this one stripped form serves both isSelected() here and
    // isExpanded() for the theme cell.
    const QString code = bareCode(s.code);
    const bool selected = state.isSelected(code);
    const bool ladder = table == LimitUpTable::Ladder;
    QList<BoardCell> cells;

    BoardCell name;
    // index counts from 0 and the rank from 1, so the first row shows "1".
    name.lead = boardText(QString::number(index + 1), t.monoFont(11), ladder ? withOpacity(grey, 0.6) : grey);
    name.lines << boardText(localizeText(s.name), t.bodyFont(13, selected ? 700 : 600), selected ? boardAccent(dark) : t.text, 1, true);
    name.lines << boardText(code, t.monoFont(10.5), grey, 1, true);
    cells << name;

    switch (table) {
    case LimitUpTable::LimitDown: {
        const QColor down = downColor(dark);
        BoardCell price = rightCell();
        price.lines << boardText(formatFixed(s.price, 2), t.monoFont(12.5, 700), down);
        price.lines << boardText(formatFixed(s.pctChg, 2) + QStringLiteral("%"), t.monoFont(11, 700), down);
        cells << price;
        BoardCell time = centreCell();
        time.lines << boardText(timeOrDashes(s.firstTime), t.monoFont(11), QColor(0x60, 0x7D, 0x8B));
        cells << time;
        BoardCell seal = rightCell();
        seal.lines << boardText(formatBoardAmount(s.fdAmount), t.monoFont(11.5, 600), down);
        cells << seal;
        BoardCell amount = rightCell();
        amount.lines << boardText(formatBoardAmount(s.amount), t.monoFont(11.5), t.text);
        cells << amount;
        break;
    }
    case LimitUpTable::Broken: {
        // The ink follows the sign of the change, while the other two tables use one fixed colour
        // for price and change.
        const QColor ink = colorBySign(dark, s.pctChg);
        BoardCell price = rightCell();
        price.lines << boardText(formatFixed(s.price, 2), t.monoFont(12.5, 700), ink);
        price.lines << boardText((s.pctChg >= 0 ? QStringLiteral("+") : QString()) + formatFixed(s.pctChg, 2) + QStringLiteral("%"),
                                 t.monoFont(11, 700), ink);
        cells << price;
        BoardCell first = centreCell();
        first.lines << boardText(timeOrDashes(s.firstTime), t.monoFont(11), t.text);
        cells << first;
        BoardCell last = centreCell();
        last.lines << boardText(timeOrDashes(s.lastTime), t.monoFont(11), QColor(0xFF, 0x98, 0x00));
        cells << last;
        BoardCell amount = rightCell();
        amount.lines << boardText(formatBoardAmount(s.amount), t.monoFont(11.5, 600), t.text);
        cells << amount;
        BoardCell turnover = rightCell();
        turnover.lines << boardText(formatFixed(s.turnoverRate, 1) + QStringLiteral("%"), t.monoFont(11.5), t.text);
        cells << turnover;
        break;
    }
    case LimitUpTable::Ladder: {
        const QColor up = upColor(dark);
        BoardCell price = rightCell();
        // The ladder shows "--" for a price of zero or less; the other two branches format the
        // number they get.
        price.lines << boardText(s.price > 0 ? formatFixed(s.price, 2) : QStringLiteral("--"), t.monoFont(12.5, 700), up);
        // A negative change keeps its own "-".
        price.lines << boardText((s.pctChg >= 0 ? QStringLiteral("+") : QString()) + formatFixed(s.pctChg, 2) + QStringLiteral("%"),
                                 t.monoFont(11, 700), up);
        cells << price;
        const QColor subdued = withOpacity(t.text, 0.75);
        BoardCell first = centreCell();
        first.lines << boardText(timeOrDashes(s.firstTime), t.monoFont(11), subdued);
        cells << first;
        BoardCell last = centreCell();
        last.lines << boardText(timeOrDashes(s.lastTime), t.monoFont(11), subdued);
        cells << last;
        BoardCell seal = rightCell();
        seal.lines << boardText(formatBoardAmount(s.fdAmount), t.monoFont(11.5, 700), up);
        seal.lines << boardText(localizeText(s.limitTypeName), t.bodyFont(10), grey);
        cells << seal;
        BoardCell open = centreCell();
        // Zero opens gives a green pill with "0次"; another count gives an amber one, so 3 reads
        // "3次".
        if (s.openTimes != 0)
            open.lines << boardText(QString::number(s.openTimes) + localizeText(QStringLiteral("次")), t.monoFont(10.5, 700),
                                    dark ? QColor(0xFB, 0xBF, 0x24) : QColor(0xD9, 0x77, 0x06), 1, false,
                                    dark ? withOpacity(QColor(0xF5, 0x9E, 0x0B), 0.12) : QColor(0xFE, 0xF3, 0xC7));
        else
            open.lines << boardText(QStringLiteral("0") + localizeText(QStringLiteral("次")), t.monoFont(10.5, 700),
                                    dark ? QColor(0x34, 0xD3, 0x99) : QColor(0x05, 0x96, 0x69), 1, false,
                                    dark ? withOpacity(QColor(0x10, 0xB9, 0x81), 0.12) : QColor(0xD1, 0xFA, 0xE5));
        cells << open;
        break;
    }
    }

    const QString label = shortReasonLabel(s);
    BoardCell theme;
    theme.lines << boardText(label, t.bodyFont(11, 500), boardReasonInk(dark));
    theme.toggleOpen = state.isExpanded(code);
    theme.toggleColor = boardReasonInk(dark);
    if (ladder) {
        // The hint is joined to the label first and the whole string is localized; the flat tables
        // use the bare label as their tooltip.
        theme.tooltip = localizeText(label + QStringLiteral(" (点击查看题材梯队)"));
        const QList<ThemeChip> chips = themeChipsOf(s);
        // The first chip supplies both symbol and name. With no chip the symbol stays empty and
        // the label serves as the name, so the pair never mixes two sources.
        const QString symbol = chips.isEmpty() ? QString() : chips.first().themeSymbol;
        const QString themeName = chips.isEmpty() ? label : chips.first().themeName;
        // The lambda holds copies because it runs on a later tap, when the references s and
        // openTheme may no longer be valid. Calling an empty std::function would throw, hence the
        // test.
        theme.onTextTap = [openTheme, symbol, themeName] {
            hapticSelectionClick();
            if (openTheme)
                openTheme(symbol, themeName);
        };
    } else {
        theme.tooltip = label;
    }
    cells << theme;
    return cells;
}

// The full reason wins, and the short label stands in when it is empty. showsAnything() splits the
// text just as the constructor will, so a block is made only when it has an item. The block has no
// parent yet: the caller must give it an owner and must expect nullptr.
QWidget* limitUpReasonBlock(const LimitUpStock& s, const LimitUpOpenTheme& openTheme)
{
    const QString full = fullReasonText(s);
    const QString text = full.isEmpty() ? shortReasonLabel(s) : full;
    if (!ReasonDetailBlock::showsAnything(text))
        return nullptr;
    return new ReasonDetailBlock(text, openTheme);
}

} // namespace tavo

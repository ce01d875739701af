/*
 * Shows one day's listing data as a totals card, three switchable lists and a body that is a
 * table, an empty notice, a spinner or a no-data line. setData stores the board and, when it
 * differs, hands it to the summary; then syncTabs renews counts and date, showList copies the
 * selected list into m_shown and builds the row callbacks over it, and syncBody picks the page.
 * selectTab takes the later part of that path. The callbacks index m_shown and body() tests it, so
 * showList has to run before syncBody whenever the board or the tab changes.
 */
#include "market/boards/ui/dragon_tiger_panel.h"

#include "market/boards/dragon_tiger_format.h"
#include "market/boards/ui/board_palette.h"
#include "market/boards/ui/board_panel_parts.h"
#include "market/boards/ui/board_stock_actions.h"
#include "market/boards/ui/board_table_card.h"
#include "market/overview/ui/refresh_icon_button.h"
#include "platform/haptics.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/segmented_tabs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavo {

namespace {

constexpr int kSummaryPad = 8;
constexpr int kGap = 10;

QFont summaryValueFont()
{
    QFont f = ThemeTokens::current().monoFont(15, 800);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    return f;
}

void setLabelInk(QLabel* label, const QColor& color)
{
    // Works on a copy of the label's palette so that the other roles stay; QLabel draws plain text
    // with WindowText.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

} // namespace

// --- Summary ---------------------------------------------------------------------------------------

DragonTigerSummary::DragonTigerSummary(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DragonTigerSummary"));
    setFixedHeight(kHeight);
    RefreshHub::instance().add(this, this);
}

void DragonTigerSummary::setBoard(const std::optional<DragonTigerBoard>& board)
{
    std::optional<DragonTigerStats> stats;
    if (board)
        stats = board->stats;
    // Boards that differ only in their lists leave the card as it is. No board gives empty stats,
    // which is not the same as stats of zero: value() then writes dashes for the amounts.
    if (stats == m_stats)
        return;
    m_stats = stats;
    update();
}

QString DragonTigerSummary::title(int cell) const
{
    // The texts are UTF-8 bytes, hence fromUtf8. Their order is the cell order that value(),
    // subtitle() and valueColor() switch on, so reordering one means reordering all.
    static const char* const titles[] = {"上榜总数", "龙虎买入总额", "龙虎卖出总额", "龙虎净买总额"};
    return cell >= 0 && cell < 4 ? localizeText(QString::fromUtf8(titles[cell])) : QString();
}

QString DragonTigerSummary::value(int cell) const
{
    switch (cell) {
    case 0: return QString::number(m_stats ? m_stats->totalStocks : 0) + localizeText(QStringLiteral(" 家"));
    case 1: return m_stats ? formatDragonTigerAmount(m_stats->totalBuy) : QStringLiteral("--");
    case 2: return m_stats ? formatDragonTigerAmount(m_stats->totalSell) : QStringLiteral("--");
    case 3: return m_stats ? formatSignedDragonTigerAmount(m_stats->totalNet) : QStringLiteral("--");
    default: return {};
    }
}

QString DragonTigerSummary::subtitle(int cell) const
{
    switch (cell) {
    case 0: return localizeText(QStringLiteral("全天异动披露"));
    case 1: return localizeText(QStringLiteral("上榜买入合计"));
    case 2: return localizeText(QStringLiteral("上榜卖出合计"));
    case 3:
        // Same test as in valueColor(), so wording and colour agree; a net of exactly 0 counts as
        // buying.
        return localizeText(!m_stats || m_stats->totalNet >= 0 ? QStringLiteral("全天呈现净买入")
                                                                : QStringLiteral("全天呈现净卖出"));
    default: return {};
    }
}

QColor DragonTigerSummary::valueColor(int cell) const
{
    const bool dark = ThemeTokens::current().dark;
    switch (cell) {
    case 0: return boardNameInk(dark);
    case 1: return upColor(dark);
    case 2: return downColor(dark);
    case 3: return !m_stats || m_stats->totalNet >= 0 ? upColor(dark) : downColor(dark);
    default: return {};
    }
}

QSize DragonTigerSummary::sizeHint() const
{
    return QSize(720, kHeight);
}

void DragonTigerSummary::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half of the 0.8 pen lies outside the path it strokes, so the inset of 0.4 keeps the whole
    // border inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4);
    p.setPen(QPen(borderColor(t.dark), 0.8));
    p.setBrush(t.dark ? withOpacity(boardSlate(), 0.6) : QColor(Qt::white));
    p.drawRoundedRect(card, 12, 12);

    const qreal inner = width() - 2 * kSummaryPad - 3 * kBoardSummaryDividerWidth;
    const qreal cellWidth = inner / 4;
    const QColor grey = boardSecondaryGrey(t.dark);
    const QFont titleFont = t.bodyFont(11, 500);
    const QFont valueFont = summaryValueFont();
    const QFont subFont = t.bodyFont(10);
    const qreal titleH = QFontMetricsF(titleFont).height();
    const qreal valueH = QFontMetricsF(valueFont).height();
    const qreal subH = QFontMetricsF(subFont).height();
    // Three line heights and the two gaps of 2 between them. The y steps below add the same gaps,
    // so changing one without the other shifts the block off centre.
    const qreal blockH = titleH + 2 + valueH + 2 + subH;
    qreal x = kSummaryPad;
    for (int c = 0; c < 4; ++c) {
        const QRectF cell(x, kSummaryPad, cellWidth, height() - 2 * kSummaryPad);
        const QColor ink = valueColor(c);
        // The first cell stays plain; the rest get an 8 % wash of their value's colour. The pen
        // may still hold an ink from earlier drawing, and without NoPen the wash would get an
        // outline.
        if (c > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(ink, 0.08));
            p.drawRoundedRect(cell, 8, 8);
        }
        const QRectF text = cell.adjusted(12, 0, -8, 0);
        qreal y = cell.center().y() - blockH / 2;
        p.setFont(titleFont);
        p.setPen(grey);
        p.drawText(QRectF(text.left(), y, text.width(), titleH), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(titleFont).elidedText(title(c), Qt::ElideRight, text.width()));
        y += titleH + 2;
        p.setFont(valueFont);
        p.setPen(ink);
        p.drawText(QRectF(text.left(), y, text.width(), valueH), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(valueFont).elidedText(value(c), Qt::ElideRight, text.width()));
        y += valueH + 2;
        p.setFont(subFont);
        p.setPen(withOpacity(grey, 0.8));
        p.drawText(QRectF(text.left(), y, text.width(), subH), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(subFont).elidedText(subtitle(c), Qt::ElideRight, text.width()));
        x += cellWidth;
        // A divider follows each cell but the last and x moves past it, so the fourth cell ends at
        // the right pad.
        if (c < 3) {
            paintBoardSummaryDivider(p, QPointF(x + kBoardSummaryDividerWidth / 2, height() / 2.0), t.dark);
            x += kBoardSummaryDividerWidth;
        }
    }
}

// --- Detail block ----------------------------------------------------------------------------------

DragonTigerDetailBlock::DragonTigerDetailBlock(const DragonTigerEntry& e, QWidget* parent) : QWidget(parent)
{
    // The labels are filled here from the entry, which is not kept. m_reasons and m_amounts only
    // point at labels that the block owns as their Qt parent.
    setObjectName(QStringLiteral("DragonTigerDetailBlock"));
    const ThemeTokens& t = ThemeTokens::current();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(17, 8, 12, 9);
    col->setSpacing(4);
    auto* reasonRow = new QHBoxLayout;
    reasonRow->setSpacing(6);
    auto* label = makeBoardPlainLabel(localizeText(QStringLiteral("上榜原因: ")), this);
    label->setFont(t.bodyFont(11, 600));
    setLabelInk(label, boardSecondaryGrey(t.dark));
    reasonRow->addWidget(label, 0, Qt::AlignTop);
    auto* bullets = new QVBoxLayout;
    bullets->setSpacing(1);
    for (const QString& r : e.reasons) {
        auto* line = makeBoardPlainLabel(QStringLiteral("• ") + r, this);
        line->setWordWrap(true);
        line->setFont(t.bodyFont(11));
        setLabelInk(line, boardReasonInk(t.dark));
        bullets->addWidget(line);
        m_reasons << line;
    }
    reasonRow->addLayout(bullets, 1);
    col->addLayout(reasonRow);
    auto* amounts = new QHBoxLayout;
    amounts->setSpacing(14);
    const struct {
        QString text;
        QColor ink;
    } parts[] = {{QStringLiteral("上榜买入: ¥") + formatDragonTigerAmount(e.lhbBuy), upColor(t.dark)},
                 {QStringLiteral("上榜卖出: ¥") + formatDragonTigerAmount(e.lhbSell), downColor(t.dark)},
                 {QStringLiteral("全天成交: ¥") + formatDragonTigerAmount(e.totalAmount), boardSecondaryGrey(t.dark)}};
    for (const auto& part : parts) {
        auto* l = makeBoardPlainLabel(part.text, this);
        l->setFont(t.monoFont(10.5));
        setLabelInk(l, part.ink);
        amounts->addWidget(l);
        m_amounts << l;
    }
    amounts->addStretch(1);
    col->addLayout(amounts);
}

QStringList DragonTigerDetailBlock::reasonLines() const
{
    QStringList out;
    for (const QLabel* l : m_reasons)
        out << l->text();
    return out;
}

QStringList DragonTigerDetailBlock::amountTexts() const
{
    QStringList out;
    for (const QLabel* l : m_amounts)
        out << l->text();
    return out;
}

void DragonTigerDetailBlock::paintEvent(QPaintEvent*)
{
    const bool dark = ThemeTokens::current().dark;
    QPainter p(this);
    // The same faint tint as the table's header band: 3 % white in dark mode rounds to an alpha of
    // 8 (7.65), 2 % black otherwise to 5 (5.1).
    p.fillRect(rect(), dark ? QColor(255, 255, 255, qRound(255 * 0.03)) : QColor(0, 0, 0, qRound(255 * 0.02)));
    p.fillRect(QRectF(0, height() - 0.8, width(), 0.8), borderColor(dark));
}

// --- Panel -----------------------------------------------------------------------------------------

DragonTigerPanel::DragonTigerPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DragonTigerPanel"));
    m_state = new BoardViewState(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_summary = new DragonTigerSummary(this);
    col->addWidget(m_summary);
    col->addSpacing(kGap);

    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    // No board is set yet, so entriesOf() is empty and the labels start with a count of 0, as in
    // "净买入榜 (0)". The index given to selectTab() is the one entriesOf(), tabLabel() and
    // emptyText() switch on.
    m_tabs = makeBoardListTabs({{0, tabLabel(0)}, {1, tabLabel(1)}, {2, tabLabel(2)}}, kSegmentWidth,
                               [this](int tab) { selectTab(tab); }, this);
    m_tabs->setObjectName(QStringLiteral("dragonTigerTabs"));
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    m_date = makeBoardPlainLabel(QString(), this);
    m_date->setObjectName(QStringLiteral("dragonTigerDate"));
    tabRow->addWidget(m_date);
    tabRow->addSpacing(8);
    // m_onRefresh is looked up at the click, so setOnRefresh() may be called after construction;
    // the check is needed because calling an empty std::function throws.
    m_refresh = makeBoardRefreshButton(QStringLiteral("刷新龙虎榜数据"), [this] {
        if (m_onRefresh)
            m_onRefresh();
    }, this);
    m_refresh->setObjectName(QStringLiteral("dragonTigerRefresh"));
    tabRow->addWidget(m_refresh);
    col->addLayout(tabRow);
    col->addSpacing(kGap);

    m_stack = new QStackedWidget(this);
    m_table = new BoardTableCard(m_state, m_stack);
    m_stack->addWidget(m_table);
    m_empty = new BoardEmptyBox(m_stack);
    m_stack->addWidget(m_empty);
    m_spinnerBox = makeBoardSpinnerBox(&m_spinner, m_stack);
    m_stack->addWidget(m_spinnerBox);
    m_noData = makeBoardPlainLabel(QString(), m_stack);
    m_noData->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_noData);
    col->addWidget(m_stack, 1);

    RefreshHub::instance().add(this, this);
    // Has to wait until m_date, m_noData and m_tabs exist, as refresh() writes to them without a
    // check.
    refresh();
    syncTabs();
    // QStackedWidget starts on the first page added, the table; with no board and no loading this
    // moves it to the no-data line.
    syncBody();
}

const QList<BoardTableColumn>& DragonTigerPanel::columns()
{
    // The order has to match the order in which rowCells() appends its seven cells, and right and
    // centred alignments are given in both places. The last field is the formula: where it is set,
    // the header draws its help mark and offers the tip. The titles stay in Simplified Chinese
    // because the header localises them while painting.
    static const QList<BoardTableColumn> list = {
        {QStringLiteral("标的 / 代码"), 22, BoardColumnAlign::Left, {}},
        {QStringLiteral("收盘 / 涨跌"), 14, BoardColumnAlign::Right, {}},
        {QStringLiteral("龙虎净买"), 14, BoardColumnAlign::Right, QStringLiteral("计算公式：该股票上榜全部买入金额 - 卖出金额")},
        {QStringLiteral("上榜买 / 卖"), 14, BoardColumnAlign::Right, {}},
        {QStringLiteral("全天总成交"), 12, BoardColumnAlign::Right, {}},
        {QStringLiteral("净买占比"), 10, BoardColumnAlign::Centre, QStringLiteral("计算公式：龙虎榜买卖净额 / 全天总成交金额 * 100%")},
        {QStringLiteral("上榜原因"), 26, BoardColumnAlign::Left, {}},
    };
    return list;
}

QList<DragonTigerEntry> DragonTigerPanel::entriesOf(int tab) const
{
    if (!m_board)
        return {};
    switch (tab) {
    case 0: return m_board->netInflowStocks;
    case 1: return m_board->netOutflowStocks;
    default: return m_board->totalGameStocks;
    }
}

QList<StockRef> DragonTigerPanel::walkListForTab() const
{
    QList<StockRef> out;
    for (const DragonTigerEntry& e : entriesOf(m_state->tabIndex()))
        out.append({e.code, e.name});
    return out;
}

QString DragonTigerPanel::tabLabel(int tab) const
{
    // Counts the tab's own list, not the shown one, so the labels of unselected tabs are right
    // too; 12 entries on tab 0 give "净买入榜 (12)".
    const int n = int(entriesOf(tab).size());
    switch (tab) {
    case 0: return QStringLiteral("净买入榜 (%1)").arg(n);
    case 1: return QStringLiteral("净卖出榜 (%1)").arg(n);
    default: return QStringLiteral("成交总额榜 (%1)").arg(n);
    }
}

QString DragonTigerPanel::emptyText(int tab) const
{
    switch (tab) {
    case 0: return QStringLiteral("今日暂无龙虎榜净买入标的");
    case 1: return QStringLiteral("今日暂无龙虎榜净卖出标的");
    default: return QStringLiteral("今日暂无龙虎榜博弈记录");
    }
}

QList<BoardCell> DragonTigerPanel::rowCells(const DragonTigerEntry& e, int index) const
{
    const ThemeTokens& t = ThemeTokens::current();
    const bool dark = t.dark;
    const QColor grey = boardSecondaryGrey(dark);
    // Selection and expansion are looked up by stock code, not by row number, so a changed order
    // cannot shift them to another stock.
    const bool selected = m_state->isSelected(e.code);
    QList<BoardCell> cells;

    BoardCell name;
    name.lead = boardText(QString::number(index + 1), t.monoFont(11), withOpacity(grey, 0.6));
    name.lines << boardText(localizeText(e.name), t.bodyFont(13, selected ? 700 : 600),
                                selected ? boardAccent(dark) : boardNameInk(dark), 1, true);
    name.lines << boardText(e.code, t.monoFont(10.5), grey, 1, true);
    cells << name;

    const QColor change = e.pctChg >= 0 ? upColor(dark) : downColor(dark);
    BoardCell close;
    close.align = BoardColumnAlign::Right;
    close.lines << boardText(e.close > 0 ? formatFixed(e.close, 2) : QStringLiteral("--"), t.monoFont(12.5, 700), change);
    // A plus is put before zero and gains, while a loss brings its own minus from the number. So
    // 2.5 reads +2.50%, 0 reads +0.00% and -1.2 reads -1.20%.
    close.lines << boardText((e.pctChg >= 0 ? QStringLiteral("+") : QString()) + formatFixed(e.pctChg, 2) + QStringLiteral("%"),
                                 t.monoFont(11, 700), change);
    cells << close;

    const QColor net = e.netAmount >= 0 ? upColor(dark) : downColor(dark);
    BoardCell netCell;
    netCell.align = BoardColumnAlign::Right;
    netCell.lines << boardText(formatSignedDragonTigerAmount(e.netAmount), t.monoFont(11.5, 800), net, 1, false,
                               withOpacity(net, 0.12));
    cells << netCell;

    BoardCell buySell;
    buySell.align = BoardColumnAlign::Right;
    buySell.lines << boardText(formatDragonTigerAmount(e.lhbBuy), t.monoFont(11), withOpacity(upColor(dark), 0.9));
    buySell.lines << boardText(formatDragonTigerAmount(e.lhbSell), t.monoFont(11), withOpacity(downColor(dark), 0.9));
    cells << buySell;

    BoardCell total;
    total.align = BoardColumnAlign::Right;
    total.lines << boardText(formatDragonTigerAmount(e.totalAmount), t.monoFont(11), grey);
    cells << total;

    BoardCell rate;
    rate.align = BoardColumnAlign::Centre;
    rate.lines << boardText(e.amountRate > 0 ? formatFixed(e.amountRate, 1) + QStringLiteral("%") : QStringLiteral("--"),
                                t.monoFont(11, 600), dark ? QColor(255, 255, 255, qRound(255 * 0.7)) : QColor(0, 0, 0, qRound(255 * 0.87)));
    cells << rate;

    BoardCell reasons;
    const QColor reasonInk = boardReasonInk(dark);
    // Without reasons a fixed text fills the cell and the toggle fields keep their defaults, so
    // the expansion state is not asked for.
    if (e.reasons.isEmpty()) {
        reasons.lines << boardText(QStringLiteral("异动上榜"), t.bodyFont(11, 500), reasonInk, 2);
        reasons.tooltip = QStringLiteral("异动上榜");
    } else {
        reasons.lines << boardText(e.reasons.join(QStringLiteral("；")), t.bodyFont(11, 500), reasonInk, 2);
        reasons.tooltip = e.reasons.join(QLatin1Char('\n'));
        reasons.toggleOpen = m_state->isExpanded(e.code);
        reasons.toggleColor = reasonInk;
    }
    cells << reasons;
    return cells;
}

void DragonTigerPanel::selectTab(int tab)
{
    if (tab == m_state->tabIndex())
        return;
    // The index must be set before showList(), which reads it from the state to pick the list.
    m_state->setTabIndex(tab);
    m_tabs->setSelected(tab);
    showList();
    // Comes after the new rows are in and brings the top left corner into view, so the new list
    // starts at its first row.
    m_table->scrollArea()->ensureVisible(0, 0);
    syncBody();
}

void DragonTigerPanel::setData(const std::optional<DragonTigerBoard>& board, bool loading)
{
    // Compared before m_board is overwritten. When only the loading flag changes, totals, tabs and
    // rows are left alone and just syncBody() runs, so a reload that passes the same board does
    // not rebuild the table.
    const bool changed = board != m_board;
    m_board = board;
    m_loading = loading;
    if (changed) {
        m_summary->setBoard(m_board);
        syncTabs();
        showList();
    }
    syncBody();
}

void DragonTigerPanel::showList()
{
    const int tab = m_state->tabIndex();
    // The row callbacks below hold only an index into this copy, so m_shown and the card's rows
    // must be replaced together; m_shown.at(i) needs i below its size.
    m_shown = entriesOf(tab);
    if (m_shown.isEmpty()) {
        m_empty->setText(emptyText(tab));
        // A count of 0 and empty callbacks drop the rows of the former list, whose indices no
        // longer fit the now empty m_shown.
        m_table->setRows(BoardRows{columns(), 0, {}, {}, {}, {}, {}, {}});
        return;
    }
    // Copied into the lambdas below, since they outlive this call. It carries walkListForTab() as
    // a function, so the list is made from the current board and tab when asked for, not frozen
    // here.
    const BoardStockContext context{this, m_state, [this] { return walkListForTab(); }, QStringLiteral("龙虎榜")};
    BoardRows rows;
    rows.columns = columns();
    rows.count = int(m_shown.size());
    rows.codeAt = [this](int i) { return m_shown.at(i).code; };
    rows.cellsAt = [this](int i, bool) { return rowCells(m_shown.at(i), i); };
    // Made without a parent, so the caller of detailAt has to take ownership.
    rows.detailAt = [this](int i) -> QWidget* { return new DragonTigerDetailBlock(m_shown.at(i)); };
    rows.onTap = [this, context](int i) { openBoardStockKline(context, m_shown.at(i).code, m_shown.at(i).name); };
    rows.onMenu = [this, context](int i, const QPoint& pos) {
        showDragonTigerStockMenu(context, pos, m_shown.at(i).code, m_shown.at(i).name);
    };
    rows.onToggle = [this](int i) {
        hapticSelectionClick();
        m_state->toggleExpanded(m_shown.at(i).code);
    };
    m_table->setRows(std::move(rows));
}

void DragonTigerPanel::syncTabs()
{
    m_tabs->setEntries({{0, tabLabel(0)}, {1, tabLabel(1)}, {2, tabLabel(2)}});
    const bool showDate = m_board && !m_board->date.isEmpty();
    m_date->setVisible(showDate);
    if (showDate)
        m_date->setText(localizeText(QStringLiteral("数据日期")) + QStringLiteral(": ") + m_board->date);
}

DragonTigerPanel::Body DragonTigerPanel::body() const
{
    // A board wins over the loading flag: while one is held its list stays up during a reload, and
    // the spinner shows only when there is none.
    if (m_board)
        return m_shown.isEmpty() ? Body::EmptyList : Body::Table;
    return m_loading ? Body::Loading : Body::NoData;
}

void DragonTigerPanel::syncBody()
{
    switch (body()) {
    case Body::Table: m_stack->setCurrentWidget(m_table); break;
    case Body::EmptyList: m_stack->setCurrentWidget(m_empty); break;
    case Body::Loading: m_stack->setCurrentWidget(m_spinnerBox); break;
    case Body::NoData: m_stack->setCurrentWidget(m_noData); break;
    }
}

void DragonTigerPanel::refresh()
{
    // Fonts, palettes and texts are stored in these labels rather than read while painting, so a
    // change of theme or language has to set them again; syncTabs() does so for the tab labels and
    // the date prefix.
    const ThemeTokens& t = ThemeTokens::current();
    m_date->setFont(t.monoFont(11));
    setLabelInk(m_date, boardSecondaryGrey(t.dark));
    m_noData->setFont(t.bodyFont(13));
    setLabelInk(m_noData, boardSecondaryGrey(t.dark));
    m_noData->setText(localizeText(QStringLiteral("今日暂无龙虎榜数据")));
    syncTabs();
}

} // namespace tavo

/*
 * Builds the limit-up board and keeps its visible list in step with the pool, the chosen tab and
 * the tier filter. New data enters through setData; a changed pool updates the summary, the tab
 * labels and the list, while a tab or filter change redoes the list through showList. That method
 * fills either the tier cards or the flat table and finishes with syncBody, which turns body()
 * into a page of the stack. The order matters, because body() judges emptiness by the cards and
 * stocks that showList has just stored. Rows act through closures made in rowsFor, which share one
 * LimitUpBoardState with the tabs and the cards.
 */
#include "market/boards/ui/limit_up_board.h"

#include "market/boards/ui/board_palette.h"
#include "market/boards/ui/board_panel_parts.h"
#include "market/boards/ui/board_stock_actions.h"
#include "market/boards/ui/board_table_card.h"
#include "market/boards/ui/ladder_tier_card.h"
#include "market/boards/ui/theme_tier_matrix_dialog.h"
#include "market/overview/ui/refresh_icon_button.h"
#include "platform/haptics.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/disclaimer_banner.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/segmented_tabs.h"
#include "widgets/ui/sideways_wheel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tavo {

namespace {

constexpr int kLadderSummaryPad = 8;
constexpr int kLadderGap = 10;
constexpr int kTierGap = 12;
constexpr int kFilterSegmentWidth = 80;

// Only the text role of the label's own palette changes; its other roles stay as they were.
void setLadderLabelInk(QLabel* label, const QColor& color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

// The tab row's strip: the wheel moves it sideways.
class SidewaysStrip : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent* event) override { scrollSideways(this, event); }
};

} // namespace

// --- Summary ---------------------------------------------------------------------------------------

LimitUpSummary::LimitUpSummary(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LimitUpSummary"));
    setFixedHeight(kHeight);
    // Without tracking, Qt reports mouse moves only while a button is held.
    setMouseTracking(true);
    DelayedToolTip::installForAreas(this, [this](const QPoint& pos) -> std::optional<DelayedToolTip::Area> {
        for (int c = 0; c < 5; ++c) {
            // Card edges are fractional, so the hit area is rounded outwards to whole pixels.
            const QRect r = cardRect(c).toAlignedRect();
            if (r.contains(pos) && !tooltip(c).isEmpty())
                return DelayedToolTip::Area{r, tooltip(c), kTipWaitMs};
        }
        // Between cards, or over a card without a formula, there is no tooltip area.
        return std::nullopt;
    });
    RefreshHub::instance().add(this, this);
}

void LimitUpSummary::setStats(const std::optional<LimitPoolStats>& stats)
{
    // A missing pool is shown as default stats, so clearing the data goes through the same
    // comparison and repaint as new figures.
    const LimitPoolStats next = stats.value_or(LimitPoolStats{});
    if (next == m_stats)
        return;
    m_stats = next;
    update();
}

QString LimitUpSummary::title(int card) const
{
    // The index order is shared by value, subtitle, valueColor, tooltip and cardRect; moving a
    // card means changing all of them. An index outside 0 to 4 gives an empty title.
    static const char* const titles[] = {"今日涨停", "今日跌停", "炸板率", "昨板今溢价", "连板天花板"};
    return card >= 0 && card < 5 ? localizeText(QString::fromUtf8(titles[card])) : QString();
}

QString LimitUpSummary::value(int card) const
{
    switch (card) {
    case 0: return QString::number(m_stats.limitUpCount) + QStringLiteral(" 只");
    case 1: return QString::number(m_stats.limitDownCount) + QStringLiteral(" 只");
    // brokenRate is already a percentage: it gets its sign without being multiplied, and
    // valueColor compares it with 20 and 30.
    case 2: return formatFixed(m_stats.brokenRate, 1) + QStringLiteral("%");
    case 3: return signedPercentText(m_stats.yesLimitAvgPct);
    // A height below 1 means there is no streak to report, so a dash replaces the number.
    case 4: return m_stats.maxHeight < 1 ? QStringLiteral("--") : QString::number(m_stats.maxHeight) + QStringLiteral(" 板");
    default: return {};
    }
}

QString LimitUpSummary::subtitle(int card) const
{
    switch (card) {
    case 0: return localizeText(QStringLiteral("多头最强合力"));
    case 1: return localizeText(QStringLiteral("空头极端释放"));
    // The count is filled in before localizeText runs, so the lookup receives finished text such
    // as 炸板 12 只, not the pattern.
    case 2: return localizeText(QStringLiteral("炸板 %1 只").arg(m_stats.brokenCount));
    case 3: return localizeText(QStringLiteral("打板赚钱效应"));
    case 4: return localizeText(QStringLiteral("全市场高度龙"));
    default: return {};
    }
}

QColor LimitUpSummary::valueColor(int card) const
{
    const bool dark = ThemeTokens::current().dark;
    switch (card) {
    case 0: return upColor(dark);
    case 1: return downColor(dark);
    case 2:
        // A high rate is the bad case, so the colours run the other way: 35 takes the down colour,
        // 25 is orange and 15 takes the up colour. The limits are strict, so exactly 30 is still
        // orange and exactly 20 still has the up colour.
        if (m_stats.brokenRate > 30)
            return downColor(dark);
        return m_stats.brokenRate > 20 ? QColor(0xFF, 0x98, 0x00) : upColor(dark);
    case 3: return colorBySign(dark, m_stats.yesLimitAvgPct);
    case 4: return QColor(0xFF, 0x6B, 0x00);
    default: return {};
    }
}

QString LimitUpSummary::tooltip(int card) const
{
    switch (card) {
    case 2: return localizeText(QStringLiteral("计算公式：炸板家数 / (已封死家数 + 炸板家数) * 100%"));
    case 3: return localizeText(QStringLiteral("计算公式：昨日涨停股票在今日的平均涨跌幅，反映连板接力赚钱效应"));
    case 4: return localizeText(QStringLiteral("统计口径：全市场非 ST 个股连续涨停天数的最高记录"));
    // An empty text does double duty for the first two cards: it drops both the hover area and the
    // help icon.
    default: return {};
    }
}

QRectF LimitUpSummary::cardRect(int card) const
{
    // Five equal cards share what the outer padding and the four dividers leave. At a width of 800
    // the cards and dividers fill 784 pixels, so the first card starts at x 8 and the last ends at
    // 792.
    const qreal inner = width() - 2 * kLadderSummaryPad - 4 * kBoardSummaryDividerWidth;
    const qreal w = inner / 5;
    const qreal x = kLadderSummaryPad + card * (w + kBoardSummaryDividerWidth);
    return QRectF(x, kLadderSummaryPad, w, height() - 2 * kLadderSummaryPad);
}

QSize LimitUpSummary::sizeHint() const
{
    return QSize(800, kHeight);
}

void LimitUpSummary::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(borderColor(t.dark), 0.8));
    p.setBrush(t.dark ? withOpacity(boardSlate(), 0.6) : QColor(Qt::white));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), 12, 12);
    const QColor grey = boardSecondaryGrey(t.dark);
    const QFont titleFont = t.bodyFont(11);
    QFont valueFont = t.numberFont(15, 800);
    const QFont subFont = t.bodyFont(10);
    const qreal titleH = QFontMetricsF(titleFont).height();
    const qreal valueH = QFontMetricsF(valueFont).height();
    const qreal subH = QFontMetricsF(subFont).height();
    // Three text lines with two gaps of 3, measured as one block so that it can be centred
    // vertically in the card.
    const qreal blockH = titleH + 3 + valueH + 3 + subH;
    for (int c = 0; c < 5; ++c) {
        const QRectF card = cardRect(c);
        const QColor ink = valueColor(c);
        // Only the limit-up and limit-down cards have a tinted ground, taken from their own value
        // colour.
        if (c < 2) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(ink, 0.08));
            p.drawRoundedRect(card, 8, 8);
        }
        qreal x = card.left() + 12;
        qreal y = card.center().y() - blockH / 2;
        // The flame pushes only the title to the right; value and subtitle start again from the
        // card's left padding.
        if (c == 4) {
            paintMaterialIcon(p, QRectF(x, y + (titleH - 13) / 2, 13, 13), "local_fire_department", ink);
            x += 15;
        }
        const QString titleText = title(c);
        p.setFont(titleFont);
        p.setPen(grey);
        // Eighteen pixels are held back for the help icon, which needs a gap of 3 plus its own 11.
        // Capping the width here also keeps the icon right after the title, even when the title is
        // elided.
        const qreal tw = std::min(QFontMetricsF(titleFont).horizontalAdvance(titleText), card.right() - x - 18);
        p.drawText(QRectF(x, y, tw + 1, titleH), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(titleFont).elidedText(titleText, Qt::ElideRight, tw + 1));
        if (!tooltip(c).isEmpty())
            paintMaterialIcon(p, QRectF(x + tw + 3, y + (titleH - 11) / 2, 11, 11), "help_outline", withOpacity(grey, 0.8));
        y += titleH + 3;
        const qreal left = card.left() + 12;
        const qreal width = card.width() - 20;
        p.setFont(valueFont);
        p.setPen(ink);
        p.drawText(QRectF(left, y, width, valueH), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(valueFont).elidedText(value(c), Qt::ElideRight, width));
        y += valueH + 3;
        p.setFont(subFont);
        p.setPen(grey);
        p.drawText(QRectF(left, y, width, subH), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(subFont).elidedText(subtitle(c), Qt::ElideRight, width));
        // Each divider is centred in the gap after its card, so the last card has none.
        if (c < 4)
            paintBoardSummaryDivider(p, QPointF(card.right() + kBoardSummaryDividerWidth / 2, height() / 2.0), t.dark);
    }
}

// --- Hot theme button ------------------------------------------------------------------------------

HotThemeButton::HotThemeButton(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("hotThemeButton"));
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    // The Tab key can reach the button, but a click does not take focus from where it was.
    setFocusPolicy(Qt::TabFocus);
    DelayedToolTip::install(this, kTipWaitMs, [] {
        return localizeText(QStringLiteral("查看当日全市场热门主线题材的【空间高度龙 / 梯队助攻 / 容量中军】三栏全景矩阵"));
    });
}

QSize HotThemeButton::sizeHint() const
{
    const QFont f = ThemeTokens::current().bodyFont(12, 600);
    // Left padding 12, icon 16, gap 5, the text, then 14 on the right: 47 pixels plus the text.
    // paintEvent uses the same offsets, starting the text at 33, so the two must change together.
    return QSize(12 + 16 + 5 + int(QFontMetricsF(f).horizontalAdvance(localizeText(QStringLiteral("题材梯队全景")))) + 14, kHeight);
}

void HotThemeButton::enterEvent(QEnterEvent* event)
{
    // The fill strength depends on underMouse(), so entering and leaving each need a repaint.
    update();
    QAbstractButton::enterEvent(event);
}

void HotThemeButton::leaveEvent(QEvent* event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void HotThemeButton::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    const QColor accent = boardAccent(t.dark);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half of the 1 pixel pen, so the outline is not cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(accent, 0.35), 1));
    p.setBrush(withOpacity(accent, underMouse() ? 0.16 : 0.1));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    paintMaterialIcon(p, QRectF(12, (height() - 16) / 2.0, 16, 16), "layers", accent);
    p.setFont(t.bodyFont(12, 600));
    p.setPen(accent);
    p.drawText(QRectF(12 + 16 + 5, 0, width() - 33, height()), Qt::AlignLeft | Qt::AlignVCenter,
               localizeText(QStringLiteral("题材梯队全景")));
}

// --- Board -----------------------------------------------------------------------------------------

LimitUpBoard::LimitUpBoard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LimitUpBoard"));
    // Made before the other members because the table card takes it as an argument and showList
    // reads the tab from it.
    m_state = new LimitUpBoardState(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_summary = new LimitUpSummary(this);
    col->addWidget(m_summary);
    col->addSpacing(kLadderGap);

    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    // Tabs and filter share the strip, which can scroll when the row is narrow; the button, date
    // and refresh button stay outside it and remain in view.
    auto* strip = new SidewaysStrip(this);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    strip->viewport()->setAutoFillBackground(false);
    strip->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* stripBody = new QWidget;
    stripBody->setAutoFillBackground(false);
    auto* stripRow = new QHBoxLayout(stripBody);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->setSpacing(0);
    m_tabs = makeBoardListTabs({{0, tabLabel(0)}, {1, tabLabel(1)}, {2, tabLabel(2)}}, kSegmentWidth,
                               [this](int tab) { selectTab(tab); }, stripBody);
    m_tabs->setObjectName(QStringLiteral("limitUpTabs"));
    stripRow->addWidget(m_tabs);
    // A widget rather than layout spacing, so that showList can hide the gap along with the
    // filter.
    m_filterGap = new QWidget(stripBody);
    m_filterGap->setFixedWidth(14);
    stripRow->addWidget(m_filterGap);
    SegmentedTabs::Options filter;
    // The values are handed to the state as the tier filter; 0 is the choice for the whole ladder
    // and matches the initial selection below.
    filter.options = {{0, QStringLiteral("全部梯队")}, {4, QStringLiteral("4板及以上")}, {3, QStringLiteral("3连板")},
                      {2, QStringLiteral("2连板")}, {1, QStringLiteral("首板")}};
    filter.selected = 0;
    // Setting the state emits the change that redoes the ladder. m_filter is assigned only further
    // down, which works because the lambda captures this and reads the member when a segment is
    // tapped.
    filter.onChanged = [this](const QVariant& v) {
        m_state->setTierFilter(v.toInt());
        m_filter->setSelected(v);
    };
    filter.segmentWidth = kFilterSegmentWidth;
    filter.height = kSegmentHeight;
    filter.fontSize = 12;
    m_filter = new SegmentedTabs(filter, stripBody);
    m_filter->setObjectName(QStringLiteral("tierFilter"));
    stripRow->addWidget(m_filter);
    stripRow->addStretch(1);
    strip->setWidget(stripBody);
    strip->setFixedHeight(kSegmentHeight + 2);
    tabRow->addWidget(strip, 1);
    tabRow->addSpacing(kLadderGap);
    m_hot = new HotThemeButton(this);
    connect(m_hot, &QAbstractButton::clicked, this, [this] { openHotThemeMatrix(); });
    tabRow->addWidget(m_hot);
    tabRow->addSpacing(kLadderGap);
    m_date = makeBoardPlainLabel(QString(), this);
    m_date->setObjectName(QStringLiteral("limitUpDate"));
    tabRow->addWidget(m_date);
    // Hidden together with the date in syncTabs, so an absent date leaves no empty space.
    m_dateGap = new QWidget(this);
    m_dateGap->setFixedWidth(8);
    tabRow->addWidget(m_dateGap);
    m_refresh = makeBoardRefreshButton(QStringLiteral("刷新"), [this] {
        // Looked up at each tap, so the callback may be set after construction; until then the
        // button does nothing.
        if (m_onRefresh)
            m_onRefresh();
    }, this);
    m_refresh->setObjectName(QStringLiteral("limitUpRefresh"));
    tabRow->addWidget(m_refresh);
    col->addLayout(tabRow);
    col->addSpacing(kLadderGap);

    // The stack has five pages for the six Body values, since an empty ladder and an empty flat
    // table share m_empty.
    m_stack = new QStackedWidget(this);
    m_spinnerBox = makeBoardSpinnerBox(&m_spinner, m_stack);
    m_stack->addWidget(m_spinnerBox);
    m_noPool = makeBoardPlainLabel(QString(), m_stack);
    m_noPool->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_noPool);
    m_ladder = new QScrollArea(m_stack);
    m_ladder->setObjectName(QStringLiteral("ladderList"));
    m_ladder->setFrameShape(QFrame::NoFrame);
    m_ladder->setWidgetResizable(true);
    m_ladder->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ladder->viewport()->setAutoFillBackground(false);
    m_ladder->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_ladderBody = new QWidget;
    m_ladderBody->setAutoFillBackground(false);
    m_ladderLayout = new QVBoxLayout(m_ladderBody);
    m_ladderLayout->setContentsMargins(0, 0, 0, 0);
    m_ladderLayout->setSpacing(kTierGap);
    // The disclaimer and the stretch stay in the layout for good; rebuildLadder inserts the cards
    // above them.
    m_ladderLayout->addWidget(new DisclaimerBanner(m_ladderBody));
    m_ladderLayout->addStretch(1);
    m_ladder->setWidget(m_ladderBody);
    m_stack->addWidget(m_ladder);
    m_table = new BoardTableCard(m_state, m_stack);
    m_stack->addWidget(m_table);
    m_empty = new BoardEmptyBox(m_stack);
    m_stack->addWidget(m_empty);
    col->addWidget(m_stack, 1);

    connect(m_state, &LimitUpBoardState::tierFilterChanged, this, [this] {
        // The filter affects only the ladder. A change made while another tab is open is picked up
        // when the ladder tab is chosen again, because showList rebuilds the cards.
        if (m_state->tabIndex() == 0)
            showList();
    });
    RefreshHub::instance().add(this, this);
    // These calls touch the labels, tabs and stack pages, so they come after all of those exist.
    // With no pool and loading still false, the board starts on the NoPool page.
    refresh();
    syncTabs();
    showList();
}

// The counts describe the whole pool, so the tier filter does not change the ladder's number.
// Without a pool each label shows 0.
QString LimitUpBoard::tabLabel(int tab) const
{
    switch (tab) {
    case 0: return QStringLiteral("连板天梯 (%1)").arg(m_pool ? ladderStockCount(*m_pool) : 0);
    case 1: return QStringLiteral("今日炸板 (%1)").arg(m_pool ? m_pool->brokenStocks.size() : 0);
    default: return QStringLiteral("今日跌停 (%1)").arg(m_pool ? m_pool->limitDown.size() : 0);
    }
}

// Both the cards and the walk list are built from this, which keeps the two to the same tiers in
// the same order.
QList<LadderTier> LimitUpBoard::shownTiers() const
{
    QList<LadderTier> out;
    if (!m_pool)
        return out;
    for (const LadderTier& tier : m_pool->ladderGroups)
        if (tierPassesFilter(tier.height, m_state->tierFilter()))
            out << tier;
    return out;
}

QList<StockRef> LimitUpBoard::walkListForTab() const
{
    QList<StockRef> out;
    if (!m_pool)
        return out;
    const auto add = [&out](const QList<LimitUpStock>& stocks) {
        for (const LimitUpStock& s : stocks)
            out.append({bareCode(s.code), s.name});
    };
    switch (m_state->tabIndex()) {
    case 1: add(m_pool->brokenStocks); break;
    case 2: add(m_pool->limitDown); break;
    default:
        // Tiers are joined end to end: 2 stocks in the first and 3 in the second give five
        // entries. Folded tiers are included, since only the filter is consulted.
        for (const LadderTier& tier : shownTiers())
            add(tier.stocks);
        break;
    }
    return out;
}

void LimitUpBoard::openHotThemeMatrix()
{
    // This also runs without a pool; the dialog then gets no date, and an empty list of choices is
    // passed as no list at all.
    const HotThemeChoice hot = hotThemeChoice(m_pool);
    showThemeTierMatrixDialog(this, hot.name, hot.symbol, m_pool ? std::optional<QString>(m_pool->date) : std::nullopt,
                              hot.choices.isEmpty() ? std::nullopt : std::optional<QStringList>(hot.choices));
}

void LimitUpBoard::openTheme(const QString& symbol, const QString& name)
{
    if (m_onOpenTheme)
        m_onOpenTheme(symbol, name);
}

void LimitUpBoard::setData(const std::optional<LimitPool>& pool, bool loading)
{
    // Compared before the pool is overwritten. Equal data skips the rebuild, so the existing tier
    // cards are kept.
    const bool changed = pool != m_pool;
    m_pool = pool;
    m_loading = loading;
    if (changed) {
        m_summary->setStats(m_pool ? std::optional<LimitPoolStats>(m_pool->stats) : std::nullopt);
        syncTabs();
        showList();
    }
    // Needed even when the pool is the same, because the loading flag alone can change the page:
    // with no pool, a load that ends empty moves from the spinner to the NoPool text.
    syncBody();
}

void LimitUpBoard::selectTab(int tab)
{
    // Tapping the current tab ends here, which avoids rebuilding the list for nothing.
    if (tab == m_state->tabIndex())
        return;
    // The state goes first, because showList reads the tab from it and not from the argument.
    m_state->setTabIndex(tab);
    m_tabs->setSelected(tab);
    syncTabs();
    showList();
}

// Each closure holds its own copy of the list, cheap because QList shares its data, so a row index
// stays valid for these rows after the pool is replaced. Some closures also capture the board
// itself, so the rows must not outlive it.
BoardRows LimitUpBoard::rowsFor(LimitUpTable table, const QList<LimitUpStock>& stocks)
{
    // The walk list is passed as a function, so it reflects the tab and filter at the time it is
    // called, not when the rows were made.
    const BoardStockContext context{this, m_state, [this] { return walkListForTab(); }, QStringLiteral("超短连板")};
    const LimitUpOpenTheme open = [this](const QString& symbol, const QString& name) { openTheme(symbol, name); };
    BoardRows rows;
    rows.columns = limitUpColumns(table);
    rows.count = int(stocks.size());
    rows.codeAt = [stocks](int i) { return bareCode(stocks.at(i).code); };
    rows.cellsAt = [this, table, stocks, open](int i, bool) { return limitUpRowCells(table, stocks.at(i), i, *m_state, open); };
    rows.detailAt = [stocks, open](int i) { return limitUpReasonBlock(stocks.at(i), open); };
    rows.onTap = [stocks, context](int i) { openBoardStockKline(context, bareCode(stocks.at(i).code), stocks.at(i).name); };
    rows.onMenu = [stocks, context](int i, const QPoint& pos) {
        showLimitUpStockMenu(context, pos, bareCode(stocks.at(i).code), stocks.at(i).name);
    };
    rows.onToggle = [this, stocks](int i) {
        hapticSelectionClick();
        // Keyed by bare code and not by row number, so the expanded mark follows the stock when
        // its position changes.
        m_state->toggleExpanded(bareCode(stocks.at(i).code));
    };
    return rows;
}

void LimitUpBoard::rebuildLadder()
{
    // Deleted at once and not with deleteLater: a deleted widget leaves its layout immediately,
    // while a deferred one would still sit among the new cards until the event loop ran.
    for (LadderTierCard* card : std::as_const(m_tierCards))
        delete card;
    m_tierCards.clear();
    int at = 0;
    for (const LadderTier& tier : shownTiers()) {
        auto* card = new LadderTierCard(tier, m_state, rowsFor(LimitUpTable::Ladder, tier.stocks), m_ladderBody);
        // Counting from 0 keeps tier order and leaves the fixed items last: three cards take
        // places 0 to 2, the disclaimer 3 and the stretch 4.
        m_ladderLayout->insertWidget(at++, card);
        m_tierCards << card;
    }
}

void LimitUpBoard::showList()
{
    const int tab = m_state->tabIndex();
    // The filter applies to the ladder only, so it and its gap disappear on the two flat tabs.
    m_filterGap->setVisible(tab == 0);
    m_filter->setVisible(tab == 0);
    if (tab == 0) {
        rebuildLadder();
        m_empty->setText(QStringLiteral("当前梯队无股票上榜"));
    } else {
        const LimitUpTable table = tab == 1 ? LimitUpTable::Broken : LimitUpTable::LimitDown;
        // Kept as a member because body() checks it for emptiness. The ladder tab leaves the old
        // list in place, which does no harm since body() looks at the cards there.
        m_flat = !m_pool ? QList<LimitUpStock>{} : (tab == 1 ? m_pool->brokenStocks : m_pool->limitDown);
        m_table->setRows(rowsFor(table, m_flat));
        m_empty->setText(limitUpEmptyText(table));
    }
    syncBody();
}

LimitUpBoard::Body LimitUpBoard::body() const
{
    // Loading matters only while there is no pool. During a reload the list already held stays on
    // screen and is not replaced by the spinner.
    if (!m_pool)
        return m_loading ? Body::Loading : Body::NoPool;
    if (m_state->tabIndex() == 0)
        return m_tierCards.isEmpty() ? Body::NoTier : Body::Ladder;
    return m_flat.isEmpty() ? Body::EmptyTable : Body::Table;
}

void LimitUpBoard::syncBody()
{
    switch (body()) {
    case Body::Loading: m_stack->setCurrentWidget(m_spinnerBox); break;
    case Body::NoPool: m_stack->setCurrentWidget(m_noPool); break;
    case Body::Ladder: m_stack->setCurrentWidget(m_ladder); break;
    case Body::Table: m_stack->setCurrentWidget(m_table); break;
    // One page serves both cases; showList has already set the wording that fits the current tab.
    case Body::NoTier:
    case Body::EmptyTable: m_stack->setCurrentWidget(m_empty); break;
    }
}

void LimitUpBoard::syncTabs()
{
    // The labels carry counts, so the entries are set again whenever the pool may have changed.
    m_tabs->setEntries({{0, tabLabel(0)}, {1, tabLabel(1)}, {2, tabLabel(2)}});
    const bool showDate = m_pool && !m_pool->date.isEmpty();
    m_date->setVisible(showDate);
    m_dateGap->setVisible(showDate);
    if (showDate)
        m_date->setText(localizeText(QStringLiteral("数据日期")) + QStringLiteral(": ") + m_pool->date);
}

// Labels keep the font and colour they were given, unlike the painted widgets, which read the
// theme on each paint, so both are applied again here. syncTabs then redoes the date's localised
// prefix.
void LimitUpBoard::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_date->setFont(t.monoFont(11));
    setLadderLabelInk(m_date, boardSecondaryGrey(t.dark));
    m_noPool->setFont(t.bodyFont(13));
    setLadderLabelInk(m_noPool, boardSecondaryGrey(t.dark));
    m_noPool->setText(localizeText(QStringLiteral("今日暂无连板股票数据")));
    syncTabs();
}

} // namespace tavo

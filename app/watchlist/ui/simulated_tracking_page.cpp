/*
 * Keeps one summary of the pool and derives the rows, the chosen position, the chart marks and the
 * statistics from it. A load runs from refresh() to its answer, which stores the summary, syncs
 * the rows, redraws with rebuild() and lets syncSelection() settle the chosen row and load its
 * chart. rebuild() only shows the state held, so display and user changes call it directly.
 * Closing and deleting leave the summary alone: they go to PortfolioService, whose revision signal
 * leads back to refresh().
 */
#include "watchlist/ui/simulated_tracking_page.h"

#include "platform/clock.h"
#include "platform/haptics.h"
#include "stocks/ui/kline_chart_area.h"
#include "stocks/ui/stock_context_menu.h"
#include "store/user_data.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "watchlist/portfolio_service.h"
#include "watchlist/position_trade_markers.h"
#include "watchlist/ui/close_position_dialog.h"
#include "watchlist/ui/item_list_options.h"
#include "watchlist/ui/portfolio_summary_panel.h"
#include "watchlist/ui/tracking_chart_header.h"
#include "watchlist/ui/tracking_edit_dialog.h"
#include "watchlist/ui/tracking_review_dialog.h"
#include "watchlist/ui/tracking_rows.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/segmented_tabs.h"
#include "widgets/ui/selectable_list.h"
#include "widgets/ui/split_pane_divider.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace tavo {

// Used both as tab values and in the comparison with TrackedPosition::status, so they must equal
// the status texts exactly.
const QString SimulatedTrackingPage::kHolding = QStringLiteral("holding");
const QString SimulatedTrackingPage::kClosed = QStringLiteral("closed");

namespace {

// The icons of the page's own menu entries: grey, lighter in the dark theme.
QColor trackingMenuGrey()
{
    return ThemeTokens::current().dark ? QColor(0xFFB0B7C3) : QColor(0xFF6B7280);
}

} // namespace

// Every widget is made before the first refresh(), because refresh() calls rebuild() at once and
// that touches the tabs, list, summary panel, badge, detail line and chart without null checks.
SimulatedTrackingPage::SimulatedTrackingPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SimulatedTrackingPage"));
    KlineLoaderOptions options;
    options.reload = KlineLoaderOptions::Reload::Latest;
    m_loader = new KlineLoader(this, options, this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 8, 8);
    row->setSpacing(0);

    // The list column: the tabs and buttons, then the rows.
    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("TrackingColumn"));
    auto* col = new QVBoxLayout(m_column);
    col->setContentsMargins(8, 8, 4, 0);
    col->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(2);
    SegmentedTabs::Options tabs;
    // The third tab carries an empty string, which shownPositions() takes as "no filter".
    tabs.options = {{kHolding, QStringLiteral("在仓中")}, {kClosed, QStringLiteral("已平仓")}, {QString(), QStringLiteral("全部")}};
    tabs.selected = m_filter;
    tabs.onChanged = [this](const QVariant& value) { setStatusFilter(value.toString()); };
    m_tabs = new SegmentedTabs(std::move(tabs), m_column);
    m_tabs->setObjectName(QStringLiteral("TrackingStatusTabs"));
    header->addWidget(m_tabs, 1);
    m_add = new IconButton("add_circle", 30, 20, m_column);
    m_add->setObjectName(QStringLiteral("TrackingAddButton"));
    m_add->setInk([] { return ThemeTokens::current().primary; });
    connect(m_add, &QAbstractButton::clicked, this, [this] { openAddDialog(); });
    header->addWidget(m_add);
    m_reload = new IconButton("refresh", 30, 18, m_column);
    m_reload->setObjectName(QStringLiteral("TrackingReloadButton"));
    connect(m_reload, &QAbstractButton::clicked, this, [this] { refresh(true); });
    header->addWidget(m_reload);
    col->addLayout(header);

    m_body = new QWidget(m_column);
    m_bodyStack = new QStackedLayout(m_body);
    m_bodyStack->setContentsMargins(0, 0, 0, 0);
    m_spinnerBox = centredSpinnerBox(m_body, QStringLiteral("TrackingSpinner"), &m_spinner);
    m_bodyStack->addWidget(m_spinnerBox);

    m_empty = new QWidget(m_body);
    m_empty->setObjectName(QStringLiteral("TrackingEmptyView"));
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setContentsMargins(12, 12, 12, 12);
    emptyLayout->setSpacing(8);
    emptyLayout->addStretch(1);
    m_emptyIcon = new QLabel(m_empty);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    m_emptyTitle = new QLabel(m_empty);
    m_emptyHint = new QLabel(m_empty);
    for (QLabel* l : {m_emptyTitle, m_emptyHint}) {
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
    }
    emptyLayout->addWidget(m_emptyIcon);
    emptyLayout->addWidget(m_emptyTitle);
    emptyLayout->addWidget(m_emptyHint);
    // One share of the spare height lies above the texts and two below, so with 300 px to spare
    // the block starts roughly 100 px down.
    emptyLayout->addStretch(2);
    m_bodyStack->addWidget(m_empty);

    m_model = new TrackedPositionListModel(this);
    SelectableList::Options lo = itemListOptions<TrackingRowFilter>(
        m_model, &paintTrackingRow, [this](QMenu& menu, const TrackedPosition& item) { buildRowMenu(menu, item); });
    // The list and the chart area below get the same controller, so they share one selected index.
    m_list = new SelectableList(m_model, &m_listController, std::move(lo), m_body);
    m_list->setObjectName(QStringLiteral("TrackingList"));
    connect(m_list, &SelectableList::rowSelected, this, [this](const QModelIndex&, int r) { onRowTapped(r); });
    m_bodyStack->addWidget(m_list);
    col->addWidget(m_body, 1);
    row->addWidget(m_column);

    m_divider = new SplitPaneDivider(this);
    bindStockListWidth(m_divider);
    row->addWidget(m_divider);

    // The right side: statistics, the detail line, the chart.
    auto* right = new QWidget(this);
    auto* rightCol = new QVBoxLayout(right);
    rightCol->setContentsMargins(0, 8, 0, 0);
    rightCol->setSpacing(6);
    m_summaryPanel = new PortfolioSummaryPanel([this] { openReview(); }, right);
    rightCol->addWidget(m_summaryPanel);
    m_detail = new TrackingDetailLine(right);
    // Stays hidden until updateChartPane() has a chosen position.
    m_detail->hide();
    rightCol->addWidget(m_detail);
    m_chart = new KlineChartArea(*m_loader, &m_listController, right);
    m_badge = new TrackingChartBadge(this); // the chart panel takes it over once it exists
    m_badge->setFixedHeight(30);
    m_chart->setHeader(m_badge);
    rightCol->addWidget(m_chart, 1);
    row->addWidget(right, 1);

    // Setting up, in this order.
    m_loader->listenToDisplaySettings();
    // Display and user changes only redraw what is held; of the three listeners, the pool's alone
    // fetches again.
    m_displayListener = connect(&UserData::displayRevision(), &ChangeNotifier::changed, this, [this] { rebuild(); });
    refresh(false);
    m_userListener = connect(&UserData::userRevision(), &ChangeNotifier::changed, this, [this] { rebuild(); });
    m_poolListener = connect(&PortfolioService::instance().revision(), &ChangeNotifier::changed, this, [this] { refresh(false); });
    rebuild();
}

// The signals come from objects outside the page. Qt would drop the connections only in the
// QObject destructor, after this class's members are gone, so they are cut here first; otherwise a
// late signal could run rebuild() on a half destroyed page.
SimulatedTrackingPage::~SimulatedTrackingPage()
{
    disconnect(m_userListener);
    disconnect(m_poolListener);
    disconnect(m_displayListener);
    m_loader->dispose();
}

// --- Rows -----------------------------------------------------------------------------------------

QList<TrackedPosition> SimulatedTrackingPage::shownPositions() const
{
    // Without a summary there are no rows, the same as for an empty pool.
    if (!m_summary)
        return {};
    if (m_filter.isEmpty())
        return m_summary->items;
    QList<TrackedPosition> out;
    for (const TrackedPosition& p : m_summary->items)
        if (p.status == m_filter)
            out.append(p);
    return out;
}

void SimulatedTrackingPage::syncRows()
{
    QList<TrackedPosition> rows = shownPositions();
    // An unchanged list is not set again, so a reload that brings the same positions leaves the
    // model untouched.
    if (rows != m_model->items())
        m_model->setItems(std::move(rows));
}

// Row numbers in this class count the rows the list shows, which its keyword filter may have
// reduced. They are no index into m_model->items(); shownRow() does the mapping.
int SimulatedTrackingPage::shownRowCount() const
{
    return m_list->rowCount();
}

std::optional<TrackedPosition> SimulatedTrackingPage::shownRow(int row) const
{
    return shownListItem(m_list, m_model, row);
}

std::optional<TrackedPosition> SimulatedTrackingPage::chosenPosition() const
{
    const int n = shownRowCount();
    if (n == 0)
        return std::nullopt;
    // The zero case has to leave first, since std::clamp needs its lower bound not above the upper
    // one. With 3 rows, index 7 gives row 2 and index -1 gives row 0.
    return shownRow(std::clamp(m_listController.selectedIndex(), 0, n - 1));
}

// --- Loading --------------------------------------------------------------------------------------

void SimulatedTrackingPage::refresh(bool showLoading)
{
    // The spinner shows only while no summary is held; a later reload keeps the old rows on screen
    // until the answer comes.
    m_loading = true;
    rebuild();
    QPointer<SimulatedTrackingPage> self(this);
    // Not serialised: every answer is applied as it comes, the last one wins.
    PortfolioService::instance().fetchPortfolio(
        QString(), showLoading,
        [self](std::optional<PortfolioSummary> summary) {
            // The answer may arrive after the page is gone, hence the guarded pointer instead of
            // this.
            if (!self)
                return;
            self->m_summary = std::move(summary);
            self->m_loading = false;
            // The rows come before rebuild(), which picks the list or the empty view by the
            // model's items. The selection comes last, as it is fitted to the new number of rows.
            self->syncRows();
            self->rebuild();
            self->syncSelection();
        },
        this);
}

void SimulatedTrackingPage::loadChart(const QString& code)
{
    // A position without a code starts no load and leaves the loader as it is.
    if (code.isEmpty())
        return;
    m_loader->load(code, Json{{"code", code.toStdString()}, {"limit", UserData::klineCount}});
}

void SimulatedTrackingPage::syncSelection()
{
    // Repeated here so that a direct call also works on rows that match the summary and the tab.
    syncRows();
    const int n = shownRowCount();
    if (n == 0) {
        // A load still running belongs to a row that is no longer shown. Clearing the code makes
        // rebuild() empty the badge and the marks and hide the detail line.
        m_loader->cancelPendingLoads();
        m_selectedCode.reset();
        rebuild();
        return;
    }
    // The selection follows the place in the list, not the position. With 5 rows and index 4
    // chosen, deleting one leaves n = 4 and index 3, the new last row; if row 1 is chosen and
    // deleted, the position after it moves up and becomes the chosen one.
    const int index = std::clamp(m_listController.selectedIndex(), 0, n - 1);
    m_listController.setSelectedIndex(index); // notifies only when it changes
    const std::optional<TrackedPosition> chosen = shownRow(index);
    // Read without a test: this relies on the index lying within 0 to n - 1, as the clamp ensures.
    m_selectedCode = chosen->code;
    loadChart(chosen->code);
    rebuild();
}

// --- Choosing -------------------------------------------------------------------------------------

void SimulatedTrackingPage::onRowTapped(int row)
{
    const auto position = shownRow(row);
    if (!position)
        return;
    countRowTap(m_listController, m_reselectSeen);
    // The code and the load are set before the index, so whatever the controller notifies already
    // finds the tapped position's code. rebuild() must follow the index, because chosenPosition()
    // reads it for the marks and the badge.
    m_selectedCode = position->code;
    loadChart(position->code);
    m_listController.setSelectedIndex(row);
    rebuild();
}

void SimulatedTrackingPage::setStatusFilter(const QString& status)
{
    // Leaving here keeps the chosen row when the current tab is clicked again; going on would jump
    // to the first row and load its chart.
    if (status == m_filter)
        return;
    m_filter = status;
    // The rows of the new tab are put in first, so that index 0 means its first row. If the tab
    // has no rows, syncSelection() clears the choice.
    syncRows();
    m_listController.setSelectedIndex(0);
    rebuild();
    syncSelection();
}

// --- Actions --------------------------------------------------------------------------------------

void SimulatedTrackingPage::openAddDialog()
{
    showTrackingEditDialog(this, TrackingEditParams{});
}

void SimulatedTrackingPage::openReview()
{
    // The same condition that enables the poster button, tested again because this method can be
    // called without it.
    if (!m_summary || m_summary->items.isEmpty())
        return;
    showTrackingReviewDialog(this, *m_summary);
}

void SimulatedTrackingPage::buildRowMenu(QMenu& menu, const TrackedPosition& position)
{
    buildCopyCodeMenuItems(this, menu, position.code);
    // The strategy tag goes along with today's date; a position without a tag gets a fixed text in
    // its place.
    buildAddToWatchlistMenuItem(this, menu, position.code, Clock::instance().now().date().toString(QStringLiteral("yyyy-MM-dd")),
                                position.strategyTag.isEmpty() ? QStringLiteral("模拟持仓") : position.strategyTag, position.name,
                                QStringLiteral("模拟跟踪"));
    buildSetAlertMenuItem(this, menu, position.code, position.name);
    // The entries may run after a reload or after the page is gone. They therefore hold a guarded
    // pointer and their own copy of the position, as it was when the menu was built.
    QPointer<SimulatedTrackingPage> self(this);
    const QColor grey = trackingMenuGrey();
    // A closed position has nothing left to settle, so it gets no such entry.
    if (position.isOpen())
        buildStockMenuItem(
            this, menu, "check_circle", grey, QStringLiteral("平仓结算..."),
            [self, position] {
                if (self)
                    self->closePositionFlow(position);
            },
            QStringLiteral("平仓结算"));
    buildStockMenuItem(
        this, menu, "edit_note", grey, QStringLiteral("修改参数..."),
        [self, position] {
            if (!self)
                return;
            TrackingEditParams params;
            params.code = position.code;
            params.name = position.name;
            params.position = position;
            showTrackingEditDialog(self, std::move(params));
        },
        QStringLiteral("修改参数"));
    buildStockMenuItem(
        this, menu, "delete", grey, QStringLiteral("删除跟踪记录"),
        [self, position] {
            if (self)
                self->deletePositionFlow(position);
        },
        QStringLiteral("删除跟踪"));
}

// Only the id goes into the callback, so a reload while the dialog is open does not matter to it.
void SimulatedTrackingPage::closePositionFlow(const TrackedPosition& position)
{
    // The page reloads through the revision once the close went through.
    showClosePositionDialog(this, position,
                            [id = position.id](double price) { PortfolioService::instance().closePosition(id, price); });
}

void SimulatedTrackingPage::deletePositionFlow(const TrackedPosition& position)
{
    ConfirmDialogOptions options;
    options.title = QStringLiteral("删除跟踪记录");
    options.confirmLabel = QStringLiteral("确认删除");
    options.danger = true;
    // The names in the message are shown as they come.
    const QString name = position.name;
    const QString code = position.code;
    // Passed as a function, so the message is put together when it is called, in the language then
    // in effect. Name and code are copies, as the position is only a reference here.
    options.localizedContent = [name, code] {
        return localizeText(QStringLiteral("确定要删除【")) + localizeName(name) + QStringLiteral(" (") + code + QStringLiteral(")")
               + localizeText(QStringLiteral("】的模拟跟踪记录吗？删除后不可恢复。"));
    };
    showConfirmDialog(this, std::move(options), [id = position.id](std::optional<bool> confirmed) {
        // A dialog that ends without an answer counts as a no.
        if (confirmed.value_or(false))
            PortfolioService::instance().deletePosition(id);
    });
}

// --- Drawing --------------------------------------------------------------------------------------

QString SimulatedTrackingPage::chartBadgeText() const
{
    const auto chosen = chosenPosition();
    return chosen ? trackingChartBadgeText(*chosen) : QString();
}

QStringList SimulatedTrackingPage::emptyTexts() const
{
    QStringList out{m_emptyTitle->text()};
    // isVisibleTo() asks whether the hint would show within the empty view; isVisible() would say
    // no whenever the page itself is off screen.
    if (m_emptyHint->isVisibleTo(m_empty))
        out << m_emptyHint->text();
    return out;
}

void SimulatedTrackingPage::updateChartPane()
{
    // Without a selected code no position is used, even if rows exist. That is the case on the
    // first load, where rebuild() runs before syncSelection() has chosen a row.
    const std::optional<TrackedPosition> chosen = m_selectedCode ? chosenPosition() : std::nullopt;
    QList<TradeMarker> markers = chosen ? buildPositionTradeMarkers(*chosen) : QList<TradeMarker>{};
    // This runs on each rebuild and each change of the loader's state, so the chart gets a new
    // list only when the marks really differ.
    if (markers != m_markers) {
        m_markers = std::move(markers);
        m_chart->setMarkers(m_markers.isEmpty() ? TradeMarkerList{} : std::make_shared<const QList<TradeMarker>>(m_markers));
    }
    m_badge->setText(chosen ? trackingChartBadgeText(*chosen) : QString());
    m_detail->setPosition(chosen);
    m_detail->setVisible(chosen.has_value());
    m_chart->sync();
}

// Brings all widgets in line with the state held and starts no load itself, so it may be called as
// often as needed. Theme values and words are read anew each time, which is how a change of either
// gets here.
void SimulatedTrackingPage::rebuild()
{
    const ThemeTokens& t = ThemeTokens::current();
    const int width = int(std::lround(UserData::stockListWidth));
    // The width is set only when it differs, sparing a new layout on each call; a stored 279.6 is
    // rounded to 280.
    if (m_column->minimumWidth() != width || m_column->maximumWidth() != width)
        m_column->setFixedWidth(width);
    m_list->setBaseRowHeight(SelectableList::defaultBaseRowHeight());
    m_tabs->setSelected(m_filter);
    m_add->setToolTip(localizeText(QStringLiteral("新建模拟建仓")));
    m_reload->setToolTip(localizeText(QStringLiteral("刷新跟踪数据")));

    if (m_loading && !m_summary) {
        m_bodyStack->setCurrentWidget(m_spinnerBox);
    } else if (m_model->items().isEmpty()) {
        const bool closed = m_filter == kClosed;
        m_emptyIcon->setPixmap(materialIconPixmap("pie_chart_outline", 40, t.hint, devicePixelRatioF()));
        m_emptyTitle->setText(localizeText(closed ? QStringLiteral("暂无已平仓结算记录") : QStringLiteral("暂无模拟跟踪标的")));
        m_emptyHint->setText(localizeText(QStringLiteral("点击右上角“+”即可开启建仓跟踪")));
        // The hint about adding a position is left out on the closed tab; the other two tabs share
        // one title and show it.
        m_emptyHint->setVisible(!closed);
        m_emptyTitle->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: 600;").arg(t.textMuted.name()).arg(qRound(t.scaled(13))));
        m_emptyHint->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(t.hint.name()).arg(qRound(t.scaled(11.5))));
        m_bodyStack->setCurrentWidget(m_empty);
    } else {
        m_bodyStack->setCurrentWidget(m_list);
    }
    m_summaryPanel->setSummary(m_summary);
    updateChartPane();
}

void SimulatedTrackingPage::klineStateChanged()
{
    // Of what the page shows, only the chart side depends on the loader, so the list and the
    // statistics are not redrawn.
    updateChartPane();
}

} // namespace tavo

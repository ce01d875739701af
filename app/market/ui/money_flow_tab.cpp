/*
 * Builds its widgets once and afterwards only pushes state into them: sync runs at construction
 * and on each changed(), chooses one of three stacked pages and hands the breadth card, choices,
 * lists and chart their values. User actions go the other way, as calls on the state, and show up
 * when it reports a change. The highlighted theme is tied in both directions through m_marked,
 * which the lists card is given as well. The tab keeps a reference to the state, which therefore
 * has to outlive it.
 */
#include "market/ui/money_flow_tab.h"

#include "market/overview/market_page_state.h"
#include "market/ui/market_breadth_panel.h"
#include "market/ui/market_card.h"
#include "market/ui/money_flow_chart.h"
#include "market/ui/money_flow_toolbar.h"
#include "market/ui/theme_flow_lists.h"
#include "market/ui/theme_stocks_dialog.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/disclaimer_banner.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/segmented_tabs.h"

#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavo {

namespace {

// The chart's card: the market card with the chart inset.
class MoneyFlowChartCard : public QWidget {
public:
    // The chart arrives without a parent; adding it to the layout makes it a child of this card,
    // which then owns it.
    MoneyFlowChartCard(MoneyFlowChart* chart, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("moneyFlowChartCard"));
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(8, 10, 8, 6);
        box->addWidget(chart);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintMarketCard(p, rect());
    }
};

// The empty state's icon and text, repainted with the theme.
class MoneyFlowEmptyText : public QWidget, public Refreshable {
public:
    explicit MoneyFlowEmptyText(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("moneyFlowEmptyText"));
        // Makes room for the fixed drawing below: a 56 px icon at the top and the text from 64 to
        // 90.
        setMinimumSize(260, 96);
        RefreshHub::instance().add(this, this);
    }
    void refresh() override { update(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        const QPixmap icon = materialIconPixmap("query_stats", 56, t.hint, devicePixelRatioF());
        p.drawPixmap(QPointF((width() - 56) / 2.0, 0), icon);
        p.setPen(t.textMuted);
        p.setFont(t.bodyFont(14, 500));
        p.drawText(QRectF(0, 64, width(), 26), Qt::AlignCenter, localizeText(QStringLiteral("暂无资金流向时序数据")));
    }
};

} // namespace

// m_lists is handed m_marked in the initialiser list, which works because the header declares
// m_marked first. The two choices start from the state's current values and write back through
// their callbacks.
MoneyFlowTab::MoneyFlowTab(MarketPageState& state, QWidget* parent)
    : QWidget(parent), m_state(state),
      m_toolbar(new MoneyFlowToolbar([&state] { return state.levelFilter(); }, this)),
      m_count(new SegmentedTabs(
          {{{0, QStringLiteral("前10")}, {1, QStringLiteral("前20")}}, state.topCountChoice(),
           [&state](const QVariant& v) { state.setTopCountChoice(v.toInt()); }, 64, 34, 12.5},
          this)),
      m_level(new SegmentedTabs({{{QStringLiteral("all"), QStringLiteral("全部板块")},
                                  {QStringLiteral("parent"), QStringLiteral("一级行业")},
                                  {QStringLiteral("child"), QStringLiteral("细分概念")}},
                                 state.levelFilter(),
                                 [&state](const QVariant& v) { state.setLevelFilter(v.toString()); }, 68, 34, 12.5},
                                this)),
      m_breadth(new MarketBreadthPanel(this)), m_area(new QStackedWidget(this)), m_chart(new MoneyFlowChart),
      m_lists(new ThemeFlowListsCard(m_marked))
{
    setObjectName(QStringLiteral("MoneyFlowTab"));
    m_count->setObjectName(QStringLiteral("topCountChoice"));
    m_level->setObjectName(QStringLiteral("levelFilterChoice"));
    m_toolbar->insertControl(m_count);
    m_toolbar->insertControl(m_level);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 0, 16, 10);
    col->setSpacing(12);
    col->addWidget(m_toolbar);
    col->addWidget(m_breadth);
    col->addWidget(m_area, 1);
    col->addWidget(new DisclaimerBanner(this));

    // Loading: the ring alone.
    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("moneyFlowLoading"));
    auto* ring = new QVBoxLayout(loading);
    ring->addStretch(1);
    ring->addWidget(new ProgressSpinner(32, loading), 0, Qt::AlignHCenter);
    ring->addStretch(1);
    // Loading, content and empty state must be added in this order: area and sync address them as
    // 0, 1 and 2.
    m_area->addWidget(loading);

    // The chart card (three quarters) and the lists card (one quarter).
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("MoneyFlowArea"));
    auto* cards = new QHBoxLayout(content);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    cards->addWidget(new MoneyFlowChartCard(m_chart, content), 3);
    m_lists->setParent(content);
    cards->addWidget(m_lists, 1);
    m_area->addWidget(content);
    m_area->addWidget(makeEmptyState());

    m_chart->setOnSelectTheme([&state](const std::optional<QString>& symbol) { state.toggleHighlightedTheme(symbol); });
    connect(&m_marked, &ChangeNotifier::changed, this, [this] {
        // m_marked holds plain text, so an empty string stands for no theme; sync maps a missing
        // theme to it in the same way.
        m_state.setHighlightedTheme(m_marked.value().isEmpty() ? std::nullopt : std::optional<QString>(m_marked.value()));
    });
    for (ThemeFlowListPanel* panel : {m_lists->inflow(), m_lists->outflow()}) {
        ThemeFlowRows* rows = panel->rows();
        connect(rows, &KeyedRowList::rowTapped, this, [this, rows](int row) {
            if (row < 0 || row >= rows->themes().size())
                return;
            // A copy, because marking the theme can bring on changed() and a sync that replaces
            // the rows before the dialog is opened.
            const ThemeFlowSeries series = rows->themes().at(row);
            m_state.setHighlightedTheme(series.themeSymbol);
            showThemeStocksDialog(this, series);
        });
    }
    connect(&state, &MarketPageState::changed, this, &MoneyFlowTab::sync);
    // Shows what the state already holds, since changed() tells only of later changes. The pages
    // must be in the stack by now, as it ignores an index it does not have.
    sync();
}

QWidget* MoneyFlowTab::makeEmptyState()
{
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("moneyFlowEmpty"));
    auto* col = new QVBoxLayout(empty);
    col->setSpacing(14);
    col->addStretch(1);
    col->addWidget(new MoneyFlowEmptyText(empty), 0, Qt::AlignHCenter);
    GradientButton::Options o;
    // Pressing only asks the state to fetch; the page is switched by sync once the state reports a
    // change.
    o.onPressed = [this] { m_state.fetchMoneyFlowTimeline(false); };
    o.icon = materialIcon("refresh", Qt::white);
    o.label = QStringLiteral("重试拉取");
    o.height = 38;
    auto* retry = new GradientButton(o, empty);
    retry->setObjectName(QStringLiteral("moneyFlowRetry"));
    m_retry = retry;
    col->addWidget(retry, 0, Qt::AlignHCenter);
    col->addStretch(1);
    return empty;
}

MoneyFlowTab::Area MoneyFlowTab::area() const
{
    switch (m_area->currentIndex()) {
    case 0: return Area::Loading;
    case 1: return Area::Chart;
    default: return Area::Empty;
    }
}

void MoneyFlowTab::sync()
{
    m_breadth->setData(m_state.upDownStats(), m_state.upDownLoading());
    m_count->setSelected(m_state.topCountChoice());
    m_level->setSelected(m_state.levelFilter());
    // The ring needs a load under way and no timeline at all. A timeline with times gives Chart,
    // loading or not, and one with empty times gives Empty even during a load.
    const auto& timeline = m_state.timeline();
    // A refresh under way keeps a shown timeline on screen.
    const Area area = !timeline && m_state.timelineLoading()       ? Area::Loading
                      : timeline && !timeline->times.isEmpty() ? Area::Chart
                                                               : Area::Empty;
    m_area->setCurrentIndex(area == Area::Loading ? 0 : area == Area::Chart ? 1 : 2);

    const TopFlowListsPtr lists = m_state.topFlowLists();
    // The lists are filled again only for another object. m_listsHeld keeps the shown one alive,
    // so its address cannot be reused by a newer object that would then pass for it.
    if (lists.get() != m_shownLists) {
        m_shownLists = lists.get();
        m_listsHeld = lists;
        m_lists->inflow()->setThemes(lists->inflow, lists->count);
        m_lists->outflow()->setThemes(lists->outflow, lists->count);
    }
    // Done on every sync, as the highlight can change while the lists stay the same. The chart
    // compares the inputs itself and keeps its layer when none differs.
    m_chart->setData({lists->times, lists->inflowLines, lists->outflowLines, m_state.highlightedTheme()});
    // This can run the handler connected in the constructor and lead back into the state; by now
    // the widgets above have their values.
    m_marked.setValue(m_state.highlightedTheme().value_or(QString()));
}

} // namespace tavo

/*
 * Draws the latest-time chip and keeps the header's controls in step with the page state. User
 * actions go straight to the state; its changed signal then runs sync(), which reads everything
 * back and decides what is shown. The header holds the state by reference, so the state has to
 * stay alive while the header can still be used.
 */
#include "market/ui/market_page_header.h"

#include "market/overview/market_page_state.h"
#include "market/overview/ui/history_review_bar.h"
#include "market/overview/ui/refresh_icon_button.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/segmented_tabs.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tavo {

namespace {
constexpr int kChipHeight = 28;

// One running load of the four is enough to mark both the history bar and the refresh button busy,
// whichever tab is shown.
bool anyLoading(const MarketPageState& s)
{
    return s.timelineLoading() || s.upDownLoading() || s.limitPoolLoading() || s.dragonTigerLoading();
}
} // namespace

LatestTimeChip::LatestTimeChip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("marketLatestChip"));
    setFixedHeight(kChipHeight);
}

void LatestTimeChip::setTime(const QString& time)
{
    if (time == m_time)
        return;
    // The width depends on the time text, so the layout must ask for the size hint again as well
    // as repaint.
    m_time = time;
    updateGeometry();
    update();
}

QString LatestTimeChip::text() const
{
    return localizeText(QStringLiteral("最新: ")) + m_time;
}

QSize LatestTimeChip::sizeHint() const
{
    const ThemeTokens& t = ThemeTokens::current();
    const int label = QFontMetrics(t.bodyFont(12, 500)).horizontalAdvance(localizeText(QStringLiteral("最新: ")));
    const int time = QFontMetrics(t.monoFont(12, 600)).horizontalAdvance(m_time);
    // These offsets must match paintEvent: the label starts at 25, a 3 px gap precedes the time,
    // and 12 px stay free at the right.
    return {25 + label + 3 + time + 12, kChipHeight};
}

void LatestTimeChip::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green = t.success;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(green, 0.32), 0.9));
    p.setBrush(withOpacity(green, t.dark ? 0.12 : 0.08));
    // Half the height as radius gives round ends: a 28 px chip has a 27 px box and a radius of
    // 13.5.
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    // Centred at 15 with radius 3, the dot spans 12 to 18 and leaves 7 px before the label.
    p.drawEllipse(QPointF(15, height() / 2.0), 3, 3);
    // The label in the body face (the monospace one has no Chinese), the time in monospace digits.
    const QString label = localizeText(QStringLiteral("最新: "));
    const QFont labelFont = t.bodyFont(12, 500);
    // Includes the 3 px gap, so the time starts at 25 + labelWidth without a further offset.
    const qreal labelWidth = QFontMetricsF(labelFont).horizontalAdvance(label) + 3;
    p.setFont(labelFont);
    p.setPen(t.textMuted);
    p.drawText(QRectF(25, 0, labelWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    p.setFont(t.monoFont(12, 600));
    p.setPen(t.text);
    p.drawText(QRectF(25 + labelWidth, 0, width() - 25 - labelWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, m_time);
}

MarketPageHeader::MarketPageHeader(MarketPageState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("marketPageHeader"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(10);

    SegmentedTabs::Options o;
    o.segmentWidth = 92;
    o.height = 34;
    o.fontSize = 13;
    o.selected = 0;
    // The value is the tab index that sync() stores in each entry, not the tab key.
    o.onChanged = [this](const QVariant& v) { m_state.selectTab(v.toInt()); };
    m_tabs = new SegmentedTabs(std::move(o), this);
    m_tabs->setObjectName(QStringLiteral("marketTabs"));
    row->addWidget(m_tabs, 0, Qt::AlignVCenter);
    // Takes the spare width, which keeps the controls at the right edge whichever of them are
    // visible.
    row->addStretch(1);

    m_history = new HistoryReviewBar(this);
    m_history->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_history, 0, Qt::AlignVCenter);
    connect(m_history, &HistoryReviewBar::dateChanged, this,
            [this](const std::optional<QString>& date) { m_state.setHistoryDate(date); });
    // The bar refreshes the shown board only.
    connect(m_history, &HistoryReviewBar::refreshRequested, this, [this] {
        // The key is read at click time, since one bar serves both boards; with another tab's key
        // nothing is fetched.
        if (m_state.currentTabKey() == QLatin1String("market_limit_ladder"))
            m_state.fetchLimitPool(false);
        else if (m_state.currentTabKey() == QLatin1String("market_dragon_tiger"))
            m_state.fetchDragonTiger(false);
    });

    m_latest = new LatestTimeChip(this);
    row->addWidget(m_latest, 0, Qt::AlignVCenter);
    m_refreshAll = new RefreshIconButton(32, 16, 2, this);
    m_refreshAll->setObjectName(QStringLiteral("marketRefreshAll"));
    row->addWidget(m_refreshAll, 0, Qt::AlignVCenter);
    connect(m_refreshAll, &QAbstractButton::clicked, this, [this] { m_state.refreshAll(false); });

    connect(&m_state, &MarketPageState::changed, this, [this] { sync(); });
    RefreshHub::instance().add(this, this);
    sync();
}

// Defined here because the conversion to QAbstractButton needs the full RefreshIconButton type,
// which the header only forward-declares.
QAbstractButton* MarketPageHeader::refreshAllButton() const
{
    return m_refreshAll;
}

void MarketPageHeader::sync()
{
    const QList<MarketTab> tabs = m_state.visibleTabs();
    SegmentedTabs::Entries entries;
    for (int i = 0; i < tabs.size(); ++i)
        entries.append({QVariant(i), tabs[i].label});
    // The entries are replaced only when an index or label differs, as sync() also runs for
    // changes that have nothing to do with tabs.
    if (entries != m_tabs->entries())
        m_tabs->setEntries(entries);
    // The index may lie past a shortened list: index 3 with two tabs selects 1.
    m_tabs->setSelected(std::clamp(m_state.tabIndex(), 0, int(tabs.size()) - 1));

    const QString key = m_state.currentTabKey();
    const bool board = key == QLatin1String("market_limit_ladder") || key == QLatin1String("market_dragon_tiger");
    const bool moneyFlow = key == QLatin1String("market_money_flow");
    const bool busy = anyLoading(m_state);

    m_history->setVisible(board);
    // Date and busy state are set even while the bar is hidden, so it is already right when a
    // board tab shows it.
    m_history->setHistoryDate(m_state.historyDate());
    m_history->setBusy(busy);

    // The last time point of the timeline, not a clock.
    const auto& timeline = m_state.timeline();
    const QString last = timeline && !timeline->times.isEmpty() ? timeline->times.last() : QStringLiteral("--:--");
    m_latest->setTime(last);
    m_latest->setVisible(moneyFlow);
    m_refreshAll->setVisible(moneyFlow);
    m_refreshAll->setBusy(busy);
    // Disabled during loading, so a click cannot start another full refresh on top of a running
    // one.
    m_refreshAll->setEnabled(!busy);
    m_refreshAll->setToolTip(localizeText(QStringLiteral("刷新全市场行情数据")));
    // setTime() returns early on an unchanged time, so this repaint is what brings new theme
    // colours or a new label language to the chip.
    m_latest->update();
}

} // namespace tavo

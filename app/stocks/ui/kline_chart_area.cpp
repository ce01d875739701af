/*
 * Shows one loader's K-line chart on a card, or a separate empty page when there are too few bars
 * and no load is under way. The constructor builds both pages and the widgets that overlap on
 * them, except the chart panel, which waits until the loader has candles. Loader state, marked
 * dates, trade markers and the list controller's reselect count all meet in sync(), which
 * recomputes the visible state from scratch and so can be called repeatedly. When the panel comes
 * into view and the loader asks for it, startFade() fades it in.
 */
#include "stocks/ui/kline_chart_area.h"

#include "charts/ui/kline_chart_panel.h"
#include "stocks/kline_loader.h"
#include "stocks/ui/chart_card.h"
#include "stocks/ui/kline_chart_inputs.h"
#include "stocks/ui/kline_chart_notice.h"
#include "stocks/ui/kline_loading_placeholder.h"
#include "widgets/selectable_list_controller.h"
#include "widgets/ui/motion.h"
#include "widgets/ui/period_selector.h"
#include "widgets/ui/trading_maxim_empty_state.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tavo {

KlineChartArea::KlineChartArea(KlineLoader& loader, SelectableListController* listController, QWidget* parent)
    : KlineChartArea(loader, listController, Options{}, parent)
{
}

KlineChartArea::KlineChartArea(KlineLoader& loader, SelectableListController* listController, Options options, QWidget* parent)
    : QWidget(parent), m_loader(loader), m_controller(listController), m_options(options)
{
    setObjectName(QStringLiteral("KlineChartArea"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    // Notice and empty state share one grid cell, so the notice lies over the page instead of
    // taking space from it.
    m_emptyPage = new QWidget(this);
    auto* emptyGrid = new QGridLayout(m_emptyPage);
    emptyGrid->setContentsMargins(0, 0, 0, 0);
    m_empty = new TradingMaximEmptyState(m_emptyPage);
    emptyGrid->addWidget(m_empty, 0, 0);
    m_emptyNotice = new KlineChartNotice(m_emptyPage);
    emptyGrid->addWidget(m_emptyNotice, 0, 0);
    m_stack->addWidget(m_emptyPage);

    m_boundary = new ChartCard(this);
    m_boundary->setObjectName(QStringLiteral("KlineChartAreaBoundary"));
    auto* col = new QVBoxLayout(m_boundary);
    col->setContentsMargins(4, 4, 4, 4);
    col->setSpacing(4);
    PeriodSelector::Options po;
    po.selected = m_loader.period();
    // The selector only passes the choice on; sync() later sets its selection from the loader's
    // period.
    po.onChanged = [this](const QString& period) { m_loader.changePeriod(period); };
    m_periods = new PeriodSelector(po, m_boundary);
    col->addWidget(m_periods, 0, Qt::AlignLeft);
    m_chartStack = new QWidget(m_boundary);
    m_chartGrid = new QGridLayout(m_chartStack);
    m_chartGrid->setContentsMargins(0, 0, 0, 0);
    m_cover = new ChartLoadingVeil(m_options.veilOpacity, m_chartStack);
    m_cover->setObjectName(QStringLiteral("KlineChartAreaLoading"));
    auto* coverCol = new QVBoxLayout(m_cover);
    coverCol->setContentsMargins(0, 0, 0, 0);
    m_placeholder = new KlineLoadingPlaceholder(m_cover);
    coverCol->addWidget(m_placeholder);
    m_chartGrid->addWidget(m_cover, 0, 0);
    m_notice = new KlineChartNotice(m_chartStack);
    m_chartGrid->addWidget(m_notice, 0, 0);
    col->addWidget(m_chartStack, 1);
    m_stack->addWidget(m_boundary);

    if (m_controller)
        connect(m_controller, &ChangeNotifier::changed, this, [this] { sync(); });
    RefreshHub::instance().add(this, this);
    // Has to come last: sync() uses both pages, the selector, the cover and the notices without
    // null checks. Only the panel and the controller may be null.
    sync();
}

// Before the panel exists the header is just stored and hidden, and sync() hands it to the panel's
// constructor. Afterwards a new header goes straight to the panel.
void KlineChartArea::setHeader(QWidget* header)
{
    if (m_header == header)
        return;
    m_header = header;
    if (m_panel)
        m_panel->setHeader(header);
    else if (header)
        header->hide(); // the panel shows it once it exists
}

void KlineChartArea::setMarkedDates(const QStringList& dates)
{
    if (dates == m_markedDates)
        return;
    m_markedDates = dates;
    sync();
}

// Unlike setMarkedDates() there is no equality check, so each call runs a full sync().
void KlineChartArea::setMarkers(TradeMarkerList markers)
{
    m_markers = std::move(markers);
    sync();
}

bool KlineChartArea::showsLoading() const
{
    return m_loader.waitingForData() || m_loader.slowLoading();
}

// A load in progress rules out the empty page: zero bars while waiting for data still gives false,
// and the card stays up with its period selector.
bool KlineChartArea::showsEmptyState() const
{
    return int(m_loader.bars().size()) < kMinimumBars && !showsLoading();
}

bool KlineChartArea::isFading() const
{
    return m_fadeAnimation && m_fadeAnimation->state() == QAbstractAnimation::Running;
}

void KlineChartArea::sync()
{
    const bool empty = showsEmptyState();
    const bool loading = showsLoading();
    // Done before the empty branch returns, so the selector is already right when the card comes
    // back.
    m_periods->setSelected(m_loader.period());
    const QString noticeText = loading ? QString() : m_loader.noticeText();
    const bool failure = m_loader.notice().kind == KlineLoadNotice::Kind::Failed;
    if (empty) {
        m_stack->setCurrentWidget(m_emptyPage);
        m_emptyNotice->setNotice(noticeText, KlineChartNotice::Placement::OverChart, failure);
        m_emptyNotice->raise();
        // Hidden explicitly, not just along with its page. Otherwise switching back to the card
        // would make the panel visible before `appearing` is read, and the fade would be skipped.
        if (m_panel)
            m_panel->hide();
        return;
    }
    m_stack->setCurrentWidget(m_boundary);
    if (m_loader.hasCandles()) {
        KlineChartExtras extras;
        extras.markedDates = m_markedDates;
        extras.markers = m_markers;
        if (m_controller)
            extras.reselectCount = m_controller->reselectCount();
        // Must be read before show(). isVisible() is also false while a parent is hidden, so a
        // panel on a card not yet on screen counts as appearing.
        const bool appearing = !m_panel || !m_panel->isVisible();
        if (!m_panel) {
            m_panel = new KlineChartPanel(klineChartInputs(m_loader, extras), m_header, m_chartStack);
            m_panel->setObjectName(QStringLiteral("KlineChartAreaChart"));
            m_chartGrid->addWidget(m_panel, 0, 0);
        } else {
            m_panel->setInputs(klineChartInputs(m_loader, extras));
        }
        m_panel->show();
        if (appearing && m_loader.fadeInNext())
            startFade();
    } else if (m_panel) {
        m_panel->hide();
    }
    // With veilOnlyWhenSlow, a load that is waiting but not yet slow shows no veil, though its
    // notice text is already blank; without the option the veil covers both states.
    m_cover->setVisible(m_options.veilOnlyWhenSlow ? m_loader.slowLoading() : loading);
    // The panel joins the shared cell later than cover and notice and would lie on top of them.
    // Raising the cover first and the notice second gives the order panel, cover, notice.
    m_cover->raise();
    m_notice->setNotice(noticeText,
                        m_loader.hasCandles() ? KlineChartNotice::Placement::OverChart
                                              : KlineChartNotice::Placement::InPlaceOfChart,
                        failure);
    m_notice->raise();
}

void KlineChartArea::startFade()
{
    // stop() ends an unfinished fade without emitting finished(), so its cleanup doesn't run;
    // setGraphicsEffect() below deletes the old effect when it installs the new one.
    if (m_fadeAnimation)
        m_fadeAnimation->stop();
    auto* effect = new QGraphicsOpacityEffect(m_panel);
    effect->setOpacity(0);
    m_panel->setGraphicsEffect(effect);
    m_fade = effect;
    auto* anim = new QVariantAnimation(this);
    anim->setDuration(kFadeMs);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(easeOutCubicCurve());
    // The effect is the connection's context, so deleting it also disconnects this lambda and its
    // raw pointer is not used afterwards.
    connect(anim, &QVariantAnimation::valueChanged, effect, [effect](const QVariant& v) { effect->setOpacity(v.toDouble()); });
    connect(anim, &QVariantAnimation::finished, this, [this] {
        // Removes the effect only if it is still the one on the panel; without it the panel paints
        // directly again rather than through an offscreen pixmap.
        if (m_panel && m_fade && m_panel->graphicsEffect() == m_fade)
            m_panel->setGraphicsEffect(nullptr);
    });
    m_fadeAnimation = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void KlineChartArea::refresh()
{
    m_boundary->update();
}

} // namespace tavo

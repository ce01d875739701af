/*
 * Assembles the market sentiment panel and keeps its widgets in step with one SentimentPanelState.
 * Clicks on the selectors and most toolbar buttons just call the state; its changed signal then
 * runs sync(), which writes visibility, selections, cards and legend back to the widgets.
 * Theme-dependent fonts, colours and localized texts are set in refresh(), which ends by calling
 * sync(). Both dereference the child widgets without null checks, so the constructor builds the
 * whole tree before it connects the signal, refreshes and starts the first fetch. The K-line and
 * reminder buttons leave the state alone and open dialogs for the selected market or the active
 * market value.
 */
#include "market/overview/ui/sentiment_panel.h"

#include "market/overview/ui/sentiment_chart_view.h"
#include "market/overview/ui/sentiment_panel_parts.h"
#include "platform/haptics.h"
#include "stocks/ui/stock_kline_dialog.h"
#include "stocks/ui/stock_screen_hooks.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/disclaimer_banner.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/segmented_tabs.h"
#include "widgets/ui/thin_divider.h"
#include "widgets/ui/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavo {

namespace {

constexpr int kToolTipWaitMs = 400;
// Opaque ARGB values. The same three are defined again in sentiment_panel_parts.cpp for the guide
// and the summary cards, so the legend matches them only as long as both places are edited
// together.
constexpr QRgb kLegendGreen = 0xFF4CAF50;
constexpr QRgb kLegendRed = 0xFFF44336;
constexpr QRgb kLegendAmber = 0xFFFFC107;

// A thin vertical line between toolbar buttons.
class ToolbarDivider : public QWidget {
public:
    // The 9 px width puts the line at x = 4.5, the centre of the middle pixel column, so a 1 px
    // pen fills that column and leaves 4 px free on either side.
    explicit ToolbarDivider(QWidget* parent) : QWidget(parent) { setFixedSize(9, 18); }

protected:
    // The border colour is looked up on every paint, which is why SentimentPanel::refresh() needs
    // no more than update() to bring the dividers to a new theme.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(borderColor(ThemeTokens::current().dark), 1));
        p.drawLine(QPointF(4.5, 1), QPointF(4.5, height() - 1));
    }
};

// The small "0AMV" badge of the active-market-value K-line button.
class AmvBadgeButton : public QAbstractButton {
public:
    // TabFocus lets the keyboard focus the button while a mouse click does not, so clicking leaves
    // no focus ring behind. WA_Hover makes Qt repaint on enter and leave, which the underMouse()
    // tests in paintEvent() depend on.
    explicit AmvBadgeButton(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
        setFixedSize(48, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        const QColor accent = themeAccentColor(t.dark, t.scheme);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 48 x 30 button paints a 40 x 18 badge; the rest is extra click area and room for the
        // focus ring.
        const QRectF badge = QRectF(rect()).adjusted(4, 6, -4, -6);
        p.setPen(QPen(withOpacity(accent, underMouse() ? 0.7 : 0.4), 0.9));
        p.setBrush(withOpacity(accent, underMouse() || isDown() ? 0.16 : 0.08));
        p.drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        p.setPen(accent);
        p.setFont(t.monoFont(10.5, 700));
        p.drawText(badge, Qt::AlignCenter, QStringLiteral("0AMV"));
        // The ring is 45 x 23, lying 2.5 px outside the badge and still inside the widget, so it
        // is not clipped. It is left out when the focus policy has been set to NoFocus, even if
        // focus was kept.
        if (hasFocus() && focusPolicy() != Qt::NoFocus) {
            p.setPen(QPen(withOpacity(accent, 0.8), 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 3.5, -1.5, -3.5), 6, 6);
        }
    }
};

// The tooltip is given a callable, so its text is localized whenever that runs, whereas the
// accessible name is set once to the untranslated hint. The hint must be null-terminated, because
// fromUtf16() gets no length. The object name is how a button can be found from outside.
IconButton* toolbarButton(MaterialIconName icon, const QString& objectName, const char16_t* hint, QWidget* parent)
{
    auto* b = new IconButton(icon, 30, 18, parent);
    b->setObjectName(objectName);
    const QString text = QString::fromUtf16(hint);
    b->setAccessibleName(text);
    DelayedToolTip::install(b, kToolTipWaitMs, [text] { return localizeText(text); });
    return b;
}

} // namespace

// The braces fill Options by position, so they must follow its member order. onClose stays empty
// here, and the close button of a dialog form made this way does nothing.
SentimentPanel::SentimentPanel(bool showsAsDialog, QWidget* parent) : SentimentPanel(Options{showsAsDialog, {}, defaultApiGet()}, parent) {}

// m_state is built from m_options.get after the options were moved in. This works because the
// header declares m_options before m_state; swapping the two declarations would read an
// unconstructed member.
SentimentPanel::SentimentPanel(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_state(m_options.get)
{
    setObjectName(QStringLiteral("SentimentPanel"));
    // The page form adds its 16 px margin to the padding: 36 px at the sides, 30 above and 28
    // below, against 20, 14 and 12 in the dialog form. paintEvent() insets the card by the same
    // kPageMargin, so the two must change together.
    const int margin = m_options.showsAsDialog ? 0 : kPageMargin;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(margin + kPadding, margin + 14, margin + kPadding, margin + 12);
    outer->setSpacing(0);
    outer->addWidget(buildHeader());
    outer->addSpacing(6);
    outer->addWidget(new ThinDivider(this));
    outer->addSpacing(6);

    // Below the header everything scrolls when the window is too low for it.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sentimentScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so no horizontal bar is needed; it scrolls
    // vertically once its minimum height exceeds the viewport.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("sentimentContent"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 6, 0, 0);
    col->setSpacing(14);

    // Closing the guide only changes the state. The card is hidden by sync(), the same path the
    // toolbar toggle takes, so the button's icon and the card cannot disagree.
    m_guideCard = new SentimentGuideCard([this] { m_state.setGuideVisible(false); }, content);
    col->addWidget(m_guideCard);
    m_summary = new SentimentSummaryGrid(content);
    col->addWidget(m_summary);

    // The body: the spinner of a first load, the chart, or the empty state.
    auto* body = new QWidget(content);
    body->setObjectName(QStringLiteral("sentimentBody"));
    auto* bodyCol = new QVBoxLayout(body);
    bodyCol->setContentsMargins(0, 0, 0, 0);
    bodyCol->setSpacing(0);
    m_bodySpinner = new ProgressSpinner(32, body);
    bodyCol->addWidget(m_bodySpinner, 1, Qt::AlignCenter);
    m_chartArea = new QWidget(body);
    m_chartArea->setObjectName(QStringLiteral("sentimentChartArea"));
    // The cap covers the whole area: with the 20 px legend and the 16 px gap, the chart itself
    // gets at most 600 - 20 - 16 = 564 px.
    m_chartArea->setMaximumHeight(kMaxBodyHeight);
    auto* chartCol = new QVBoxLayout(m_chartArea);
    chartCol->setContentsMargins(0, 0, 0, 0);
    chartCol->setSpacing(16);
    m_legend = new SentimentLegend(m_chartArea);
    chartCol->addWidget(m_legend);
    m_chart = new SentimentChartView(m_state, m_chartArea);
    chartCol->addWidget(m_chart, 1);
    bodyCol->addWidget(m_chartArea, 1);
    // buildEmptyState() returns a widget without a parent; the next line hands it to the body,
    // which then owns it.
    m_empty = buildEmptyState();
    m_empty->setParent(body);
    bodyCol->addWidget(m_empty, 1);
    // Keeps the body from being squeezed flat on a low window; the scroll area takes up the
    // difference.
    body->setMinimumHeight(220);
    col->addWidget(body, 1);

    m_disclaimer = new DisclaimerBanner(content);
    col->addWidget(m_disclaimer);
    // The scroll area takes ownership of the content here. QScrollArea::setWidget() also switches
    // on the content's autofill, so the call that switches it off has to come after this one.
    m_scroll->setWidget(content);
    // The scroll area fills what it holds; the panel's own surface shows through instead.
    content->setAutoFillBackground(false);
    outer->addWidget(m_scroll, 1);

    // Connected only once all widgets exist, since sync() touches nearly all of them. The fetch
    // comes last so that whatever it signals reaches a complete panel that already shows its
    // initial state.
    connect(&m_state, &SentimentPanelState::changed, this, &SentimentPanel::sync);
    RefreshHub::instance().add(this, this);
    refresh();
    m_state.fetchSentiment(false);
}

// Positions matter: a market's walkStart indexes into this list, and openActiveMarketValueKline()
// relies on the active market value being at index 4. Inserting or reordering entries means
// changing those too.
QList<StockRef> SentimentPanel::walkList()
{
    return {
        {QStringLiteral("000001.SH"), QStringLiteral("上证指数")},
        {QStringLiteral("399001.SZ"), QStringLiteral("深证成指")},
        {QStringLiteral("399006.SZ"), QStringLiteral("创业板指")},
        {QStringLiteral("000688.SH"), QStringLiteral("科创50")},
        {QStringLiteral("0AMV"), QStringLiteral("活跃市值")},
    };
}

// Builds two groups, title with market tabs and ring on the left, view tabs with toolbar on the
// right, and puts each into the wrapping layout as one item so a group moves as a whole. The
// title's text and font are left for refresh(). m_close stays null unless the panel is a dialog.
QWidget* SentimentPanel::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("sentimentHeader"));
    // The selectors and the toolbar move to a line of their own where the width cannot hold both.
    auto* wrap = new WrapLayout(header, 12, 8);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->setLastItemAtEnd(true);
    wrap->setItemsCentredInLine(true);
    auto* left = new QWidget(header);
    auto* row = new QHBoxLayout(left);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    m_title = new QLabel(left);
    m_title->setObjectName(QStringLiteral("sentimentTitle"));
    row->addWidget(m_title, 0, Qt::AlignVCenter);

    SegmentedTabs::Options markets;
    for (const SentimentMarket& m : SentimentPanelState::markets())
        markets.options.append({QVariant(m.key), m.label});
    // The initial selection comes from the state; later ones are pushed by sync(). Each option
    // carries the market's key as its value, and onChanged passes that key back to selectMarket().
    markets.selected = m_state.market();
    markets.segmentWidth = 72;
    markets.height = 30;
    markets.fontSize = 12;
    markets.onChanged = [this](const QVariant& v) { m_state.selectMarket(v.toString()); };
    m_markets = new SegmentedTabs(std::move(markets), left);
    m_markets->setObjectName(QStringLiteral("sentimentMarkets"));
    row->addWidget(m_markets, 0, Qt::AlignVCenter);
    // The ring keeps its place while hidden, so the line does not jump.
    m_headerSpinner = new ProgressSpinner(16, left);
    m_headerSpinner->setObjectName(QStringLiteral("sentimentHeaderSpinner"));
    QSizePolicy keep = m_headerSpinner->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_headerSpinner->setSizePolicy(keep);
    row->addWidget(m_headerSpinner, 0, Qt::AlignVCenter);
    wrap->addWidget(left);

    auto* right = new QWidget(header);
    auto* rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->setSpacing(8);
    SegmentedTabs::Options modes;
    // The option values are the booleans of sniMode() themselves, so sync() can hand the state's
    // flag straight to setSelected(). The fixed false below is just a start value, replaced by the
    // first sync().
    modes.options = {{QVariant(false), QStringLiteral("恐慌与亢奋")}, {QVariant(true), QStringLiteral("净情绪(SNI)")}};
    modes.selected = false;
    modes.segmentWidth = 82;
    modes.height = 30;
    modes.fontSize = 12;
    modes.onChanged = [this](const QVariant& v) { m_state.setSniMode(v.toBool()); };
    m_modes = new SegmentedTabs(std::move(modes), right);
    m_modes->setObjectName(QStringLiteral("sentimentModes"));
    rightRow->addWidget(m_modes, 0, Qt::AlignVCenter);
    rightRow->addSpacing(6);

    // The layout has no parent until rightRow adopts it further down, so the dividers and buttons
    // are parented to the right-hand widget explicitly.
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(2);
    // Remembers each divider for refresh() as well as placing it; one added to the toolbar
    // directly would miss the repaint on a theme change.
    const auto divider = [&] {
        auto* d = new ToolbarDivider(right);
        m_toolbarDividers << d;
        toolbar->addWidget(d, 0, Qt::AlignVCenter);
    };
    m_reset = toolbarButton("fit_screen", QStringLiteral("sentimentReset"), u"重置图表视口", right);
    connect(m_reset, &QAbstractButton::clicked, this, [this] {
        hapticSelectionClick();
        m_state.resetViewport();
    });
    toolbar->addWidget(m_reset);
    divider();
    m_guide = toolbarButton("help_outline", QStringLiteral("sentimentGuideToggle"), u"指标释义使用说明", right);
    connect(m_guide, &QAbstractButton::clicked, this, [this] {
        hapticSelectionClick();
        m_state.toggleGuide();
    });
    toolbar->addWidget(m_guide);
    divider();
    m_kline = toolbarButton("candlestick_chart", QStringLiteral("sentimentIndexKline"), u"查看指数K线", right);
    connect(m_kline, &QAbstractButton::clicked, this, &SentimentPanel::openIndexKline);
    toolbar->addWidget(m_kline);
    m_amv = new AmvBadgeButton(right);
    m_amv->setObjectName(QStringLiteral("sentimentAmvKline"));
    m_amv->setAccessibleName(QStringLiteral("查看活跃市值(0AMV)K线"));
    DelayedToolTip::install(m_amv, kToolTipWaitMs, [] { return localizeText(QStringLiteral("查看活跃市值(0AMV)K线")); });
    connect(m_amv, &QAbstractButton::clicked, this, &SentimentPanel::openActiveMarketValueKline);
    toolbar->addWidget(m_amv);
    divider();
    m_reminder = toolbarButton("add_alert", QStringLiteral("sentimentReminder"), u"配置指数预警提醒", right);
    connect(m_reminder, &QAbstractButton::clicked, this, &SentimentPanel::openIndexReminder);
    toolbar->addWidget(m_reminder);
    divider();
    m_refresh = toolbarButton("refresh", QStringLiteral("sentimentRefresh"), u"刷新数据", right);
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { m_state.fetchSentiment(false); });
    toolbar->addWidget(m_refresh);
    if (m_options.showsAsDialog) {
        divider();
        m_close = toolbarButton("close", QStringLiteral("sentimentClose"), u"关闭", right);
        // The callback is tested at click time because calling an empty std::function throws. The
        // panel does not close itself; that is left to the callback's owner.
        connect(m_close, &QAbstractButton::clicked, this, [this] {
            if (m_options.onClose)
                m_options.onClose();
        });
        toolbar->addWidget(m_close);
    }
    rightRow->addLayout(toolbar);
    wrap->addWidget(right);
    return header;
}

// Creates the "no data" view with a blank icon, text and button caption, which refresh() fills in.
// Equal stretches at both ends keep the group vertically centred. The caller must give the
// returned widget a parent.
QWidget* SentimentPanel::buildEmptyState()
{
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("sentimentEmpty"));
    auto* col = new QVBoxLayout(empty);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(12);
    col->addStretch(1);
    m_emptyIcon = new QLabel(empty);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    col->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    m_emptyText = new QLabel(empty);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    col->addWidget(m_emptyText);
    col->addSpacing(4);
    m_reload = new QPushButton(empty);
    m_reload->setObjectName(QStringLiteral("sentimentReload"));
    m_reload->setProperty(kButtonVariantProperty, QStringLiteral("outlined"));
    m_reload->setCursor(Qt::PointingHandCursor);
    m_reload->setMinimumWidth(140);
    connect(m_reload, &QPushButton::clicked, this, [this] { m_state.fetchSentiment(false); });
    col->addWidget(m_reload, 0, Qt::AlignHCenter);
    col->addStretch(1);
    return empty;
}

void SentimentPanel::openIndexKline()
{
    hapticSelectionClick();
    const QList<StockRef> walk = walkList();
    // The clamp keeps the index inside the list whatever the market's walkStart says: with five
    // entries, 7 becomes 4 and -1 becomes 0.
    const int start = std::clamp(SentimentPanelState::marketFor(m_state.market()).walkStart, 0, int(walk.size()) - 1);
    StockKlineDialogOptions o;
    o.startIndex = start;
    showStockKlineDialog(this, walk[start].code, walk[start].name, walk, std::move(o));
}

void SentimentPanel::openActiveMarketValueKline()
{
    hapticSelectionClick();
    StockKlineDialogOptions o;
    // The position of 0AMV in walkList(). Code and name are passed separately below, so all three
    // have to describe the same entry.
    o.startIndex = 4;
    showStockKlineDialog(this, QStringLiteral("0AMV"), QStringLiteral("活跃市值"), walkList(), std::move(o));
}

void SentimentPanel::openIndexReminder()
{
    hapticSelectionClick();
    // Takes the market selected at the moment of the click. When no reminder dialog hook is
    // installed, the button gives its haptic click and nothing else happens.
    const SentimentMarket m = SentimentPanelState::marketFor(m_state.market());
    if (const auto& open = StockScreenHooks::instance().showReminderEditDialog)
        open(this, m.indexCode, m.indexName, {});
}

// Re-applies what was computed from the theme or language and stored in a widget: fonts, style
// sheets, texts and the icon pixmap. Widgets that read the theme while painting just get update().
// It may run any number of times.
void SentimentPanel::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setFont(t.titleFont(16, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(localizeText(QStringLiteral("观察市场")) + QStringLiteral(": "));
    // The pixmap is rasterised in one colour and for one device pixel ratio, so it has to be made
    // anew here instead of merely repainted.
    m_emptyIcon->setPixmap(materialIconPixmap("query_stats", 64, withOpacity(t.textMuted, 0.6), devicePixelRatioF()));
    m_emptyText->setFont(t.bodyFont(13));
    m_emptyText->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_emptyText->setText(localizeText(QStringLiteral("暂无情绪数据，请确认后端服务及自动指标任务是否正常运行。")));
    m_reload->setText(localizeText(QStringLiteral("重新加载数据")));
    for (QWidget* d : m_toolbarDividers)
        d->update();
    m_amv->update();
    sync();
    update();
}

// Copies the state into the widgets without changing the state, so it can be called at any time
// after construction. It runs on each changed signal and at the end of refresh().
void SentimentPanel::sync()
{
    const ThemeTokens& t = ThemeTokens::current();
    const bool hasPoints = m_state.pointCount() > 0;
    const bool loading = m_state.loading();
    m_markets->setSelected(m_state.market());
    m_modes->setSelected(m_state.sniMode());
    // A reload with points already on screen shows just this small ring and keeps the chart; the
    // large body spinner is for loading with nothing to show.
    m_headerSpinner->setVisible(loading && hasPoints);

    // The guide's icon is filled and highlighted while the guide is open.
    const bool guide = m_state.guideVisible();
    m_guide->setIcon(guide ? MaterialIconName("help") : MaterialIconName("help_outline"));
    m_guide->setFilled(guide);
    // The ink is a function that reads the theme when called, so the accent stays right after a
    // theme change. The other branch passes an empty value to drop the highlight.
    if (guide)
        m_guide->setInk([] {
            const ThemeTokens& tk = ThemeTokens::current();
            return themeAccentColor(tk.dark, tk.scheme);
        });
    else
        m_guide->setInk({});
    m_guideCard->setVisible(guide);

    const QString compare = SentimentPanelState::compareLabel(m_state.market());
    m_summary->setVisible(hasPoints);
    // last() needs a non-empty list and points() is dereferenced unchecked, so both rely on this
    // test. Without points the grid is hidden and keeps its former cards.
    if (hasPoints)
        m_summary->setCards(SentimentPanelState::summaryCards(m_state.points()->last(), compare));

    // The comparison index comes first in both modes, followed by one net sentiment entry or the
    // panic and euphoria pair. Texts stay untranslated here because the legend localizes them as
    // it paints.
    QList<SentimentLegend::Entry> legend{{themeAccentColor(t.dark, t.scheme), compare}};
    if (m_state.sniMode())
        legend.append({QColor::fromRgba(kLegendAmber), QStringLiteral("净情绪(SNI) 大于0偏贪婪 / 小于0偏恐慌")});
    else
        legend << SentimentLegend::Entry{QColor::fromRgba(kLegendGreen), QStringLiteral("恐慌比例")}
               << SentimentLegend::Entry{QColor::fromRgba(kLegendRed), QStringLiteral("亢奋比例")};
    m_legend->setEntries(legend);

    // Exactly one of the three is visible: the chart whenever there are points, otherwise the
    // spinner while loading and the empty state when not.
    m_bodySpinner->setVisible(loading && !hasPoints);
    m_chartArea->setVisible(hasPoints);
    m_empty->setVisible(!loading && !hasPoints);
}

void SentimentPanel::paintEvent(QPaintEvent*)
{
    // The page form draws its own card inside the margin; the dialog sits on the dialog's card.
    if (m_options.showsAsDialog)
        return;
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(borderColor(t.dark), 0.8));
    p.setBrush(t.surface);
    // The extra half pixel centres the thin border on a pixel row. An 800 x 600 panel gets a card
    // of 767 x 567 starting at 16.5, 16.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(kPageMargin + 0.5, kPageMargin + 0.5, -kPageMargin - 0.5, -kPageMargin - 0.5), 16, 16);
}

} // namespace tavo

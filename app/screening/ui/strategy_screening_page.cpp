/*
 * Runs a stock screening page: an app bar, a column of search, chips and hit cards, a filter
 * drawer, and a K-line pane beside the cards when the window is wide. User actions change
 * m_filters, m_scope or m_baseDate, refilter the hits where needed and end in rebuild(), which
 * copies the state into the widgets. Revision counters tell the cards, the pane and the open
 * drawer whether their copy is out of date, so a plain rebuild stays cheap. A change of scope or
 * period also starts a delayed run, and a run is bracketed by beginRun() and endRun(). The widgets
 * exist only after initialize(), which has to come before the other calls that touch them.
 */
#include "screening/ui/strategy_screening_page.h"

#include "platform/clock.h"
#include "platform/haptics.h"
#include "screening/ui/industry_filter_field.h"
#include "widgets/ui/material_icon.h"
#include "screening/ui/strategy_filter_drawer.h"
#include "screening/ui/strategy_hit_card_list.h"
#include "screening/ui/target_pool_selector.h"
#include "stocks/ui/kline_browser_page.h"
#include "stocks/ui/stock_action_row.h"
#include "store/preferences.h"
#include "store/user_data.h"
#include "strategy/ui/strategy_guide_content.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "watchlist/favorites_service.h"
#include "widgets/ui/adaptive_sheet_frame.h"
#include "widgets/ui/compact_date_field.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/layout_context.h"
#include "widgets/ui/line_edit_style.h"
#include "widgets/ui/list_detail_layout.h"
#include "widgets/ui/page_navigator.h"
#include "widgets/ui/period_selector.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/signal_tag_hover_chip.h"
#include "widgets/ui/trading_maxim_empty_state.h"
#include "widgets/ui/wrap_layout.h"
#include "text/shown_name.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavo {

namespace {

// Keeps the alpha channel, which name() without a format drops: red at alpha 128 becomes
// #80ff0000. Use it for translucent theme colours in style sheets.
QString hexOf(const QColor& c)
{
    return c.name(QColor::HexArgb);
}

// A section heading of the filter panel: a short accent bar and the title.
QWidget* sectionHeading(const QString& title, QWidget* parent)
{
    const ThemeTokens& t = ThemeTokens::current();
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 6);
    layout->setSpacing(8);
    auto* bar = new QWidget(row);
    bar->setFixedSize(4, 16);
    // Makes a plain QWidget paint the background given in its style sheet.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(t.primary.name()));
    auto* label = new QLabel(localizeText(title), row);
    label->setFont(t.titleFont(16, 700));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    layout->addWidget(bar);
    layout->addWidget(label, 1);
    return row;
}

// A labelled row: the label on the left, the control after it.
QWidget* labelledRow(const QString& label, QWidget* control, QWidget* parent, bool stretchControl = false)
{
    const ThemeTokens& t = ThemeTokens::current();
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    auto* text = new QLabel(localizeText(label), row);
    text->setFont(t.bodyFont(14, 500));
    text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    // Labels up to 64 wide take the same width, so the controls of stacked rows start at the same
    // x.
    text->setMinimumWidth(64);
    layout->addWidget(text);
    // The row becomes the owner, so callers may create the control without a parent.
    control->setParent(row);
    // With stretchControl the control takes the spare width; without it, the stretch added below
    // takes that width and the control stays at its own size on the left.
    layout->addWidget(control, stretchControl ? 1 : 0);
    if (!stretchControl)
        layout->addStretch(1);
    return row;
}

QWidget* horizontalRule(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(hexOf(ThemeTokens::current().divider)));
    return line;
}

} // namespace

StrategyScreeningPage::StrategyScreeningPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StrategyScreeningPage"));
    setAutoFillBackground(true);
    // The date comes from Clock, as do the later comparisons with today, so both follow the same
    // notion of now.
    m_baseDate = Clock::instance().now().date();
}

// Stops what could still call into the page. QObject would drop the user data connection by
// itself, but only in its own destructor, after this class's members are gone.
StrategyScreeningPage::~StrategyScreeningPage()
{
    if (m_runTimer)
        Clock::instance().cancel(m_runTimer);
    disconnect(m_userListener);
}

// Builds the widgets, connects them and shows the first state; call it once, after construction.
// Until m_initialized is set near the end, refresh(), rebuild(), rebuildHeaderCard(),
// rebuildDrawerPanel(), syncCards() and syncPane() return at once, so signals that arrive during
// the build do no harm.
void StrategyScreeningPage::initialize()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    buildAppBar(root);
    m_column = buildColumn();
    m_columnBox = new TopAlignedBox(m_column, kNarrowMaxWidth);
    m_layout = new ListDetailLayout(m_columnBox, nullptr, kListWidth, this);
    m_layout->setObjectName(QStringLiteral("strategyScreeningBody"));
    root->addWidget(m_layout, 1);
    // A change between wide and narrow moves the K-line page in or out and the selection look.
    connect(m_layout, &ListDetailLayout::arranged, this, [this] {
        syncCards();
        syncPane();
    });

    StrategyFilterDrawer::Callbacks dc;
    dc.reset = [this] { resetFilters(); };
    // The drawer's date field merely stores its date; confirming is what starts the run for it.
    dc.confirm = [this] { run(); };
    m_drawer = new StrategyFilterDrawer(std::move(dc), this);

    // Setting up, in this order.
    m_userListener = connect(&UserData::userRevision(), &ChangeNotifier::changed, this, [this] { rebuild(); });
    // Comes before the search field is connected, so text set during this step does not trigger a
    // keyword pass on a half-built page.
    setUpPage();
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        applyKeyword();
        rebuild();
    });
    bool tipSeen = false;
    try {
        // A missing preference reads as false, so the tip shows until closeGuideTip() or
        // openStrategyGuide() stores true.
        tipSeen = readPreference(kGuideTipPreference).value_or(false);
    } catch (const std::exception&) {
        // A value of another type counts as never closed.
    }
    m_tipShown = !tipSeen;
    RefreshHub::instance().add(this, this);
    // Has to be set before rebuildHeaderCard() and rebuild() below, which would otherwise return
    // without doing anything. restyle() has no such guard and merely needs the widgets to exist.
    m_initialized = true;
    restyle();
    rebuildHeaderCard();
    rebuild();
}

KlineBrowserPage* StrategyScreeningPage::pane() const
{
    return m_pane;
}

TargetPoolSelector* StrategyScreeningPage::drawerPoolSelector() const
{
    return m_drawerPool;
}

PeriodSelector* StrategyScreeningPage::drawerPeriodSelector() const
{
    return m_drawerPeriods;
}

CompactDateField* StrategyScreeningPage::drawerDateField() const
{
    return m_drawerDate;
}

IndustryFilterField* StrategyScreeningPage::drawerIndustryField() const
{
    return m_drawerIndustry;
}

// --- Building ------------------------------------------------------------------------------------

void StrategyScreeningPage::buildAppBar(QVBoxLayout* root)
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("strategyScreeningAppBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 8, 12, 8);
    row->setSpacing(8);
    m_back = new IconButton("arrow_back", 36, 20, bar);
    m_back->setObjectName(QStringLiteral("strategyScreeningBack"));
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        hapticLightImpact();
        PageNavigator::pop(this);
    });
    m_title = new QLabel(bar);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("strategyScreeningTitle"));
    // Ignored lets the title shrink below the width of its text, so a long title cannot force the
    // window wider. Together with the stretch of 1 it gets whatever the buttons leave.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    PeriodSelector::Options po;
    po.selected = m_filters.period;
    po.onChanged = [this](const QString& p) { changePeriod(p); };
    po.boxed = true;
    po.height = 32;
    m_periods = new PeriodSelector(po, bar);
    m_periods->setObjectName(QStringLiteral("strategyScreeningPeriods"));
    m_guideButton = new QToolButton(bar);
    m_guideButton->setObjectName(QStringLiteral("strategyScreeningGuide"));
    connect(m_guideButton, &QAbstractButton::clicked, this, [this] {
        hapticLightImpact();
        openStrategyGuide();
    });
    m_filterButton = new QToolButton(bar);
    m_filterButton->setObjectName(QStringLiteral("strategyScreeningFilter"));
    connect(m_filterButton, &QAbstractButton::clicked, this, [this] {
        hapticLightImpact();
        openFilterDrawer();
    });
    for (QToolButton* b : {m_guideButton, m_filterButton}) {
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        // restyle() draws the hover background with a radius of 18, half of this 36, to get a
        // circle. Change the two together.
        b->setFixedSize(36, 36);
        b->setIconSize(QSize(20, 20));
    }
    row->addWidget(m_back);
    row->addWidget(m_title, 1);
    row->addWidget(m_periods);
    row->addWidget(m_guideButton);
    row->addWidget(m_filterButton);
    root->addWidget(bar);
}

// Builds the column from top to bottom and returns it without a parent; initialize() hands it to
// the TopAlignedBox. Most texts, colours and icons are left out here, since restyle() and
// rebuild() fill them in and can do so again after a theme or language change.
QWidget* StrategyScreeningPage::buildColumn()
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("strategyScreeningColumn"));
    m_columnLayout = new QVBoxLayout(column);
    m_columnLayout->setContentsMargins(12, 4, 12, 0);
    m_columnLayout->setSpacing(8);

    // The guide tip.
    m_tip = new QWidget(column);
    m_tip->setObjectName(QStringLiteral("strategyGuideTip"));
    m_tip->setAttribute(Qt::WA_StyledBackground);
    auto* tipRow = new QHBoxLayout(m_tip);
    tipRow->setContentsMargins(10, 6, 4, 6);
    tipRow->setSpacing(8);
    m_tipIcon = new QLabel(m_tip);
    m_tipIcon->setFixedSize(18, 18);
    m_tipText = new QLabel(m_tip);
    m_tipText->setObjectName(QStringLiteral("strategyGuideTipText"));
    m_tipText->setWordWrap(true);
    m_tipText->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter() watches for the mouse release and opens the
    // guide.
    m_tipText->installEventFilter(this);
    m_tipClose = new IconButton("close", 28, 14, m_tip);
    m_tipClose->setObjectName(QStringLiteral("strategyGuideTipClose"));
    connect(m_tipClose, &QAbstractButton::clicked, this, [this] { closeGuideTip(); });
    tipRow->addWidget(m_tipIcon, 0, Qt::AlignTop);
    tipRow->addWidget(m_tipText, 1);
    tipRow->addWidget(m_tipClose, 0, Qt::AlignTop);
    m_columnLayout->addWidget(m_tip);

    // The search field.
    m_searchBox = new QWidget(column);
    m_searchBox->setObjectName(QStringLiteral("strategySearchBox"));
    m_searchBox->setAttribute(Qt::WA_StyledBackground);
    m_searchBox->setFixedHeight(34);
    auto* searchRow = new QHBoxLayout(m_searchBox);
    searchRow->setContentsMargins(10, 0, 4, 0);
    searchRow->setSpacing(6);
    m_searchIcon = new QLabel(m_searchBox);
    m_searchIcon->setFixedSize(16, 16);
    m_search = new QLineEdit(m_searchBox);
    m_search->setObjectName(QStringLiteral("strategySearchInput"));
    m_search->installEventFilter(this);
    m_searchClear = new IconButton("close", 26, 14, m_searchBox);
    m_searchClear->setObjectName(QStringLiteral("strategySearchClear"));
    connect(m_searchClear, &QAbstractButton::clicked, this, [this] {
        hapticLightImpact();
        // Clearing emits textChanged, and its handler from initialize() reapplies the keyword and
        // rebuilds, so nothing more is needed here.
        m_search->clear();
        m_search->clearFocus();
    });
    searchRow->addWidget(m_searchIcon);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_searchClear);
    m_columnLayout->addWidget(m_searchBox);

    // The count line.
    auto* countRow = new QWidget(column);
    countRow->setObjectName(QStringLiteral("strategyCountLine"));
    auto* countLayout = new QHBoxLayout(countRow);
    countLayout->setContentsMargins(2, 0, 0, 0);
    countLayout->setSpacing(6);
    m_count = new QLabel(countRow);
    m_count->setObjectName(QStringLiteral("strategyCountText"));
    m_count->setWordWrap(true);
    m_count->setMaximumHeight(34);
    m_countSpinner = new ProgressSpinner(14, countRow);
    m_industryBadge = new QLabel(countRow);
    m_industryBadge->setTextFormat(Qt::PlainText);
    m_industryBadge->setObjectName(QStringLiteral("strategyIndustryBadge"));
    CompactDateFieldOptions dateOptions;
    dateOptions.date = m_baseDate;
    dateOptions.height = 26;
    // Unlike the date field in the drawer, this one starts a run as soon as a date is picked.
    dateOptions.onChanged = [this](const QDateTime& d) { pickCountLineDate(d.date()); };
    m_countDate = new CompactDateField(dateOptions, countRow);
    m_countDate->setObjectName(QStringLiteral("strategyCountDate"));
    m_countPool = new TargetPoolSelector(m_scope, [this](const QString& s) { changeScope(s); }, 26, countRow);
    m_countPool->setObjectName(QStringLiteral("strategyCountPool"));
    countLayout->addWidget(m_count, 1);
    countLayout->addWidget(m_countSpinner);
    countLayout->addWidget(m_industryBadge);
    countLayout->addWidget(m_countDate);
    countLayout->addWidget(m_countPool);
    m_columnLayout->addWidget(countRow);

    // The tag row: one line that scrolls sideways.
    auto* tagScroll = new QScrollArea(column);
    tagScroll->setObjectName(QStringLiteral("strategyTagRow"));
    tagScroll->setFrameShape(QFrame::NoFrame);
    tagScroll->setWidgetResizable(true);
    tagScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tagScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Of the 8 above the chip height, 4 go to the layout's top and bottom margins and 4 stay
    // spare.
    tagScroll->setFixedHeight(SignalTagHoverChip::kHeight + 8);
    tagScroll->viewport()->setAutoFillBackground(false);
    // The scroll area receives wheel events through its viewport, so that is the object to filter;
    // eventFilter() compares against the same viewport.
    tagScroll->viewport()->installEventFilter(this);
    auto* chips = new QWidget;
    chips->setAutoFillBackground(false);
    m_tagLayout = new QHBoxLayout(chips);
    m_tagLayout->setContentsMargins(0, 2, 0, 2);
    m_tagLayout->setSpacing(6);
    // The trailing stretch keeps the chips to the left. rebuildChips() inserts by position from 0,
    // so the stretch stays behind them.
    m_tagLayout->addStretch(1);
    tagScroll->setWidget(chips);
    m_tagRow = tagScroll;
    m_columnLayout->addWidget(m_tagRow);

    // The concrete page's card.
    m_headerHolder = new QVBoxLayout;
    m_headerHolder->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->addLayout(m_headerHolder);

    // The results: the cards, the spinner of a first run, or the empty state.
    auto* results = new QWidget(column);
    // Shows one of its three children at a time; rebuild() chooses which.
    m_results = new QStackedLayout(results);
    m_cards = new StrategyHitCardList(results);
    connect(m_cards, &StrategyHitCardList::cardTapped, this, [this](int i) { tapCard(i); });
    connect(m_cards, &StrategyHitCardList::cardLongPressed, this, [this](int i) { longPressCard(i); });
    m_results->addWidget(m_cards);
    m_resultsSpinner = new QWidget(results);
    auto* spinnerLayout = new QVBoxLayout(m_resultsSpinner);
    spinnerLayout->addStretch(1);
    spinnerLayout->addWidget(new ProgressSpinner(32, m_resultsSpinner), 0, Qt::AlignHCenter);
    spinnerLayout->addStretch(2);
    m_results->addWidget(m_resultsSpinner);
    m_empty = new QWidget(results);
    m_empty->setObjectName(QStringLiteral("strategyEmptyState"));
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setContentsMargins(0, 12, 0, 24);
    m_maxim = new TradingMaximEmptyState(m_empty);
    emptyLayout->addWidget(m_maxim, 1);
    GradientButton::Options ro;
    ro.height = 38;
    ro.label = QStringLiteral("重置所有筛选");
    ro.icon = materialIcon("refresh", Qt::white);
    ro.onPressed = [this] { runEmptyStateAction(); };
    m_resetAllButton = new GradientButton(ro, m_empty);
    m_resetAllButton->setObjectName(QStringLiteral("strategyResetAllButton"));
    emptyLayout->addWidget(m_resetAllButton, 0, Qt::AlignHCenter);
    // Copies the options with their onPressed, so both buttons call runEmptyStateAction(), which
    // works out the action itself when pressed. rebuild() shows at most one of the two.
    GradientButton::Options so = ro;
    so.label = QStringLiteral("切换至日线选股");
    so.icon = materialIcon("bar_chart", Qt::white);
    m_dayButton = new GradientButton(so, m_empty);
    m_dayButton->setObjectName(QStringLiteral("strategySwitchToDayButton"));
    emptyLayout->addWidget(m_dayButton, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    m_results->addWidget(m_empty);
    m_columnLayout->addWidget(results, 1);
    return column;
}

// By default the drawer gets no extra rows. Returned widgets are placed between the period row and
// the date row, and null entries are skipped.
QList<QWidget*> StrategyScreeningPage::buildExtraFilterItems(QWidget*)
{
    return {};
}

// Null means no card: rebuildHeaderCard() then leaves the holder empty.
QWidget* StrategyScreeningPage::buildHeaderCard(QWidget*)
{
    return nullptr;
}

// Replaces the card with a fresh one from buildHeaderCard(). The old card leaves the layout and is
// hidden at once, but is deleted later, so a signal handler of that card may safely lead here
// while it is still running.
void StrategyScreeningPage::rebuildHeaderCard()
{
    if (!m_initialized)
        return;
    if (QWidget* old = m_headerCard) {
        m_headerHolder->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_headerCard = buildHeaderCard(m_column);
    if (m_headerCard) {
        m_headerHolder->addWidget(m_headerCard);
        m_headerCard->show();
    }
}

// Recreates the chips from tagNames() and remembers that table in m_chipTable, which rebuild()
// compares against and syncCards() turns into the allowed tags.
void StrategyScreeningPage::rebuildChips()
{
    for (SignalTagHoverChip* chip : std::as_const(m_chips))
        chip->deleteLater();
    m_chips.clear();
    m_chipTable = tagNames();
    QWidget* holder = m_tagLayout->parentWidget();
    int at = 0;
    for (const auto& [bit, name] : std::as_const(m_chipTable)) {
        // A structured binding could not be captured by a lambda before C++20, and a plain copy
        // also gives each callback its own tag.
        const int tag = bit;
        auto* chip = new SignalTagHoverChip(tag, name, m_filters.tags.contains(tag), ThemeTokens::current().dark,
                                            [this, tag] { toggleTag(tag); }, holder);
        chip->setObjectName(QStringLiteral("strategyTagChip_%1").arg(tag));
        m_tagLayout->insertWidget(at++, chip);
        m_chips.append(chip);
    }
}

// Builds a complete new panel from the current state and gives it to the drawer.
// openFilterDrawer() uses it before opening and refresh() while the drawer is open; changes to the
// filters in between go through syncDrawerPanel() instead.
void StrategyScreeningPage::rebuildDrawerPanel()
{
    if (!m_initialized || !m_drawer)
        return;
    const ThemeTokens& t = ThemeTokens::current();
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("strategyFilterPanel"));
    panel->setAutoFillBackground(false);
    // The column layout is settled here, from the drawer's width at this moment. syncDrawerPanel()
    // does not look at it again, so a new choice needs a new panel.
    m_drawerTwoColumns = m_drawer->bodyWidth() >= kStrategyFilterTwoColumnWidth;

    // 参数设置
    auto* params = new QWidget(panel);
    auto* paramsLayout = new QVBoxLayout(params);
    paramsLayout->setContentsMargins(0, 0, 0, 0);
    paramsLayout->setSpacing(6);
    paramsLayout->addWidget(sectionHeading(QStringLiteral("参数设置"), params));
    // Created without a parent, like the period and date controls below; labelledRow() gives them
    // one.
    auto* pool = new TargetPoolSelector(m_scope, [this](const QString& s) { changeScope(s); }, 32);
    pool->setObjectName(QStringLiteral("drawerPool"));
    m_drawerPool = pool;
    paramsLayout->addWidget(labelledRow(QStringLiteral("标的范围"), pool, params));
    PeriodSelector::Options po;
    po.selected = m_filters.period;
    po.onChanged = [this](const QString& p) { changePeriod(p); };
    po.boxed = true;
    po.height = 32;
    auto* periods = new PeriodSelector(po);
    periods->setObjectName(QStringLiteral("drawerPeriods"));
    m_drawerPeriods = periods;
    paramsLayout->addWidget(labelledRow(QStringLiteral("K线周期"), periods, params));
    for (QWidget* item : buildExtraFilterItems(params))
        if (item)
            paramsLayout->addWidget(item);
    CompactDateFieldOptions dateOptions;
    dateOptions.date = m_baseDate;
    dateOptions.height = 36;
    dateOptions.expand = true;
    dateOptions.bordered = true;
    // Stores the date without a run, so the user can set several filters and then confirm.
    dateOptions.onChanged = [this](const QDateTime& d) { pickDrawerDate(d.date()); };
    auto* date = new CompactDateField(dateOptions);
    date->setObjectName(QStringLiteral("drawerDate"));
    m_drawerDate = date;
    paramsLayout->addWidget(labelledRow(QStringLiteral("交易日期"), date, params, true));

    // 策略指标
    auto* tags = new QWidget(panel);
    auto* tagsLayout = new QVBoxLayout(tags);
    tagsLayout->setContentsMargins(0, 0, 0, 0);
    tagsLayout->setSpacing(6);
    tagsLayout->addWidget(sectionHeading(QStringLiteral("策略指标"), tags));
    auto* chipBox = new QWidget(tags);
    auto* wrap = new WrapLayout(chipBox, 8, 8);
    // Forgets the chips of the previous panel without deleting them, as they are children of that
    // panel. syncDrawerPanel() must see chips of the current one.
    m_drawerChips.clear();
    for (const auto& [bit, name] : tagNames()) {
        const int tag = bit;
        auto* chip = new SignalTagHoverChip(tag, name, m_filters.tags.contains(tag), t.dark, [this, tag] { toggleTag(tag); }, chipBox);
        chip->setObjectName(QStringLiteral("drawerTagChip_%1").arg(tag));
        wrap->addWidget(chip);
        m_drawerChips.append(chip);
    }
    tagsLayout->addWidget(chipBox);

    // 行业筛选
    auto* industries = new QWidget(panel);
    auto* industryLayout = new QVBoxLayout(industries);
    industryLayout->setContentsMargins(0, 0, 0, 0);
    industryLayout->setSpacing(6);
    industryLayout->addWidget(sectionHeading(QStringLiteral("行业筛选"), industries));
    IndustryFilterField::Options io;
    io.inView = m_filters.inView;
    io.all = m_filters.all;
    io.filter = m_filters.industry;
    io.expand = true;
    io.height = 36;
    io.onChanged = [this](const std::optional<QString>& i) { selectIndustry(i); };
    auto* industry = new IndustryFilterField(io, industries);
    industry->setObjectName(QStringLiteral("drawerIndustry"));
    m_drawerIndustry = industry;
    industryLayout->addWidget(industry);

    // Wide: the parameters take 4 parts of the width, and the tags above the industries take 6.
    // Narrow: the three sections are stacked with rules between them. The trailing stretches keep
    // shorter content at the top.
    if (m_drawerTwoColumns) {
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(14);
        auto* left = new QVBoxLayout;
        left->addWidget(params);
        left->addStretch(1);
        auto* divider = new QWidget(panel);
        divider->setFixedWidth(1);
        divider->setAttribute(Qt::WA_StyledBackground);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(hexOf(t.divider)));
        auto* right = new QVBoxLayout;
        right->setSpacing(14);
        right->addWidget(tags);
        right->addWidget(industries);
        right->addStretch(1);
        row->addLayout(left, 4);
        row->addWidget(divider);
        row->addLayout(right, 6);
    } else {
        auto* col = new QVBoxLayout(panel);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(12);
        col->addWidget(params);
        col->addWidget(horizontalRule(panel));
        col->addWidget(tags);
        col->addWidget(horizontalRule(panel));
        col->addWidget(industries);
    }
    m_drawer->setPanel(panel);
    // Marks the panel as up to date, so the next rebuild() does not sync it again until the
    // revision moves.
    m_panelBuiltFor = m_panelRevision;
}

// Writes the state into the existing drawer controls instead of building new ones. A change made
// in the drawer comes back here through rebuild(), so the control that the user is operating stays
// alive.
void StrategyScreeningPage::syncDrawerPanel()
{
    if (m_drawerPool)
        m_drawerPool->setCurrentKey(m_scope);
    if (m_drawerPeriods)
        m_drawerPeriods->setSelected(m_filters.period);
    if (m_drawerDate)
        m_drawerDate->setDate(m_baseDate);
    if (m_drawerIndustry) {
        m_drawerIndustry->setCounts(m_filters.inView, m_filters.all);
        m_drawerIndustry->setFilter(m_filters.industry);
    }
    for (SignalTagHoverChip* chip : std::as_const(m_drawerChips))
        chip->setSelected(m_filters.tags.contains(chip->tag()));
    m_panelBuiltFor = m_panelRevision;
}

// --- Showing the state ---------------------------------------------------------------------------

void StrategyScreeningPage::refresh()
{
    if (!m_initialized)
        return;
    restyle();
    rebuildHeaderCard();
    rebuildChips();
    if (m_drawer->isOpen())
        rebuildDrawerPanel();
    rebuild();
}

// Sets fonts, colours, icons and fixed texts from the current theme, without reading the filters.
// Texts that depend on the state belong in rebuild().
void StrategyScreeningPage::restyle()
{
    const ThemeTokens& t = ThemeTokens::current();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, t.pageBackground);
    setPalette(pal);
    m_title->setFont(t.titleFont(17, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_back->setToolTip(localizeText(QStringLiteral("返回")));
    const QString toolStyle = QStringLiteral("QToolButton { border: none; border-radius: 18px; background: transparent; }"
                                             "QToolButton:hover { background: %1; }")
                                  .arg(hexOf(withOpacity(t.primary, 0.1)));
    m_guideButton->setIcon(materialIcon("help_outline", t.textMuted));
    m_guideButton->setStyleSheet(toolStyle);
    m_filterButton->setIcon(materialIcon("filter_alt", t.textMuted));
    m_filterButton->setStyleSheet(toolStyle);
    m_guideButton->setToolTip(localizeText(QStringLiteral("策略说明")));
    m_filterButton->setToolTip(localizeText(QStringLiteral("筛选")));

    // The id selector keeps the border and background on the box itself, away from its children.
    // It depends on the object name given in buildColumn(), as does the search box's style below.
    m_tip->setStyleSheet(QStringLiteral("#strategyGuideTip { background: %1; border: 1px solid %2; border-radius: 10px; }")
                             .arg(hexOf(withOpacity(t.warning, t.dark ? 0.14 : 0.1)), hexOf(withOpacity(t.warning, 0.35))));
    m_tipIcon->setPixmap(materialIcon("lightbulb_outline", t.warning).pixmap(18, 18));
    m_tipText->setText(localizeText(QStringLiteral("新增策略量化原理与多周期指南，点此或右上角 ? 查阅")));
    m_tipText->setFont(t.bodyFont(12, 500));
    m_tipText->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_tipClose->setToolTip(localizeText(QStringLiteral("关闭")));

    m_searchBox->setStyleSheet(QStringLiteral("#strategySearchBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
                                   .arg(hexOf(t.fieldFill), hexOf(t.border)));
    m_searchIcon->setPixmap(materialIcon("search", t.textMuted).pixmap(16, 16));
    styleBareLineEdit(m_search, t.text, t.hint, withOpacity(t.primary, 0.3));
    m_search->setFont(t.bodyFont(13));
    m_search->setPlaceholderText(localizeText(QStringLiteral("搜索 代码/名称/拼音")));
    m_searchClear->setToolTip(localizeText(QStringLiteral("清除")));

    m_count->setFont(t.bodyFont(12, 600));
    m_count->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_industryBadge->setFont(t.bodyFont(11, 600));
    m_industryBadge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 1px 6px;")
                                       .arg(t.primary.name(), hexOf(withOpacity(t.primary, 0.12))));
    // A scroll area paints its content on the viewport, so updating m_cards alone would not redraw
    // the cards.
    m_cards->viewport()->update();
}

// Brings the widgets in line with the state. It does not filter: callers that change what should
// be shown run applyFilters() or applyKeyword() first. It may be called often, since the costly
// parts below are skipped while their revision or table is unchanged.
void StrategyScreeningPage::rebuild()
{
    if (!m_initialized)
        return;
    m_title->setText(localizeText(pageTitle()));
    m_periods->setSelected(m_filters.period);
    m_tip->setVisible(m_tipShown);
    m_searchClear->setVisible(!m_search->text().isEmpty());

    m_count->setText(strategyHitCountText(int(m_filters.filtered.size()), m_scope));
    m_countSpinner->setVisible(m_running);
    m_industryBadge->setVisible(m_filters.industry.has_value());
    m_industryBadge->setText(m_filters.industry ? shownName(localizeText(*m_filters.industry)) : QString());
    m_countDate->setDate(m_baseDate);
    m_countPool->setCurrentKey(m_scope);

    // Chips are recreated only when the table differs; otherwise their selected flags are updated
    // in place. This has to come before syncCards(), which reads m_chipTable for the allowed tags.
    if (tagNames() != m_chipTable)
        rebuildChips();
    for (SignalTagHoverChip* chip : std::as_const(m_chips))
        chip->setSelected(m_filters.tags.contains(chip->tag()));
    m_tagRow->setVisible(!m_chipTable.isEmpty());

    // Hits win over the spinner, so a new run keeps the earlier cards on screen while the small
    // spinner in the count line turns. The large spinner is for a run with nothing to show, and
    // the empty state for no hits and no run.
    if (!m_filters.shown.isEmpty()) {
        m_results->setCurrentWidget(m_cards);
    } else if (m_running) {
        m_results->setCurrentWidget(m_resultsSpinner);
    } else {
        m_results->setCurrentWidget(m_empty);
        const StrategyEmptyAction action = emptyStateAction();
        m_resetAllButton->setVisible(action == StrategyEmptyAction::ResetFilters);
        m_dayButton->setVisible(action == StrategyEmptyAction::SwitchToDay);
    }
    syncCards();
    syncPane();

    m_drawer->setPageTitle(pageTitle());
    // Suppose panel and revision both stand at 3 and a tag is toggled: the revision becomes 4, the
    // open drawer is synced here and is at 4 too. A closed drawer is skipped, because
    // openFilterDrawer() builds a new panel anyway.
    if (m_drawer->isOpen() && m_panelBuiltFor != m_panelRevision)
        syncDrawerPanel();
}

// Must follow each change to m_filters.shown. Without it the cards and the pane keep their old
// lists, since both compare revisions and not the hits themselves.
void StrategyScreeningPage::shownChanged()
{
    ++m_shownRevision;
}

// Passes hits, look and selection to the card list, in that order, so that the index refers to the
// new hits.
void StrategyScreeningPage::syncCards()
{
    if (!m_initialized)
        return;
    // The cards and the pane each remember the revision they last took. In a narrow window the
    // pane's number falls behind while the cards keep up, and syncPane() catches up once the
    // window is wide.
    if (m_cardsRevision != m_shownRevision) {
        m_cardsRevision = m_shownRevision;
        m_cards->setHits(m_filters.shown);
    }
    StrategyHitCardList::Look look;
    look.dark = ThemeTokens::current().dark;
    look.period = m_filters.period;
    QSet<qint64> allowed;
    for (const auto& entry : std::as_const(m_chipTable))
        allowed.insert(entry.first);
    look.allowedTags = std::move(allowed);
    // True when the screening date is not today, in either direction.
    look.showLatestChange = m_baseDate != Clock::instance().now().date();
    m_cards->setLook(std::move(look));
    // In a narrow window no card is drawn as selected, although m_filters keeps the index for when
    // the window widens.
    m_cards->setSelectedIndex(isWide() && !m_filters.shown.isEmpty() ? m_filters.clampedIndex() : -1);
}

// Creates, updates or removes the K-line pane to match the layout and the hits. It is reached from
// rebuild() and from the layout's arranged signal.
void StrategyScreeningPage::syncPane()
{
    if (!m_initialized)
        return;
    if (!isWide() || m_filters.shown.isEmpty()) {
        if (m_pane) {
            // Pane and key are cleared before setDetail(), so that if the layout emits arranged
            // during that call, the nested syncPane() already finds the final state.
            m_pane = nullptr;
            m_paneKey.clear();
            m_layout->setDetail(nullptr);
        }
        return;
    }
    if (m_paneItemsRevision != m_shownRevision) {
        // Converts the hits once per revision. Later calls reuse m_paneItems, which also keeps its
        // buffer the same for the comparison further down.
        m_paneItemsRevision = m_shownRevision;
        m_paneItems.clear();
        m_paneItems.reserve(m_filters.shown.size());
        for (const ScreeningHit& h : std::as_const(m_filters.shown))
            m_paneItems.append(StockItem::plain(h.code, h.name, h.industry, h.mcap));
    }
    KlineBrowserParams params;
    params.stocks = m_paneItems;
    params.startIndex = m_filters.clampedIndex();
    params.baseDate = m_baseDate;
    params.source = strategyKey();
    params.initialPeriod = m_filters.period;
    params.fullScreen = false;
    // The callback holds a guarded pointer, so a late index change after the page is gone does
    // nothing.
    QPointer<StrategyScreeningPage> self(this);
    params.onIndexChanged = [self](int index) {
        if (self)
            self->indexChangedFromKline(index);
    };
    // The period is part of the key, so a new period gets a new pane, for example
    // strategy_detail_101. Other changes go to the existing pane through setParams().
    const QString key = QStringLiteral("strategy_detail_") + m_filters.period;
    if (!m_pane || key != m_paneKey) {
        m_paneKey = key;
        m_pane = new KlineBrowserPage(std::move(params));
        m_pane->setObjectName(QStringLiteral("strategyKlinePane"));
        // In the pane it is no page of its own: nothing to go back from.
        if (m_pane->backButton())
            m_pane->backButton()->hide();
        m_layout->setDetail(m_pane);
        m_pane->show();
        return;
    }
    const KlineBrowserParams& now = m_pane->params();
    // Compares the lists by buffer address and size, not stock by stock. Copies of a QList share
    // one buffer until one is modified, so an unchanged m_paneItems gives equal addresses, and a
    // list converted anew gives a different one while the old is still held.
    if (now.startIndex != params.startIndex || now.baseDate != params.baseDate || now.source != params.source
        || now.stocks.constData() != params.stocks.constData() || now.stocks.size() != params.stocks.size())
        m_pane->setParams(std::move(params));
}

// --- The filter pipeline -------------------------------------------------------------------------

void StrategyScreeningPage::applyFilters()
{
    m_filters.searchText = m_search ? m_search->text() : QString();
    m_filters.applyFilters(allHits());
    shownChanged();
}

// The lighter pass for typing: it does not go through allHits() as applyFilters() does, so it
// relies on the result of an earlier full pass.
void StrategyScreeningPage::applyKeyword()
{
    m_filters.searchText = m_search ? m_search->text() : QString();
    m_filters.applyKeyword();
    shownChanged();
}

void StrategyScreeningPage::recountIndustries()
{
    m_filters.recountIndustries(allHits());
}

// Records that a value shown in the drawer has changed. Call it before rebuild(), which compares
// the revision to decide whether to sync the open drawer.
void StrategyScreeningPage::bumpPanelRevision()
{
    ++m_panelRevision;
}

void StrategyScreeningPage::toggleTag(int bit)
{
    hapticLightImpact();
    // Unlike applyFilters(), this path hands the hits to m_filters directly, so the search text
    // has to be refreshed first.
    m_filters.searchText = m_search->text();
    m_filters.toggleTag(bit, allHits());
    shownChanged();
    bumpPanelRevision();
    rebuild();
}

void StrategyScreeningPage::selectIndustry(const std::optional<QString>& industry)
{
    m_filters.industry = industry;
    applyFilters();
    bumpPanelRevision();
    rebuild();
}

// Clears tags, industry, date, selection and search, but leaves the scope and the period as they
// are.
void StrategyScreeningPage::resetFilters()
{
    m_filters.tags.clear();
    m_filters.industry.reset();
    m_baseDate = Clock::instance().now().date();
    m_filters.selectedIndex = 0;
    {
        // Without the blocker, clear() would emit textChanged and run a keyword pass and a rebuild
        // in the middle of the reset. applyFilters() below reads the emptied field instead.
        const QSignalBlocker block(m_search);
        m_search->clear();
    }
    applyFilters();
    bumpPanelRevision();
    rebuild();
}

void StrategyScreeningPage::changeScope(const QString& scope)
{
    // An unchanged scope stops here; otherwise choosing the current one again would drop the tags
    // and the industry and start a needless run.
    if (scope == m_scope)
        return;
    m_scope = scope;
    m_filters.tags.clear();
    m_filters.industry.reset();
    m_filters.selectedIndex = 0;
    applyFilters();
    bumpPanelRevision();
    rebuild();
    // The rebuild above already shows what allHits() offers now; the run follows after the delay.
    scheduleRun();
}

void StrategyScreeningPage::changePeriod(const QString& period)
{
    if (period == m_filters.period)
        return;
    // The new period is set before the filters are applied and the industries recounted, so both
    // steps see it. The remaining order matches changeScope(), with the delayed run last.
    m_filters.period = period;
    m_filters.tags.clear();
    m_filters.industry.reset();
    m_filters.selectedIndex = 0;
    applyFilters();
    recountIndustries();
    bumpPanelRevision();
    rebuild();
    scheduleRun();
}

// Starts a run after kRunDelayMs and replaces one that is still waiting, so three quick changes of
// period lead to one run, counted from the last of them.
void StrategyScreeningPage::scheduleRun()
{
    if (m_runTimer)
        Clock::instance().cancel(m_runTimer);
    QPointer<StrategyScreeningPage> self(this);
    m_runTimer = Clock::instance().singleShot(kRunDelayMs, this, [self] {
        if (!self)
            return;
        // Zero means no timer is waiting. It is reset before run(), so that a call to
        // scheduleRun() from there does not try to cancel a timer that has already fired.
        self->m_runTimer = 0;
        self->run();
    });
}

// Goes through the field, so its textChanged handler filters and rebuilds as for typed text.
// Setting the text it already holds emits nothing.
void StrategyScreeningPage::setSearchText(const QString& text)
{
    m_search->setText(text);
}

void StrategyScreeningPage::pickCountLineDate(const QDate& date)
{
    m_baseDate = date;
    // The new date brings new results, so the selection returns to the first card.
    m_filters.selectedIndex = 0;
    bumpPanelRevision();
    rebuild();
    run();
}

// Updates the date across the page but starts no run; the drawer's confirm callback does that.
void StrategyScreeningPage::pickDrawerDate(const QDate& date)
{
    m_baseDate = date;
    bumpPanelRevision();
    rebuild();
}

GradientButton* StrategyScreeningPage::emptyButton() const
{
    switch (emptyStateAction()) {
    case StrategyEmptyAction::ResetFilters: return m_resetAllButton;
    case StrategyEmptyAction::SwitchToDay: return m_dayButton;
    case StrategyEmptyAction::None: break;
    }
    return nullptr;
}

// Worked out afresh from the filters and the period on each call, so emptyButton(), rebuild() and
// a button press follow the same rule.
StrategyEmptyAction StrategyScreeningPage::emptyStateAction() const
{
    return strategyEmptyActionFor(m_filters.filterActive(), m_filters.period);
}

void StrategyScreeningPage::runEmptyStateAction()
{
    const StrategyEmptyAction action = emptyStateAction();
    if (action == StrategyEmptyAction::None)
        return;
    hapticMediumImpact();
    if (action == StrategyEmptyAction::ResetFilters)
        resetFilters();
    else
        changePeriod(QStringLiteral("101"));
}

// --- The run -------------------------------------------------------------------------------------

int StrategyScreeningPage::beginRun()
{
    ++m_runGeneration;
    m_running = true;
    rebuild();
    return m_runGeneration;
}

void StrategyScreeningPage::endRun(int generation)
{
    // If a second run starts while the first is under way, they hold numbers such as 1 and 2. The
    // late end of run 1 must not switch off the spinner of run 2, so a run that is no longer
    // current is ignored, as is a second end of the same run.
    if (!isCurrentRun(generation) || !m_running)
        return;
    m_running = false;
    rebuild();
}

// --- The guide, the drawer, the cards ------------------------------------------------------------

void StrategyScreeningPage::closeGuideTip()
{
    hapticLightImpact();
    m_tipShown = false;
    writeBoolPreference(kGuideTipPreference, true);
    rebuild();
}

void StrategyScreeningPage::openStrategyGuide()
{
    // Opening the guide counts as having seen the tip, so it is hidden for good just as its close
    // button would do.
    if (m_tipShown) {
        m_tipShown = false;
        writeBoolPreference(kGuideTipPreference, true);
        rebuild();
    }
    showStrategyGuideDialog(this, guideStrategy(), strategyKey(), pageTitle());
}

void StrategyScreeningPage::openFilterDrawer()
{
    m_drawer->setPageTitle(pageTitle());
    // Built anew at each opening, because changes made while the drawer was closed were not synced
    // to its old panel.
    rebuildDrawerPanel();
    m_drawer->open();
}

void StrategyScreeningPage::closeFilterDrawer()
{
    m_drawer->close();
}

bool StrategyScreeningPage::isWide() const
{
    return prefersWideLayout(layoutContextOf(this));
}

// Stores the index as given; readers use clampedIndex() to stay within the hits. The rebuild marks
// the card and, in a wide window, passes the index on to the pane.
void StrategyScreeningPage::selectIndex(int index)
{
    m_filters.selectedIndex = index;
    rebuild();
}

void StrategyScreeningPage::indexChangedFromKline(int index)
{
    // Ends the round trip: an index that the page itself gave to the K-line view and that is
    // reported back changes nothing.
    if (index == m_filters.selectedIndex)
        return;
    m_filters.selectedIndex = index;
    rebuild();
    // Comes after rebuild(), so the list already has its current hits and selection when it
    // scrolls. A tapped card is in view already, so selectIndex() does without this step.
    m_cards->ensureVisible(m_filters.clampedIndex());
}

void StrategyScreeningPage::tapCard(int index)
{
    // The index comes from outside and may no longer fit the current hits, so a bad one is
    // dropped.
    if (index < 0 || index >= m_filters.shown.size())
        return;
    // In a wide window the pane beside the list shows the stock, so selecting is enough. A second
    // tap on the selected card gives the haptic click but no rebuild.
    if (isWide()) {
        hapticSelectionClick();
        if (index != m_filters.selectedIndex)
            selectIndex(index);
        return;
    }
    hapticLightImpact();
    selectIndex(index);
    KlineBrowserParams params;
    // Converts the hits here, because syncPane() returns before filling m_paneItems while the
    // window is narrow.
    params.stocks.reserve(m_filters.shown.size());
    for (const ScreeningHit& h : std::as_const(m_filters.shown))
        params.stocks.append(StockItem::plain(h.code, h.name, h.industry, h.mcap));
    params.startIndex = index;
    params.baseDate = m_baseDate;
    params.source = strategyKey();
    params.initialPeriod = m_filters.period;
    params.fullScreen = true;
    params.stayOnWideLayout = false;
    QPointer<StrategyScreeningPage> self(this);
    // Browsing in the opened page moves the selection here too, so on return the list stands at
    // the stock viewed last.
    params.onIndexChanged = [self](int i) {
        if (self)
            self->indexChangedFromKline(i);
    };
    showKlineBrowserPage(this, std::move(params));
}

// Opens the action sheet for one hit and returns it, or null when the index is out of range.
StockActionSheet* StrategyScreeningPage::longPressCard(int index)
{
    if (index < 0 || index >= m_filters.shown.size())
        return nullptr;
    // A copy, not a reference: a run that ends while the sheet is open can replace the list of
    // hits.
    const ScreeningHit hit = m_filters.shown.at(index);
    StockActionRowParams p;
    p.code = hit.code;
    p.name = hit.name;
    p.industry = hit.industry;
    p.strategySource = strategyKey();
    const QString shape = strategyKey();
    const QDate created = m_baseDate;
    // Captures values and not the page, so the favourite is stored with the hit and the date from
    // when the sheet was opened, even if the page's date changes meanwhile.
    p.onAddToWatchlist = [hit, shape, created] {
        FavoriteAddOptions o;
        o.date = created;
        FavoritesService::instance().addFavorite(hit.code, hit.industry, hit.name, shape, o);
    };
    return showAddToWatchGroupSheet(this, std::move(p));
}

// --- Input ---------------------------------------------------------------------------------------

bool StrategyScreeningPage::eventFilter(QObject* watched, QEvent* event)
{
    // The one-line tag row scrolls sideways under the wheel.
    if (m_tagRow && watched == static_cast<QScrollArea*>(m_tagRow)->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = static_cast<QScrollArea*>(m_tagRow)->horizontalScrollBar();
        // A sideways wheel or touchpad movement takes precedence; without one, the vertical
        // movement is used.
        const int delta = wheel->angleDelta().x() != 0 ? wheel->angleDelta().x() : wheel->angleDelta().y();
        // One usual wheel notch is 120, which moves the row by 60 pixels. Turning the wheel up
        // gives a positive delta and scrolls back towards the first chip; the scroll bar itself
        // limits the value to its range.
        bar->setValue(bar->value() - delta / 2);
        // Taken here, so the wheel does not reach the scroll area as well.
        return true;
    }
    // Gives the haptic click and lets the event pass, as the field still needs the press to take
    // focus and place the cursor.
    if (watched == m_search && event->type() == QEvent::MouseButtonPress)
        hapticSelectionClick();
    if (watched == m_tipText && event->type() == QEvent::MouseButtonRelease) {
        hapticLightImpact();
        openStrategyGuide();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void StrategyScreeningPage::mousePressEvent(QMouseEvent* event)
{
    // A tap that no control takes lets go of the keyboard focus.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    QWidget::mousePressEvent(event);
}

} // namespace tavo

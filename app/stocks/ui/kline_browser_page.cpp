/*
 * Shows one stock's candlestick chart at a time and steps through a list by button, arrow key or
 * vertical swipe. A step moves m_currentIndex and calls loadCurrent(), which hands the stock to
 * the loader and redraws through refresh(). What the loader holds (period, bars, waiting, notice)
 * is drawn by klineStateChanged(), which leaves the title, bottom bar and layout alone. refresh()
 * sets fonts and colours before it measures text, and starts the switch animation last, over
 * content already in place. Swipes are read from the native window by an event filter that lives
 * from showEvent() to hideEvent().
 */
#include "stocks/ui/kline_browser_page.h"

#include "base/stock_code_helpers.h"
#include "base/toast.h"
#include "charts/ui/kline_chart_panel.h"
#include "platform/clock.h"
#include "platform/haptics.h"
#include "stocks/ui/chart_card.h"
#include "stocks/ui/kline_chart_inputs.h"
#include "stocks/ui/kline_chart_notice.h"
#include "stocks/ui/kline_loading_placeholder.h"
#include "stocks/ui/stock_info_header.h"
#include "stocks/ui/stock_screen_hooks.h"
#include "stocks/ui/swipe_guide_overlay.h"
#include "store/preferences.h"
#include "store/user_data.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "watchlist/favorites_service.h"
#include "watchlist/position_trade_markers.h"
#include "widgets/responsive_layout.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/layout_context.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/motion.h"
#include "widgets/ui/page_navigator.h"
#include "widgets/ui/period_selector.h"
#include "widgets/ui/privacy_blur.h"
#include "widgets/ui/themed_backdrop.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>
#include <algorithm>

namespace tavo {

// Draws the page body shifted and faded while it comes in after a switch.
class FadeSlideEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    // Takes an opacity from 0 to 1 and a downward shift in logical pixels, and asks for a repaint.
    // The switch animation calls it on each tick.
    void setState(qreal opacity, qreal dy)
    {
        m_opacity = opacity;
        m_dy = dy;
        update();
    }
    qreal opacity() const { return m_opacity; }
    qreal dy() const { return m_dy; }

protected:
    void draw(QPainter* painter) override
    {
        // Receives the place where the source pixmap belongs; without adding it the body would be
        // drawn at the origin instead of at its own position.
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->save();
        // Multiplied, not set, so that an opacity already on the painter still counts: 0.5 on the
        // painter and 0.5 here draw at 0.25.
        painter->setOpacity(painter->opacity() * m_opacity);
        painter->drawPixmap(QPointF(offset) + QPointF(0, m_dy), pixmap);
        painter->restore();
    }

private:
    // With 1 and 0 the source is drawn as it is, so an effect that has had no setState() call
    // changes nothing.
    qreal m_opacity = 1;
    qreal m_dy = 0;
};

namespace {

// The id the mouse goes by in the swipe detector, where touch points go by their own ids; both
// feed the same detector.
constexpr int kMousePointer = -1;
// Divisor from yuan to 亿 (a hundred million): 3.2e11 yuan becomes 3200.
constexpr double kYuanPerYi = 1e8;


// Three vertical dots: the page's menu.
class DotsButton : public QAbstractButton {
public:
    // Takes no focus, so a click leaves the keyboard with the page, whose keyPressEvent() handles
    // the arrows and Escape. WA_Hover brings a repaint when the pointer enters or leaves, which
    // the underMouse() test in paintEvent() relies on.
    explicit DotsButton(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A faint disc behind the icon while hovered or pressed. At the hinted 36 px the disc is
        // 32 px wide and the icon 24 px.
        if (underMouse() || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(t.text, 0.08));
            p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        }
        paintMaterialIcon(p, QRectF(rect()).adjusted(6, 6, -6, -6), "more_vert", t.text);
    }
};

// A previous/next button: an arrow and the neighbour's name.
class StepButton : public QAbstractButton {
public:
    // With up set the button points to the previous stock and draws its arrow before the name,
    // otherwise after it. It takes no focus, for the same reason as the menu button.
    StepButton(bool up, QWidget* parent) : QAbstractButton(parent), m_up(up)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(ThemeTokens::current().bodyFont(13, 500));
        // Padding 16, arrow 18, gap 6, the name, padding 16: a name 40 px wide gives 96. The cap
        // of 220 leaves 164 px for the name. paintEvent() uses the same figures and font, so
        // change them together, or names get cut short without need.
        return {std::min(220, 16 + 18 + 6 + fm.horizontalAdvance(text()) + 16), 36};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1 px outline on whole pixels, which keeps it sharp and
        // inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(withOpacity(t.primary, underMouse() ? 0.5 : 0.28), 1));
        p.setBrush(withOpacity(t.primary, isDown() ? 0.16 : (underMouse() ? 0.1 : 0.06)));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const QFont font = t.bodyFont(13, 500);
        p.setFont(font);
        const QFontMetricsF fm(font);
        // The name gets what is left after 56 px of padding, arrow and gap. In a button 220 wide a
        // name of 200 is held to 164, the content is 188 wide and starts at x = 16; the name is
        // then elided to that width.
        const double textW = std::min(fm.horizontalAdvance(text()), width() - 16.0 - 18 - 6 - 16);
        const double contentW = 18 + 6 + textW;
        double x = (width() - contentW) / 2;
        const double cy = height() / 2.0;
        // Previous: the arrow first; next: the name first.
        if (m_up) {
            paintMaterialIcon(p, QRectF(x, cy - 9, 18, 18), "arrow_upward", t.primary);
            // Arrow width 18 plus the gap of 6.
            x += 24;
        }
        p.setPen(t.text);
        p.drawText(QRectF(x, 0, textW, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(text(), Qt::ElideRight, textW));
        if (!m_up)
            paintMaterialIcon(p, QRectF(x + textW + 6, cy - 9, 18, 18), "arrow_downward", t.primary);
    }

private:
    bool m_up;
};

} // namespace

// Builds the widgets once and leaves text, colours and visibility to refresh(), which reads nearly
// everything made here and so has to come after it. The chart panel is not made here:
// updateChart() creates it when there are enough candles.
KlineBrowserPage::KlineBrowserPage(KlineBrowserParams params, QWidget* parent)
    : QWidget(parent), m_params(std::move(params))
{
    setObjectName(QStringLiteral("KlineBrowserPage"));
    // The page itself needs the focus for keyPressEvent() to see the arrow keys and Escape.
    setFocusPolicy(Qt::StrongFocus);
    // A QWidget subclass does not paint a style sheet background by itself; without this the page
    // colour set in refresh() would not show.
    setAttribute(Qt::WA_StyledBackground);

    KlineLoaderOptions options;
    options.reload = KlineLoaderOptions::Reload::AroundDate;
    options.keepName = false;
    m_loader = new KlineLoader(this, options, this);

    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(12, 8, 12, 10);
    m_root->setSpacing(6);

    // Title block: back, name over code, menu.
    auto* titleRow = new QWidget(this);
    titleRow->setObjectName(QStringLiteral("KlineBrowserTitle"));
    auto* titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(8);
    auto* back = new IconButton("arrow_back", 36, 20, titleRow);
    back->setObjectName(QStringLiteral("KlineBrowserBack"));
    m_back = back;
    connect(back, &QAbstractButton::clicked, this, [this] { goBack(); });
    titleLayout->addWidget(back, 0, Qt::AlignTop);
    auto* titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(2);
    m_title = new QLabel(titleRow);
    // QLabel guesses the format by default; plain text keeps a name with markup-like characters
    // from being read as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("KlineBrowserName"));
    m_title->setWordWrap(true);
    titleColumn->addWidget(m_title);
    auto* codeRow = new QHBoxLayout;
    codeRow->setSpacing(8);
    m_codeLine = new QLabel(titleRow);
    m_codeLine->setTextFormat(Qt::PlainText);
    m_codeLine->setObjectName(QStringLiteral("KlineBrowserCode"));
    codeRow->addWidget(m_codeLine);
    m_dateChip = new QLabel(titleRow);
    m_dateChip->setObjectName(QStringLiteral("KlineBrowserBaseDate"));
    codeRow->addWidget(m_dateChip);
    codeRow->addStretch(1);
    titleColumn->addLayout(codeRow);
    titleLayout->addLayout(titleColumn, 1);
    m_menuButton = new DotsButton(titleRow);
    m_menuButton->setObjectName(QStringLiteral("KlineBrowserMenu"));
    connect(m_menuButton, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = buildMenu();
        // Lines up the right edges of menu and button: with a menu 160 wide and a button 36 wide,
        // x starts at -124 from the button. y is the button's lower edge.
        menu->popup(m_menuButton->mapToGlobal(QPoint(m_menuButton->width() - menu->sizeHint().width(), m_menuButton->height())));
    });
    titleLayout->addWidget(m_menuButton, 0, Qt::AlignTop);
    m_root->addWidget(titleRow);

    // Body: chart header, chart card, bottom bar.
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("KlineBrowserBody"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(6);

    m_header = new StockInfoHeader(m_body);

    m_card = new ChartCard(m_body);
    m_card->setObjectName(QStringLiteral("KlineBrowserChartCard"));
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(4, 4, 4, 4);
    cardLayout->setSpacing(4);
    PeriodSelector::Options po;
    po.selected = m_loader->period();
    // Goes to the loader and leaves the selector alone; the highlighted period is set from
    // m_loader->period() in klineStateChanged() and refresh(), so the loader stays the one source
    // for it.
    po.onChanged = [this](const QString& period) { m_loader->changePeriod(period); };
    m_periods = new PeriodSelector(po, m_card);
    cardLayout->addWidget(m_periods, 0, Qt::AlignLeft);
    m_chartStack = new QWidget(m_card);
    // Backdrop, loading cover, notice and the later chart panel share the single cell 0,0 and lie
    // on top of one another. updateChart() decides which are visible and which is in front.
    m_stackLayout = new QGridLayout(m_chartStack);
    m_stackLayout->setContentsMargins(0, 0, 0, 0);
    m_backdrop = new ThemedBackdrop(m_chartStack);
    m_stackLayout->addWidget(m_backdrop, 0, 0);
    m_loadingCover = new ChartLoadingVeil(0.3, m_chartStack);
    m_loadingCover->setObjectName(QStringLiteral("KlineBrowserLoading"));
    auto* coverLayout = new QVBoxLayout(m_loadingCover);
    coverLayout->setContentsMargins(0, 0, 0, 0);
    m_placeholder = new KlineLoadingPlaceholder(m_loadingCover);
    coverLayout->addWidget(m_placeholder);
    m_stackLayout->addWidget(m_loadingCover, 0, 0);
    m_notice = new KlineChartNotice(m_chartStack);
    m_stackLayout->addWidget(m_notice, 0, 0);
    cardLayout->addWidget(m_chartStack, 1);

    // An empty spacer that takes the height of the fold. It stays hidden until
    // updateLayoutForWindow() finds a half-opened horizontal fold.
    m_foldGap = new QWidget(m_body);
    m_foldGap->hide();

    m_bottomBar = new QWidget(m_body);
    m_bottomBar->setObjectName(QStringLiteral("KlineBrowserBottomBar"));
    // Equal side columns keep the pill centred when a button is hidden.
    auto* bottom = new QGridLayout(m_bottomBar);
    bottom->setContentsMargins(0, 2, 0, 0);
    bottom->setHorizontalSpacing(10);
    bottom->setColumnStretch(0, 1);
    bottom->setColumnStretch(2, 1);
    m_previous = new StepButton(true, m_bottomBar);
    m_previous->setObjectName(QStringLiteral("KlineBrowserPrevious"));
    connect(m_previous, &QAbstractButton::clicked, this, [this] { showPrevious(); });
    m_next = new StepButton(false, m_bottomBar);
    m_next->setObjectName(QStringLiteral("KlineBrowserNext"));
    connect(m_next, &QAbstractButton::clicked, this, [this] { showNext(); });
    m_pill = new QLabel(m_bottomBar);
    m_pill->setObjectName(QStringLiteral("KlineBrowserPill"));
    m_pill->setAlignment(Qt::AlignCenter);
    bottom->addWidget(m_previous, 0, 0, Qt::AlignLeft);
    bottom->addWidget(m_pill, 0, 1, Qt::AlignCenter);
    bottom->addWidget(m_next, 0, 2, Qt::AlignRight);

    m_bodyLayout->addWidget(m_header);
    m_bodyLayout->addWidget(m_card, 1);
    m_bodyLayout->addWidget(m_foldGap);
    m_bodyLayout->addWidget(m_bottomBar);
    m_root->addWidget(m_body, 1);

    // Opening.
    m_loader->listenToDisplaySettings();
    // Chosen ahead of the loadCurrent() at the end of the constructor, so that the opening stock
    // is asked for with this period in place.
    if (m_params.initialPeriod)
        m_loader->changePeriod(*m_params.initialPeriod);
    // A start index out of range goes to the nearest end: with 5 stocks, 9 becomes 4 and -2
    // becomes 0. The empty list needs its own case, since std::clamp is undefined when the upper
    // bound (-1) is below the lower one.
    m_currentIndex = m_params.stocks.isEmpty() ? 0 : std::clamp(m_params.startIndex, 0, int(m_params.stocks.size()) - 1);
    bool guideShown = false;
    try {
        guideShown = readPreference(kSwipeGuidePreference).value_or(false);
    } catch (const PreferenceTypeError&) {
        guideShown = false; // a value of another type counts as not shown
    }
    // The guide is for full-screen pages whose user has not dismissed it yet; dismissSwipeGuide()
    // writes the preference that keeps it away later.
    m_showSwipeGuide = m_params.fullScreen && !guideShown;
    FavoritesService::instance().ensureLoaded();
    // Moving the selection over the bars changes the figures in the header and nothing else, so
    // the chart is not rebuilt for it.
    connect(&m_loader->selectedBar(), &ChangeNotifier::changed, this, [this] { updateHeader(); });
    if (m_showSwipeGuide)
        m_guide = new SwipeGuideOverlay([this] { dismissSwipeGuide(); }, this);

    RefreshHub::instance().add(this, this);
    // Needed for the empty list, which gets its title and hidden body here because loadCurrent()
    // is skipped. With stocks, loadCurrent() refreshes once more.
    refresh();
    if (!m_params.stocks.isEmpty())
        loadCurrent();
}

// The window can outlive the page, so the event filter comes off first. The loader is disposed of
// here, while the page's members still exist, and not left to the base class destructor, which
// runs after they are gone.
KlineBrowserPage::~KlineBrowserPage()
{
    detachSwipeFilter();
    m_loader->dispose();
}

// Points into m_params.stocks, so the result holds only until the list is replaced; copy the item
// if it must last longer. Null for an empty list, where the index is 0 and the size is 0 too.
// Callers test for that.
const StockItem* KlineBrowserPage::currentItem() const
{
    if (m_currentIndex < 0 || m_currentIndex >= m_params.stocks.size())
        return nullptr;
    return &m_params.stocks[m_currentIndex];
}

// The date the chart is loaded around: the base date if one was given, otherwise today by the
// app's Clock.
QDate KlineBrowserPage::loadDate() const
{
    return m_params.baseDate.value_or(Clock::instance().now().date());
}

// Loads the stock at m_currentIndex and redraws the page. Callers set the index, m_slideForward
// and m_animateSwitch first, because the refresh() at the end may start the switch animation from
// them. Does nothing on an empty list.
void KlineBrowserPage::loadCurrent()
{
    const StockItem* item = currentItem();
    if (!item)
        return;
    // Remembered so that setParams() can tell whether a new list still has the loaded stock at the
    // current place.
    m_currentCode = item->code;
    // The date is given to the loader before the load that is centred on it.
    m_loader->setBaseDate(loadDate());
    m_loader->loadAroundDate(item->code, item->name);
    refresh();
}

// Steps one stock forward, from the button, the Down key or an upward swipe. At the last stock it
// gives a stronger haptic and a message, and leaves index, load and callback alone.
void KlineBrowserPage::showNext()
{
    // The signed cast matters for the empty list: its size minus 1 is -1, index 0 is not below
    // that, and the step stops here.
    if (m_currentIndex >= int(m_params.stocks.size()) - 1) {
        hapticMediumImpact();
        showInfoToast(QStringLiteral("已是最后一只股票"));
        return;
    }
    hapticSelectionClick();
    m_slideForward = true;
    m_animateSwitch = true;
    ++m_currentIndex;
    loadCurrent();
    // Told last, with the index already moved and the load already requested.
    if (m_params.onIndexChanged)
        m_params.onIndexChanged(m_currentIndex);
}

// The mirror of showNext(): stops at index 0 and makes the new page come in from above.
void KlineBrowserPage::showPrevious()
{
    if (m_currentIndex <= 0) {
        hapticMediumImpact();
        showInfoToast(QStringLiteral("已是第一只股票"));
        return;
    }
    hapticSelectionClick();
    m_slideForward = false;
    m_animateSwitch = true;
    --m_currentIndex;
    loadCurrent();
    if (m_params.onIndexChanged)
        m_params.onIndexChanged(m_currentIndex);
}

// Takes new parameters on a live page and does the least that fits: loads again when stock, date
// or period changed, otherwise just redraws. The old parameters are kept aside for the comparison.
void KlineBrowserPage::setParams(KlineBrowserParams params)
{
    const KlineBrowserParams old = std::exchange(m_params, std::move(params));
    bool periodChanged = false;
    // Compared with the previous parameters as well as with the loader, so that a period picked by
    // the user survives. Opened with A, switched by hand to B, given A again: the parameter has
    // not changed, and B stays.
    if (m_params.initialPeriod && m_params.initialPeriod != old.initialPeriod
        && *m_params.initialPeriod != m_loader->period()) {
        periodChanged = true;
        m_loader->changePeriod(*m_params.initialPeriod);
    }
    const bool dateChanged = m_params.baseDate != old.baseDate;
    const bool nonEmpty = !m_params.stocks.isEmpty();
    if (m_params.startIndex != old.startIndex || m_params.stocks != old.stocks || dateChanged) {
        if (nonEmpty) {
            const int index = std::clamp(m_params.startIndex, 0, int(m_params.stocks.size()) - 1);
            // A higher index slides in from below, a lower one from above. An equal index does not
            // set the animation flag.
            m_slideForward = index >= m_currentIndex;
            if (index != m_currentIndex)
                m_animateSwitch = true;
            m_currentIndex = index;
        } else {
            m_currentIndex = 0;
        }
        // The list or start index changed but the loaded stock is still the right one, for example
        // when stocks were added behind it. A redraw updates the neighbours and the count without
        // another load.
        if (nonEmpty && m_params.stocks[m_currentIndex].code == m_currentCode && !dateChanged && !periodChanged) {
            refresh();
            return;
        }
        if (nonEmpty)
            loadCurrent();
        else
            refresh();
        return;
    }
    // List, start index and date are as before, so the period is the one thing left that can call
    // for a load.
    if (periodChanged && nonEmpty)
        loadCurrent();
    else
        refresh();
}

void KlineBrowserPage::goBack()
{
    PageNavigator::pop(this);
}

// --- Menu ---------------------------------------------------------------------------------------

QMenu* KlineBrowserPage::buildMenu()
{
    // The menu is built anew for each opening, so its entries match the favourite state of that
    // moment. The previous one goes by deleteLater(), as it may still be in the middle of its own
    // event.
    if (m_menu)
        m_menu->deleteLater();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("KlineBrowserMenuList"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu = menu;
    const StockItem* item = currentItem();
    // Without a stock the menu comes back empty, not null, so the caller can still position and
    // open it.
    if (!item)
        return menu;
    const ThemeTokens& t = ThemeTokens::current();
    const QColor heart(0xFFFB7185);
    const bool favorite = FavoritesService::instance().isFavorite(item->code);
    // Adds an entry whose text is localized and whose value is not; runMenuAction() compares the
    // value, so it works in whatever language is shown. The value is captured by copy because the
    // connection outlives this function.
    auto add = [&](const QIcon& icon, const QString& text, const QString& value) {
        QAction* a = menu->addAction(icon, localizeText(text));
        a->setData(value);
        connect(a, &QAction::triggered, this, [this, value] { runMenuAction(value); });
    };
    if (favorite)
        add(materialIcon("heart_broken", heart), QStringLiteral("取消自选"), QStringLiteral("remove_favorite"));
    else
        add(materialIcon("favorite_border", heart), QStringLiteral("添加自选"), QStringLiteral("favorite"));
    // Moving needs the group the stock is in, which comes from the watch item; without one the
    // entry is left out.
    if (favorite && item->watchItem)
        add(materialIcon("drive_file_move", t.text), QStringLiteral("移动分组"), QStringLiteral("move_group"));
    add(materialIcon("bar_chart", t.text), QStringLiteral("模拟跟踪"), QStringLiteral("portfolio"));
    add(materialIcon("content_copy", t.text), QStringLiteral("复制代码"), QStringLiteral("copy"));
    add(materialIcon("notifications_none", t.text), QStringLiteral("设置提醒"), QStringLiteral("reminder"));
    return menu;
}

// Carries out the menu entry with the given value; an unknown value does nothing. The dialogs are
// reached through hooks, and a hook that is not set makes its entry do nothing.
void KlineBrowserPage::runMenuAction(const QString& value)
{
    const StockItem* found = currentItem();
    if (!found)
        return;
    const StockItem item = *found; // the list may change while a dialog is open
    StockScreenHooks& hooks = StockScreenHooks::instance();
    if (value == QLatin1String("favorite")) {
        FavoritesService::AddOptions options;
        options.date = m_params.baseDate; // none: today
        // The entry keeps the name as listed, whatever script the screen shows it in.
        FavoritesService::instance().addFavorite(item.code, item.industry, item.name,
                                                 m_params.source.value_or(QStringLiteral("yd")), options);
    } else if (value == QLatin1String("remove_favorite")) {
        FavoritesService::instance().removeFavorite(item.code);
    } else if (value == QLatin1String("move_group")) {
        if (hooks.showMoveToGroupDialog && item.watchItem)
            hooks.showMoveToGroupDialog(this, {item.code}, item.watchItem->groupName, {});
    } else if (value == QLatin1String("portfolio")) {
        // The source given with the page wins; without it, the shape of the watch item is used,
        // and with neither the dialog gets none.
        std::optional<QString> source = m_params.source;
        if (!source && item.watchItem)
            source = item.watchItem->shape;
        // The close of the last loaded bar is offered as the price, or 0 while no bars are loaded.
        const double preset = m_loader->bars().isEmpty() ? 0.0 : m_loader->bars().last().close;
        if (hooks.showTrackingEditDialog)
            hooks.showTrackingEditDialog(this, item.code, item.name, source, preset, std::nullopt, {});
    } else if (value == QLatin1String("copy")) {
        QGuiApplication::clipboard()->setText(item.code);
        hapticLightImpact();
        showInfoToast(QStringLiteral("代码已复制: ") + item.code);
    } else if (value == QLatin1String("reminder")) {
        if (hooks.showReminderEditDialog)
            hooks.showReminderEditDialog(this, item.code, item.name, {});
    }
}

// --- Drawing from state -------------------------------------------------------------------------

void KlineBrowserPage::klineStateChanged()
{
    // Redraws just what depends on the loader. The title, bottom bar, layout and switch animation
    // depend on the list, the window or the theme and wait for refresh().
    m_periods->setSelected(m_loader->period());
    updateHeader();
    updateChart();
    // The chart beneath the visible guide has just changed, so the guide is asked to capture
    // again.
    if (m_guide && m_guide->isVisible())
        m_guide->scheduleCapture();
}

// Brings the whole page in line with theme, parameters and loader, and can be called at any time
// after construction. Fonts go first because updateTitle() derives the title's height limit from
// the font; the switch animation goes last because it needs the new stock in place and the height
// of the body.
void KlineBrowserPage::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    setStyleSheet(QStringLiteral("#KlineBrowserPage { background: %1; }").arg(t.pageBackground.name()));
    m_title->setFont(t.titleFont(18, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_codeLine->setFont(t.bodyFont(13));
    m_codeLine->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    QFont mono = t.numberFont(11, 500);
    mono.setStyleHint(QFont::Monospace);
    // Digits in a monospace face; the label falls back to the body face, not a serif one.
    mono.setFamilies(QStringList{QStringLiteral("DejaVu Sans Mono")} + t.bodyFont(11).families());
    m_dateChip->setFont(mono);
    m_dateChip->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 4px;"
                                             " padding: 1px 6px;")
                                  .arg(t.primary.name(), withOpacity(t.primary, 0.08).name(QColor::HexArgb),
                                       withOpacity(t.primary, 0.25).name(QColor::HexArgb)));
    m_pill->setFont(t.bodyFont(12, 600));
    m_pill->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 11px; padding: 3px 12px;")
                              .arg(t.text.name(), withOpacity(t.text, 0.07).name(QColor::HexArgb)));
    m_periods->setSelected(m_loader->period());
    updateTitle();
    updateLayoutForWindow();
    updateHeader();
    updateChart();
    updateBottomBar();
    startSwitchAnimation();
    update();
}

// Fills in name, code line and date chip. Without a stock it shows a general title and hides the
// menu button and the whole body, so the other update methods can leave their widgets as they are.
void KlineBrowserPage::updateTitle()
{
    const StockItem* item = currentItem();
    m_menuButton->setVisible(item != nullptr);
    m_body->setVisible(item != nullptr);
    if (!item) {
        m_title->setText(localizeText(QStringLiteral("K线图")));
        m_codeLine->hide();
        m_dateChip->hide();
        return;
    }
    // At most two lines of the name.
    const QFontMetrics fm(m_title->font());
    // Two lines plus 2 px to spare: a line spacing of 24 gives a limit of 50.
    m_title->setMaximumHeight(fm.lineSpacing() * 2 + 2);
    m_title->setText(localizeName(item->name));
    QString code = item->code;
    if (m_params.showTypeTag) {
        // The ETF tag takes precedence over the industry; a stock that is no ETF and has no
        // industry shows its bare code.
        if (isEtfCode(item->code, item->industry))
            code += QStringLiteral("  ETF");
        else if (!item->industry.isEmpty())
            code += QStringLiteral("  ") + localizeName(item->industry);
    }
    m_codeLine->setText(code);
    m_codeLine->show();
    privacyBlur(m_title);
    privacyBlur(m_codeLine);
    if (m_params.baseDate) {
        m_dateChip->setText(localizeText(QStringLiteral("基准日: ")) + m_params.baseDate->toString(QStringLiteral("MM-dd")));
        m_dateChip->show();
    } else {
        m_dateChip->hide();
    }
}

// Shows the strip when a bar is selected or data is still on its way. With neither it would stand
// empty, so it is hidden.
void KlineBrowserPage::updateHeader()
{
    const StockItem* item = currentItem();
    const std::optional<KlineBar>& bar = m_loader->selectedBar().value();
    const bool shown = item && (bar || m_loader->waitingForData());
    m_header->setVisible(shown);
    if (!item)
        return;
    // The stock's own figure comes first and is already in 亿; the bar's is the fallback and is
    // converted. Zero or less counts as unknown, and with both unknown the strip gets no value.
    std::optional<double> cap;
    if (item->marketCap > 0)
        cap = item->marketCap;
    else if (bar && bar->marketCap > 0)
        cap = bar->marketCap / kYuanPerYi; // bars carry yuan, the strip shows 亿
    m_header->setStock(item->name, item->code, bar, cap);
}

// Chooses between chart, backdrop, loading cover and notice. With enough candles the panel is
// created on first use and afterwards just given new inputs; with too few it is hidden but kept
// for the next stock.
void KlineBrowserPage::updateChart()
{
    const StockItem* item = currentItem();
    if (!item)
        return;
    const bool enough = int(m_loader->candles()->size()) >= kKlineFocusMinimumCandles;
    if (enough) {
        KlineChartExtras extras;
        // One date is marked: the base date if there is one, otherwise the day the watch item was
        // created.
        if (m_params.baseDate)
            extras.markedDates = {m_params.baseDate->toString(QStringLiteral("yyyy-MM-dd"))};
        else if (item->watchItem && !item->watchItem->created.isEmpty())
            extras.markedDates = {item->watchItem->created};
        if (item->position) {
            if (m_markersFor != m_currentIndex || !m_markers)
                m_markers = std::make_shared<const QList<TradeMarker>>(buildPositionTradeMarkers(*item->position));
            m_markersFor = m_currentIndex;
            extras.markers = m_markers;
        }
        // Read before show() below, after which the panel would count as visible. It limits the
        // fade to a panel that was absent or hidden; new inputs to a visible chart do not fade.
        const bool appearing = !m_panel || !m_panel->isVisible();
        if (!m_panel) {
            m_panel = new KlineChartPanel(klineChartInputs(*m_loader, extras), nullptr, m_chartStack);
            m_panel->setObjectName(QStringLiteral("KlineBrowserChart"));
            m_stackLayout->addWidget(m_panel, 0, 0);
        } else {
            m_panel->setInputs(klineChartInputs(*m_loader, extras));
        }
        m_panel->show();
        m_backdrop->hide();
        if (appearing && m_loader->fadeInNext()) {
            // kline_initial_fade
            if (m_chartFadeAnimation)
                m_chartFadeAnimation->stop();
            auto* effect = new QGraphicsOpacityEffect(m_panel);
            effect->setOpacity(0);
            // The widget takes ownership of the effect and deletes the one it had, so a fade cut
            // short by a new one leaves nothing behind.
            m_panel->setGraphicsEffect(effect);
            m_chartFade = effect;
            auto* anim = new QVariantAnimation(this);
            anim->setDuration(kChartFadeMs);
            anim->setStartValue(0.0);
            anim->setEndValue(1.0);
            anim->setEasingCurve(easeOutCubicCurve());
            // The effect is the context of the connection, so once it is deleted the connection
            // ends and the lambda cannot reach it any more.
            connect(anim, &QVariantAnimation::valueChanged, effect, [effect](const QVariant& v) { effect->setOpacity(v.toDouble()); });
            connect(anim, &QVariantAnimation::finished, this, [this] {
                // Takes the effect off just when it is still the one in place. Left on, it would
                // keep sending each paint of the chart through an off-screen pixmap.
                if (m_panel && m_chartFade && m_panel->graphicsEffect() == m_chartFade)
                    m_panel->setGraphicsEffect(nullptr);
            });
            m_chartFadeAnimation = anim;
            anim->start(QAbstractAnimation::DeleteWhenStopped);
        }
    } else {
        if (m_panel)
            m_panel->hide();
        // The backdrop fills the place while data is awaited. Once the wait is over with too few
        // candles, it goes and leaves the place to the notice.
        m_backdrop->setVisible(m_loader->waitingForData());
    }
    m_loadingCover->setVisible(m_loader->slowLoading());
    // The panel is created after the cover and would otherwise lie above it, as a new child goes
    // on top of its siblings.
    m_loadingCover->raise();
    // Silent while the loading cover is up, so the two do not compete. With a chart the text lies
    // over it, without one it stands in its place.
    m_notice->setNotice(m_loader->slowLoading() ? QString() : m_loader->noticeText(),
                        enough ? KlineChartNotice::Placement::OverChart : KlineChartNotice::Placement::InPlaceOfChart,
                        m_loader->notice().kind == KlineLoadNotice::Kind::Failed);
}

// Sets the neighbours' names and the position. Returns early on an empty list, for which
// updateTitle() has already hidden the body and the bar in it.
void KlineBrowserPage::updateBottomBar()
{
    const int count = int(m_params.stocks.size());
    if (count == 0)
        return;
    const bool hasPrevious = m_currentIndex >= 1;
    const bool hasNext = m_currentIndex < count - 1;
    m_previous->setVisible(hasPrevious);
    m_next->setVisible(hasNext);
    if (hasPrevious) {
        m_previous->setText(localizeName(m_params.stocks[m_currentIndex - 1].name));
        // The button may elide a long name, so the tooltip carries the full text.
        m_previous->setToolTip(m_previous->text());
    }
    if (hasNext) {
        m_next->setText(localizeName(m_params.stocks[m_currentIndex + 1].name));
        m_next->setToolTip(m_next->text());
    }
    // The size hint depends on the name and on the theme's font, and either may have changed since
    // the last layout.
    m_previous->updateGeometry();
    m_next->updateGeometry();
    privacyBlur(m_previous);
    privacyBlur(m_next);
    // Counted from 1 on screen: index 0 of 12 reads "1 / 12".
    m_pill->setText(QStringLiteral("%1 / %2").arg(m_currentIndex + 1).arg(count));
}

// Fits header height and widget order to the window. It runs on each resize as well as from
// refresh(), so the costly reordering is skipped when nothing about the fold has changed.
void KlineBrowserPage::updateLayoutForWindow()
{
    const LayoutContext context = layoutContextOf(this);
    const QSizeF size = context.windowSize;
    // The header is one row on a landscape window, two rows otherwise.
    const bool landscape = size.width() > size.height();
    // 1200 x 800 gives 30, 400 x 800 gives 52, 800 x 1000 gives 56. A square window is not
    // landscape, so 700 x 700 gives 56 and two rows.
    const int headerHeight = landscape ? 30 : ((size.width() < 600 || size.height() < 600) ? 52 : 56);
    m_header->setFixedHeight(headerHeight);
    m_header->setTwoRows(!landscape);

    // A half-opened horizontal fold: chart above the fold, the rest below it.
    const auto fold = findHorizontalFold(context);
    const bool foldLayout = fold && hasHalfOpenedPosture(context);
    // Same arrangement, and in fold layout also the same gap height. The height is worked out
    // exactly as for setFixedHeight() below; if the two differed, each resize would lay out anew.
    if (foldLayout == m_foldLayout && (!foldLayout || m_foldGap->height() == int(std::max(8.0, fold->bounds.height()))))
        return;
    m_foldLayout = foldLayout;
    // Taken out of the layout and added back in the new order; they remain children of m_body
    // throughout. The card's stretch of 1 belongs to its layout entry, so it has to be passed
    // again.
    m_bodyLayout->removeWidget(m_header);
    m_bodyLayout->removeWidget(m_card);
    m_bodyLayout->removeWidget(m_foldGap);
    m_bodyLayout->removeWidget(m_bottomBar);
    if (foldLayout) {
        // At least 8 px, so that chart and header stay apart even at a fold reported with no
        // height.
        m_foldGap->setFixedHeight(int(std::max(8.0, fold->bounds.height())));
        m_foldGap->show();
        m_bodyLayout->addWidget(m_card, 1);
        m_bodyLayout->addWidget(m_foldGap);
        m_bodyLayout->addWidget(m_header);
        m_bodyLayout->addWidget(m_bottomBar);
    } else {
        m_foldGap->hide();
        m_bodyLayout->addWidget(m_header);
        m_bodyLayout->addWidget(m_card, 1);
        m_bodyLayout->addWidget(m_foldGap);
        m_bodyLayout->addWidget(m_bottomBar);
    }
}

// --- Switch animation ---------------------------------------------------------------------------

bool KlineBrowserPage::isSwitchAnimating() const
{
    return m_switchAnimation && m_switchAnimation->state() == QAbstractAnimation::Running;
}

bool KlineBrowserPage::isChartFading() const
{
    return m_chartFadeAnimation && m_chartFadeAnimation->state() == QAbstractAnimation::Running;
}

// Called at the end of each refresh(), and decides by a key of code and index whether the stock
// really changed. A refresh for theme or language leaves the key as it was, and nothing moves.
void KlineBrowserPage::startSwitchAnimation()
{
    const StockItem* item = currentItem();
    const QString key = item ? item->code + QStringLiteral("_") + QString::number(m_currentIndex) : QString();
    const bool changed = key != m_switchKey;
    // Stored before the early return, so a change that is not animated now does not set off an
    // animation at some later refresh.
    m_switchKey = key;
    if (!changed || !m_animateSwitch || !UserData::animateStockSwitch || !item)
        return;
    if (m_switchAnimation)
        m_switchAnimation->stop();
    // On quick steps the effect of the interrupted animation is still on the body, since it is
    // removed at the finish; it is used again and starts from the new offset.
    auto* effect = m_switchEffect ? m_switchEffect.data() : new FadeSlideEffect(m_body);
    if (!m_switchEffect) {
        m_body->setGraphicsEffect(effect);
        m_switchEffect = effect;
    }
    // From below after a step forward, from above after a step back.
    const qreal from = (m_slideForward ? 1 : -1) * kSwitchSlideFraction * m_body->height();
    // Set before the animation starts, so the new stock does not flash up at full strength in its
    // final place.
    effect->setState(0, from);
    auto* anim = new QVariantAnimation(this);
    anim->setDuration(kSwitchSlideMs);
    anim->setStartValue(0.0);
    // The animated value is the elapsed time in milliseconds, which lets one animation drive two
    // courses: a linear fade that stays at 1 after kSwitchFadeMs and an eased slide over
    // kSwitchSlideMs.
    anim->setEndValue(double(kSwitchSlideMs));
    const QEasingCurve curve = easeOutCubicCurve();
    connect(anim, &QVariantAnimation::valueChanged, effect, [effect, from, curve](const QVariant& v) {
        const double ms = v.toDouble();
        const double fade = std::min(1.0, ms / kSwitchFadeMs);
        const double slide = curve.valueForProgress(ms / kSwitchSlideMs);
        // The offset shrinks as the slide advances: at a slide of 0.75 a quarter of it is left, at
        // 1 the body is in place.
        effect->setState(fade, from * (1 - slide));
    });
    connect(anim, &QVariantAnimation::finished, this, [this] {
        if (m_switchEffect && m_body->graphicsEffect() == m_switchEffect)
            m_body->setGraphicsEffect(nullptr); // deletes it
    });
    m_switchAnimation = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

// --- Window, keys, swipes -----------------------------------------------------------------------

void KlineBrowserPage::keyPressEvent(QKeyEvent* event)
{
    // On an empty list there is nothing to step through, but Escape must still leave the page.
    if (m_params.stocks.isEmpty() && event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        showPrevious();
        return;
    case Qt::Key_Down:
        showNext();
        return;
    case Qt::Key_Escape:
        // Escape closes the guide first; a second press leaves the page.
        if (m_guide) {
            dismissSwipeGuide();
            return;
        }
        goBack();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void KlineBrowserPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Done on showing and not in the constructor, when the page need not be in a window yet and
    // there may be no native handle to watch.
    attachSwipeFilter();
    setFocus(Qt::OtherFocusReason);
    refresh();
    if (m_guide) {
        m_guide->setGeometry(rect());
        m_guide->raise();
        m_guide->show();
    }
    maybeCloseForWideLayout();
}

void KlineBrowserPage::hideEvent(QHideEvent* event)
{
    // A hidden page must not go on stepping through its stocks when someone swipes elsewhere in
    // the same window.
    detachSwipeFilter();
    QWidget::hideEvent(event);
}

void KlineBrowserPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateLayoutForWindow();
    if (m_guide)
        m_guide->setGeometry(rect());
    maybeCloseForWideLayout();
}

// Closes a full-screen page when the window prefers the wide layout, unless the parameters ask it
// to stay. Called from both show and resize, hence the flag that lets it through once.
void KlineBrowserPage::maybeCloseForWideLayout()
{
    if (!m_params.fullScreen || m_params.stayOnWideLayout || m_closedForWideLayout || !isVisible())
        return;
    if (!prefersWideLayout(layoutContextOf(this)))
        return;
    // Once, after this frame: the page that opened it shows the stock itself on a wide window.
    m_closedForWideLayout = true;
    // Waits for the event loop, so the page is not popped in the middle of its own show or resize
    // event. Visibility is tested again because the page may have been left meanwhile, and with
    // this as context the call is dropped if the page is deleted.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            PageNavigator::pop(this);
    });
}

void KlineBrowserPage::dismissSwipeGuide()
{
    if (!m_guide)
        return;
    m_showSwipeGuide = false;
    m_guide->hide();
    // The guide calls this method through the callback it was given, so it may still be running;
    // deleting it at once would pull the object away beneath its own code.
    m_guide->deleteLater();
    m_guide = nullptr;
    writeBoolPreference(kSwipeGuidePreference, true);
    // Gives the keyboard back to the page, so that the arrow keys work right after the guide is
    // gone.
    setFocus(Qt::OtherFocusReason);
}

// Watches the native window the page is in now. If the page has moved to another window, the old
// one is let go first; if there is no handle yet, nothing is watched.
void KlineBrowserPage::attachSwipeFilter()
{
    QWindow* handle = window()->windowHandle();
    if (handle == m_swipeWindow)
        return;
    detachSwipeFilter();
    if (handle) {
        // Watched at the window, before the chart sees them; nothing is taken away from the chart.
        handle->installEventFilter(this);
        m_swipeWindow = handle;
    }
}

void KlineBrowserPage::detachSwipeFilter()
{
    if (m_swipeWindow)
        m_swipeWindow->removeEventFilter(this);
    m_swipeWindow = nullptr;
    // A half-finished gesture is dropped, so its start cannot be paired with a release in another
    // window or after the page is shown again.
    m_swipe = VerticalSwipeDetector();
}

// Feeds mouse and touch to the swipe detector and passes the event on by returning the base class
// result, which is false, so the chart still gets it.
bool KlineBrowserPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_swipeWindow || m_params.stocks.isEmpty())
        return QWidget::eventFilter(watched, event);
    // Asked just for presses: a swipe has to begin on the chart card but may end outside it. While
    // the guide is visible no swipe can begin.
    auto insideCard = [this](const QPointF& global) {
        if (!m_card->isVisible() || (m_guide && m_guide->isVisible()))
            return false;
        return QRect(m_card->mapToGlobal(QPoint(0, 0)), m_card->size()).contains(global.toPoint());
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Touches are seen as touches; the mouse events made from them are not counted again.
        if (me->source() != Qt::MouseEventNotSynthesized)
            break;
        const QPointF global = me->globalPosition();
        const auto ms = std::int64_t(me->timestamp());
        if (event->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            if (insideCard(global))
                m_swipe.pointerDown(kMousePointer, global, ms);
        } else if (event->type() == QEvent::MouseMove && (me->buttons() & Qt::LeftButton)) {
            m_swipe.pointerMove(kMousePointer, global);
        } else if (event->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) {
            handleSwipe(m_swipe.pointerUp(kMousePointer, global, ms));
        }
        break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* te = static_cast<QTouchEvent*>(event);
        const auto ms = std::int64_t(te->timestamp());
        // One touch event can carry several points. The last swipe found among them counts, so an
        // event leads to one step at most.
        VerticalSwipeDetector::Swipe result = VerticalSwipeDetector::Swipe::None;
        for (const QEventPoint& point : te->points()) {
            const QPointF global = point.globalPosition();
            switch (point.state()) {
            case QEventPoint::Pressed:
                if (insideCard(global))
                    m_swipe.pointerDown(point.id(), global, ms);
                break;
            case QEventPoint::Updated:
                m_swipe.pointerMove(point.id(), global);
                break;
            case QEventPoint::Released: {
                const auto r = m_swipe.pointerUp(point.id(), global, ms);
                if (r != VerticalSwipeDetector::Swipe::None)
                    result = r;
                break;
            }
            default:
                break;
            }
        }
        handleSwipe(result);
        break;
    }
    case QEvent::TouchCancel: {
        auto* te = static_cast<QTouchEvent*>(event);
        for (const QEventPoint& point : te->points())
            m_swipe.pointerCancel(point.id());
        // A cancel without points does not say which pointers it means, so the whole detector
        // starts over.
        if (te->points().isEmpty())
            m_swipe = VerticalSwipeDetector();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// An upward swipe goes to the next stock, a downward one to the previous, in line with the side
// the new page comes from. None does nothing. With this as the timers' context, a step still
// waiting is dropped if the page is deleted.
void KlineBrowserPage::handleSwipe(VerticalSwipeDetector::Swipe swipe)
{
    // Deferred: the release still has to reach the chart under the old stock.
    if (swipe == VerticalSwipeDetector::Swipe::Up)
        QTimer::singleShot(0, this, [this] { showNext(); });
    else if (swipe == VerticalSwipeDetector::Swipe::Down)
        QTimer::singleShot(0, this, [this] { showPrevious(); });
}

// Opens the page and returns it, so the caller can go on talking to it, for example through
// setParams().
KlineBrowserPage* showKlineBrowserPage(QWidget* context, KlineBrowserParams params)
{
    auto* page = new KlineBrowserPage(std::move(params));
    // Without an installed navigator the page takes the size of the caller's window, set before
    // push(). With a null context it keeps its default size.
    if (!PageNavigator::isInstalled() && context)
        page->resize(context->window()->size());
    PageNavigator::push(page);
    return page;
}

} // namespace tavo

/*
 * Screens the market with one of the user's strategies and shows that strategy in a card and a
 * drawer row. Each change takes the same path: loadStrategies() fetches the list,
 * applyLoadedStrategies() picks the selection, strategiesChanged() redraws, and runScan() fetches
 * hits unless the caller's flags say the present ones will do. Events from the change bus and
 * strategies handed back by the editor both enter there. Asynchronous replies hold the page
 * through a QPointer, and scan replies also carry a generation number, so late ones are dropped.
 * m_selected is a copy, empty when no usable strategy exists.
 */
#include "screening/ui/custom_strategy_screening_page.h"

#include "base/toast.h"
#include "net/api_client.h"
#include "config/signal_tags.h"
#include "platform/haptics.h"
#include "screening/industry_count.h"
#include "screening/ui/strategy_filter_drawer.h"
#include "widgets/ui/material_icon.h"
#include "screening/custom_strategy_choice.h"
#include "strategy/model/pin_to_home.h"
#include "strategy/model/rule_trees.h"
#include "strategy/model/strategy_change_bus.h"
#include "strategy/model/strategy_summary.h"
#include "strategy/ui/strategy_screen_hooks.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/page_navigator.h"
#include "widgets/ui/progress_spinner.h"
#include "text/shown_name.h"
#include "widgets/ui/delayed_tooltip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavo {

namespace {

// Keeps the alpha, which the plain colour name loses; the translucent fills and borders below
// depend on it.
QString argb(const QColor& c)
{
    return c.name(QColor::HexArgb);
}

// The icon is fixed as a pixmap in the colours of the moment, so a theme change reaches it when
// the card or row is built again.
QLabel* iconLabel(const QIcon& icon, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(size, size);
    label->setPixmap(icon.pixmap(size, size));
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

// A small button of the strategy card: outlined in the primary colour, or filled.
QToolButton* smallCardButton(const QString& text, const QIcon& icon, bool filled, QWidget* parent)
{
    const ThemeTokens& t = ThemeTokens::current();
    auto* b = new QToolButton(parent);
    // Localised here, so callers pass the source wording.
    b->setText(localizeText(text));
    b->setIcon(icon);
    b->setIconSize(QSize(14, 14));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(t.bodyFont(12, 600));
    // The style sheets' radius of 13 is half this height; change them together.
    b->setFixedHeight(26);
    if (filled)
        b->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 13px; padding: 0 10px; }")
                             .arg(t.onPrimary.name(), t.primary.name()));
    else
        b->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3; border-radius: 13px; padding: 0 8px; }"
                                        "QToolButton:hover { background: %4; }")
                             .arg(t.primary.name(), argb(withOpacity(t.primary, 0.06)), argb(withOpacity(t.primary, 0.4)),
                                  argb(withOpacity(t.primary, 0.14))));
    return b;
}

// Covers a saved strategy with an empty name, which would otherwise leave a blank label.
QString strategyDisplayName(const StrategyRecord& s)
{
    return s.name.isEmpty() ? localizeText(QStringLiteral("未命名策略")) : localizeName(s.name);
}

} // namespace

CustomStrategyScreeningPage::CustomStrategyScreeningPage(std::int64_t initialStrategyId, QWidget* parent)
    : StrategyScreeningPage(parent), m_initialId(initialStrategyId)
{
    setObjectName(QStringLiteral("CustomStrategyScreeningPage"));
    // Called from this body and not from the base constructor, where virtual calls would not yet
    // reach this class's overrides. m_initialId is already set by now.
    initialize();
    StrategyChangeBus::instance().subscribe(this, [this](const StrategyChangeEvent& e) { onStrategyChanged(e); });
}

CustomStrategyScreeningPage::~CustomStrategyScreeningPage() = default;

// An empty name counts as no name here.
QString CustomStrategyScreeningPage::pageTitle() const
{
    if (m_selected && !m_selected->name.isEmpty())
        return shownName(m_selected->name);
    return QStringLiteral("自定义选股");
}

QString CustomStrategyScreeningPage::strategyKey() const
{
    // The stored name as it is, neither localised nor replaced when empty.
    return m_selected ? m_selected->name : QStringLiteral("自定义");
}

QList<QPair<int, QString>> CustomStrategyScreeningPage::tagNames() const
{
    // The whole table: a user strategy may ask for any tag.
    return activeSignalTagNames();
}

// The hits of the last scan before filtering; a failed scan, or none yet, gives an empty list.
QList<ScreeningHit> CustomStrategyScreeningPage::allHits() const
{
    return m_lastResult ? m_lastResult->list : QList<ScreeningHit>{};
}

// --- Strategies ----------------------------------------------------------------------------------

void CustomStrategyScreeningPage::loadStrategies(std::optional<std::int64_t> selectId, bool rescan, bool skipScan)
{
    // Noted before the request, since the reply replaces m_selected and has to tell whether the
    // selection moved.
    const std::optional<std::int64_t> noted = m_selected ? std::optional<std::int64_t>(m_selected->sid) : std::nullopt;
    // The loading look is for a page with nothing to show. A reload over an existing list leaves
    // the old card in place until the reply arrives.
    if (m_strategies.isEmpty() && !m_loading) {
        m_loading = true;
        strategiesChanged();
    }
    QPointer<CustomStrategyScreeningPage> self(this);
    m_service.fetchStrategies(this, [self, selectId, rescan, skipScan, noted](QList<StrategyRecord> list) {
        if (!self)
            return;
        // A strategy whose buy expression is blank has nothing to screen by, so it is left out of
        // the list and cannot be selected.
        QList<StrategyRecord> usable;
        for (StrategyRecord& s : list)
            if (!s.buyExpr.trimmed().isEmpty())
                usable.append(std::move(s));
        // Selection first, redraw second: the card and the row read m_selected and m_loading.
        self->applyLoadedStrategies(std::move(usable), selectId);
        self->strategiesChanged();
        if (self->m_selected && self->m_selected->sid > 0) {
            // Comes before the rescan test, so it holds even when the selection has changed.
            if (skipScan)
                return;
            // Without rescan the old hits stay if they belong to the same strategy. With 7 noted
            // and 7 selected again nothing runs; if 7 has gone and 9 is now selected, the scan
            // runs in spite of the flag. It also runs when there is no result to keep.
            if (!rescan && noted && self->m_selected->sid == *noted && self->m_lastResult)
                return;
            self->runScan();
            return;
        }
        // No strategy is left to scan with. The old hits go, and so do the tag and industry
        // filters, which were chosen from those hits.
        self->m_lastResult.reset();
        StrategyHitFilters& f = self->mutableFilters();
        f.tags.clear();
        f.industry.reset();
        self->applyFilters();
        self->recountIndustries();
        self->setAllIndustryCounts({});
        self->bumpPanelRevision();
        self->rebuild();
    });
}

// A requested id of 1 or more decides first. If it is missing from the list, the first strategy is
// taken and the stored choice stays untouched. Without a request the id given to the constructor
// is tried, then the first. With a constructor id of 5, a list of 3 and 5 selects 5, a list of 3
// and 4 selects 3, and an empty list selects nothing.
void CustomStrategyScreeningPage::applyLoadedStrategies(QList<StrategyRecord> list, std::optional<std::int64_t> selectId)
{
    m_strategies = std::move(list);
    m_loading = false;
    // Returns a copy, so the selection does not point into a list that the next load replaces.
    const auto find = [this](std::int64_t sid) -> std::optional<StrategyRecord> {
        for (const StrategyRecord& s : std::as_const(m_strategies))
            if (s.sid == sid)
                return s;
        return std::nullopt;
    };
    const std::optional<StrategyRecord> first =
        m_strategies.isEmpty() ? std::nullopt : std::optional<StrategyRecord>(m_strategies.first());
    if (selectId && *selectId >= 1) {
        if (auto found = find(*selectId)) {
            m_selected = std::move(found);
            // Written for a requested strategy that was found; falling back to the first one is
            // not a choice of the user's.
            storeCustomStrategySid(*selectId);
        } else {
            m_selected = first;
        }
        return;
    }
    std::optional<StrategyRecord> initial = m_initialId >= 1 ? find(m_initialId) : std::nullopt;
    m_selected = initial ? initial : first;
}

void CustomStrategyScreeningPage::strategiesChanged()
{
    rebuildHeaderCard();
    // The drawer may not exist yet, and the panel of a closed one is not rebuilt here.
    if (drawer() && drawer()->isOpen())
        rebuildDrawerPanel();
    rebuild();
}

// Starts a numbered run, asks the service for the hits of the base date and period, and puts the
// reply in place of the last result. No usable selection gives a toast and starts no run.
void CustomStrategyScreeningPage::runScan()
{
    if (!m_selected || m_selected->sid <= 0) {
        showWarningToast(localizeText(QStringLiteral("请先选择一个有效的自定义策略")));
        return;
    }
    const QString date = baseDate().toString(QStringLiteral("yyyy-MM-dd"));
    const int generation = beginRun();
    QPointer<CustomStrategyScreeningPage> self(this);
    m_service.scanMarket(
        date, period(), m_selected->sid, this,
        [self, generation](std::optional<Json> data) {
            // A reply is dropped when the page has gone or a newer run has begun; otherwise a slow
            // old scan could overwrite newer hits.
            if (!self || !self->isCurrentRun(generation))
                return;
            // Stays empty when the request brought no data or the data cannot be parsed. It still
            // replaces the last result, so a failed scan leaves no hits from an earlier one on
            // screen.
            std::optional<ScreeningResult> result;
            if (data) {
                QString error;
                result = ScreeningResult::fromJson(*data, &error);
                if (!result)
                    logErrorWithTag(localizeText(QStringLiteral("选股结果解析失败: ")) + error, QStringLiteral("Screening"));
            }
            // The tags, the industry and the search stay as they were.
            self->m_lastResult = std::move(result);
            // Has to follow the assignment above, because allHits() reads the new result.
            self->setAllIndustryCounts(countIndustries(self->allHits()));
            self->recountIndustries();
            self->applyFilters();
            self->bumpPanelRevision();
            // If the run has already been ended elsewhere, the new hits still need a redraw.
            if (self->isRunning())
                self->endRun(generation);
            else
                self->rebuild();
        },
        scope());
}

void CustomStrategyScreeningPage::onStrategyChanged(const StrategyChangeEvent& event)
{
    // A newly created strategy becomes the selection; any other event asks for the present one
    // again. If that one has been deleted, the load falls back to the first in the list.
    std::optional<std::int64_t> selectId;
    if (event.type == StrategyChangeType::Created && event.strategy)
        selectId = event.strategy->sid;
    else if (m_selected)
        selectId = m_selected->sid;
    bool rescan = true;
    // m_selected still holds the record from before the change, so the two expressions can be
    // compared. An update to strategy 9 while 7 is selected, or a mere rename of 7, refreshes the
    // list and keeps the hits.
    if (event.type == StrategyChangeType::Updated)
        rescan = event.strategy && m_selected && event.strategy->sid == m_selected->sid
                 && event.strategy->buyExpr != m_selected->buyExpr;
    // The editor's form saves without the no-rescan flag; its hand-back runs the scan, once.
    const bool skipScan = event.skipRescan || !m_editorAlive.expired();
    if (skipScan)
        rescan = false;
    loadStrategies(selectId, rescan, skipScan);
}

void CustomStrategyScreeningPage::openEditor(const StrategyRecord& strategy)
{
    StrategyEditorPageConfig c;
    c.strategy = strategy;
    c.startEditing = true;
    c.openedFromScreening = true;
    QPointer<CustomStrategyScreeningPage> self(this);
    // A token for "the editor is open". The closing callback holds it and the page has a weak
    // reference, so it also expires when the callback is destroyed without being called, or when
    // no editor opener is installed.
    auto alive = std::make_shared<int>(0);
    m_editorAlive = alive;
    c.onClosed = [self, alive](const std::optional<StrategyRecord>& saved) {
        if (!self)
            return;
        // Reset by hand because the running callback still holds the token; bus events would
        // otherwise go on being treated as saves from an open editor.
        self->m_editorAlive.reset();
        self->strategyHandedBack(saved);
    };
    if (const auto& open = StrategyScreenHooks::instance().openEditorPage)
        open(c);
}

void CustomStrategyScreeningPage::openCreateStrategy()
{
    hapticLightImpact();
    openEditor(StrategyRecord()); // sid 0, empty texts, "1d", type 1
}

// With nothing selected this creates a strategy instead. That path gives its own haptic tick,
// hence the return before the one below.
void CustomStrategyScreeningPage::openEditStrategy()
{
    if (!m_selected) {
        openCreateStrategy();
        return;
    }
    hapticLightImpact();
    openEditor(*m_selected);
}

// Closing without a save hands back nothing and leaves the page alone. For a saved strategy the
// rescan flag forces a scan even though the same one may already have hits.
void CustomStrategyScreeningPage::strategyHandedBack(const std::optional<StrategyRecord>& strategy)
{
    // The bus event of the editor's save scanned nothing (the no-rescan flag, or the editor being
    // open): screen the handed-back strategy now.
    if (strategy && strategy->sid >= 1)
        loadStrategies(strategy->sid, true);
}

void CustomStrategyScreeningPage::togglePin()
{
    if (!m_selected)
        return;
    hapticLightImpact();
    togglePinToHome(m_service, *m_selected, this);
}

// --- The card and the drawer row -----------------------------------------------------------------

QWidget* CustomStrategyScreeningPage::buildHeaderCard(QWidget* parent)
{
    // No card while loading, nor with strategies but no selection. Past this point either the list
    // is empty or m_selected has a value, which the dereference further down relies on.
    if (m_loading || (!m_strategies.isEmpty() && !m_selected))
        return nullptr;
    const ThemeTokens& t = ThemeTokens::current();
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("customStrategyCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the fill and border on the card; a bare rule would be inherited by the
    // labels inside it.
    card->setStyleSheet(QStringLiteral("#customStrategyCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg(argb(withOpacity(t.primary, t.dark ? 0.1 : 0.05)), argb(withOpacity(t.primary, 0.22))));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 10, 10);
    column->setSpacing(6);
    const QString textStyle = QStringLiteral("color: %1; background: transparent;");

    if (m_strategies.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(iconLabel(materialIcon("bar_chart", t.primary), 18, card));
        auto* text = new QLabel(localizeText(QStringLiteral("暂无自定义选股策略，可立即组装专属条件")), card);
        text->setWordWrap(true);
        text->setMaximumHeight(36);
        text->setFont(t.bodyFont(12, 600));
        text->setStyleSheet(textStyle.arg(t.text.name()));
        m_cardText = text;
        row->addWidget(text, 1);
        auto* create = smallCardButton(QStringLiteral("新建选股策略"), materialIcon("add", t.onPrimary), true, card);
        create->setObjectName(QStringLiteral("customCardCreate"));
        connect(create, &QAbstractButton::clicked, this, [this] { openCreateStrategy(); });
        m_cardCreate = create;
        row->addWidget(create);
        column->addLayout(row);
        return card;
    }

    const StrategyRecord& s = *m_selected;
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    first->addWidget(iconLabel(materialIcon("auto_awesome_mosaic", t.primary), 16, card), 0, Qt::AlignTop);
    auto* name = new QLabel(localizeText(QStringLiteral("策略")) + QStringLiteral(": ") + strategyDisplayName(s), card);
    name->setObjectName(QStringLiteral("customCardName"));
    name->setWordWrap(true);
    name->setMaximumHeight(38);
    QFont nf = t.bodyFont(12.5, 700);
    name->setFont(nf);
    name->setStyleSheet(textStyle.arg(t.text.name()));
    m_cardText = name;
    first->addWidget(name, 1);
    if (s.radarOn) {
        auto* radar = new QLabel(QString::number(radarIntervalOf(s)) + QStringLiteral("m"), card);
        radar->setObjectName(QStringLiteral("customCardRadar"));
        radar->setFont(t.numberFont(10.5, 700));
        radar->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 1px 6px;")
                                 .arg(t.warning.name(), argb(withOpacity(t.warning, 0.14))));
        m_cardRadar = radar;
        first->addWidget(radar, 0, Qt::AlignVCenter);
    }
    // Offered while the strategy is not yet pinned; the card has no unpin button.
    if (!s.isPinnedToHome()) {
        auto* pin = smallCardButton(QStringLiteral("加到首页"), materialIcon("add_home", t.primary), false, card);
        pin->setObjectName(QStringLiteral("customCardPin"));
        connect(pin, &QAbstractButton::clicked, this, [this] { togglePin(); });
        m_cardPin = pin;
        first->addWidget(pin, 0, Qt::AlignVCenter);
    }
    auto* edit = smallCardButton(QStringLiteral("改条件"), materialIcon("edit", t.primary), false, card);
    edit->setObjectName(QStringLiteral("customCardEdit"));
    connect(edit, &QAbstractButton::clicked, this, [this] { openEditStrategy(); });
    m_cardEdit = edit;
    first->addWidget(edit, 0, Qt::AlignVCenter);
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(8);
    second->addWidget(iconLabel(materialIcon("notes", t.textMuted), 14, card), 0, Qt::AlignTop);
    auto* summary = new QLabel(localizeText(strategySummaryText(s)), card);
    summary->setObjectName(QStringLiteral("customCardSummary"));
    summary->setWordWrap(true);
    summary->setMaximumHeight(32);
    summary->setFont(t.bodyFont(11));
    summary->setStyleSheet(textStyle.arg(t.textMuted.name()));
    summary->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter() catches the mouse release and opens the
    // guide.
    summary->installEventFilter(this);
    m_cardSummary = summary;
    second->addWidget(summary, 1);
    column->addLayout(second);
    return card;
}

// Returns one row in one of three forms: a ring while loading, a box that leads to the editor when
// there are no strategies, or the current strategy with its guide button.
QList<QWidget*> CustomStrategyScreeningPage::buildExtraFilterItems(QWidget* parent)
{
    const ThemeTokens& t = ThemeTokens::current();
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("customStrategyRow"));
    row->setFixedHeight(44);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    auto* label = new QLabel(row);
    label->setFont(t.bodyFont(14, 500));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    label->setMinimumWidth(64);
    m_rowLabel = label;
    layout->addWidget(label);
    // Each form sets just some of these, so the pointers of the previous form are cleared first.
    m_rowText = nullptr;
    m_rowGuide = nullptr;
    m_rowCreate = nullptr;

    if (m_loading) {
        label->setText(localizeText(QStringLiteral("策略模板")));
        layout->addWidget(new ProgressSpinner(16, row));
        layout->addStretch(1);
        return {row};
    }
    if (m_strategies.isEmpty()) {
        label->setText(localizeText(QStringLiteral("策略模板")));
        auto* box = new QWidget(row);
        box->setObjectName(QStringLiteral("customRowCreate"));
        box->setAttribute(Qt::WA_StyledBackground);
        box->setCursor(Qt::PointingHandCursor);
        box->setStyleSheet(QStringLiteral("#customRowCreate { background: %1; border: 1px solid %2; border-radius: 8px; }")
                               .arg(argb(withOpacity(t.warning, 0.12)), argb(withOpacity(t.warning, 0.45))));
        auto* boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(10, 0, 8, 0);
        auto* text = new QLabel(localizeText(QStringLiteral("暂无可用策略，请先在策略模块创建")), box);
        text->setFont(t.bodyFont(12, 600));
        text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.warning.name()));
        m_rowText = text;
        boxRow->addWidget(text, 1);
        boxRow->addWidget(iconLabel(materialIcon("add", t.warning), 16, box));
        // The whole box acts as a button through eventFilter(). Its labels ignore mouse events, so
        // a click on the text or the icon reaches the box as well.
        box->installEventFilter(this);
        m_rowCreate = box;
        layout->addWidget(box, 1);
        return {row};
    }
    label->setText(localizeText(QStringLiteral("当前策略")));
    auto* box = new QWidget(row);
    box->setObjectName(QStringLiteral("customRowStrategy"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#customRowStrategy { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(argb(t.fieldFill), argb(t.border)));
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(8, 0, 4, 0);
    boxRow->setSpacing(6);
    boxRow->addWidget(iconLabel(materialIcon("auto_awesome", t.primary), 16, box));
    auto* name = new QLabel(box);
    name->setTextFormat(Qt::PlainText);
    name->setFont(t.bodyFont(14, 600));
    name->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    // The label takes the width the row leaves and not the width its text wants. A long name
    // therefore cannot push the guide button out, and eliding the text does not change the width
    // in turn.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const QString shown = m_selected ? strategyDisplayName(*m_selected) : localizeText(QStringLiteral("未命名策略"));
    // Elided to the room the row leaves it (the full name in the tooltip).
    name->setProperty("fullText", shown);
    name->setText(shown);
    name->setToolTip(plainToolTipText(shown));
    name->installEventFilter(this);
    m_rowText = name;
    boxRow->addWidget(name, 1);
    auto* guide = new QToolButton(box);
    guide->setObjectName(QStringLiteral("customRowGuide"));
    guide->setText(localizeText(QStringLiteral("解读")));
    guide->setIcon(materialIcon("menu_book", t.primary));
    guide->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    guide->setCursor(Qt::PointingHandCursor);
    guide->setFont(t.bodyFont(12, 600));
    guide->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; padding: 0 4px; }").arg(t.primary.name()));
    connect(guide, &QAbstractButton::clicked, this, [this] { openStrategyGuide(); });
    m_rowGuide = guide;
    boxRow->addWidget(guide);
    layout->addWidget(box, 1);
    return {row};
}

bool CustomStrategyScreeningPage::eventFilter(QObject* watched, QEvent* event)
{
    // Elides from the kept full name each time; starting from the shown text would shorten it
    // further and never bring characters back when the row widens. The property check passes over
    // the text of the create box, which has no full name. The event goes on to the base class, so
    // the label still gets its resize.
    if (event->type() == QEvent::Resize && watched == m_rowText.data() && m_rowText->property("fullText").isValid()) {
        const QString full = m_rowText->property("fullText").toString();
        m_rowText->setText(QFontMetrics(m_rowText->font()).elidedText(full, Qt::ElideRight, m_rowText->width()));
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_cardSummary.data()) {
            openStrategyGuide();
            return true;
        }
        // The drawer is closed first, so that the editor does not open with it still showing.
        // Returning true ends the handling of the click here.
        if (watched == m_rowCreate.data()) {
            closeFilterDrawer();
            openCreateStrategy();
            return true;
        }
    }
    return StrategyScreeningPage::eventFilter(watched, event);
}

// Lets other code open this page through the hook without knowing its class. An opener that is
// already installed is kept, so calling this again changes nothing.
void installStrategyScreeningPageHooks()
{
    StrategyScreenHooks& hooks = StrategyScreenHooks::instance();
    if (!hooks.openCustomStrategyScreeningPage)
        hooks.openCustomStrategyScreeningPage = [](std::int64_t sid) { PageNavigator::push(new CustomStrategyScreeningPage(sid)); };
}

} // namespace tavo

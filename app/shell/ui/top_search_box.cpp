/*
 * Turns typing in the top bar into a search over stocks and boards and opens the chosen hit. Text
 * changes pass through the type-ahead object to runSearch(), and results are applied only while
 * their generation is current and the edit has the focus; apply() stores them and updates the
 * floating panel. An entry index counts the boards first and the shown stocks after them, for the
 * keyboard, the panel and activation alike. Keys and outside presses arrive through eventFilter(),
 * which sits on the whole application and must be removed before the box goes.
 */
#include "shell/ui/top_search_box.h"

#include "base/toast.h"
#include "market/overview/sector_catalog_service.h"
#include "market/overview/money_flow_timeline.h"
#include "market/ui/sector_board_source.h"
#include "market/ui/theme_stocks_dialog.h"
#include "stocks/ui/global_search_panel.h"
#include "shell/ui/main_shell_pages.h"
#include "shell/ui/top_search_field.h"
#include "stocks/search_hits.h"
#include "text/search_text_normalizer.h"
#include "stocks/stock_library_updater.h"
#include "stocks/type_ahead_search.h"
#include "text/localization.h"
#include "widgets/ui/barrier_dialog.h"
#include "widgets/ui/motion.h"
#include "widgets/ui/surface_card.h"
#include "widgets/ui/text_input_focus_node.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace tavo {

namespace {

constexpr int kKlineDetailShadowRoom = 24;

// The stock's lookup dialog: 90 % of the window, scaled in with an overshoot.
class KlineDetailDialog : public BarrierDialog {
public:
    KlineDetailDialog(QWidget* context, const QString& code, const QString& name)
        : BarrierDialog(context, BarrierOptions{QColor(0, 0, 0, 138), QStringLiteral("KlineDetail"), 300, true,
                                                overshootCurve()})
    {
        setObjectName(QStringLiteral("KlineDetailDialog"));
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* card = new SurfaceCard(12, kKlineDetailShadowRoom, this);
        outer->addWidget(card);
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(kKlineDetailShadowRoom, kKlineDetailShadowRoom, kKlineDetailShadowRoom, kKlineDetailShadowRoom);
        QPointer<KlineDetailDialog> self(this);
        // The page receives this callback; called after the dialog is gone, it does nothing,
        // because the guarded pointer is then null.
        auto close = [self] {
            if (self)
                self->closeWithResult(QDialog::Accepted);
        };
        const auto& factory = MainShellPages::instance().stockLookupPage;
        // Without a registered factory the dialog still opens, with an empty page.
        QWidget* page = factory ? factory(code, name, close) : new QWidget;
        page->setParent(card);
        inner->addWidget(page);
        setAnimatedWidget(card);
    }

protected:
    QRect targetGeometry(const QRect& host) const override
    {
        // The 90 % applies to the visible card; the shadow room is added around it. A 1000 × 800
        // host gives a 900 × 720 card in a 948 × 768 dialog, centred on the host.
        const QSize card(int(host.width() * 0.9), int(host.height() * 0.9));
        const QSize s = card + QSize(2 * kKlineDetailShadowRoom, 2 * kKlineDetailShadowRoom);
        return QRect(host.center() - QPoint(s.width() / 2, s.height() / 2), s);
    }
};

// One ASCII letter or digit anywhere in the text is enough; a space or a Chinese character alone
// does not match.
bool hasLetterOrDigit(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("[a-zA-Z0-9]"));
    return pattern.match(text).hasMatch();
}

} // namespace

// The field is created for the base class and read back through field(), so the static_cast is
// sound. A null updater or catalogue selects the shared instance.
TopSearchBox::TopSearchBox(QWidget* leading, QWidget* trailing, QWidget* parent, StockLibraryUpdater* updater,
                           SectorCatalogService* catalogue)
    : TopBar(leading, new TopSearchField, trailing, parent),
      m_updater(updater ? updater : &StockLibraryUpdater::instance()),
      m_catalogue(catalogue ? catalogue : &SectorCatalogService::instance()),
      m_field(static_cast<TopSearchField*>(field())),
      m_search(new TypeAheadSearch([this](const QString& query, int generation) { runSearch(query, generation, false); }, this))
{
    setObjectName(QStringLiteral("TopSearchBox"));
    connect(edit(), &QLineEdit::textChanged, this, [this] { onTextChanged(); });
    connect(m_field->focusNode(), &TextInputFocusNode::focusChanged, this, &TopSearchBox::onFocusChanged);
    connect(m_field, &TopSearchField::clearClicked, this, [this] {
        clearSearch();
        edit()->clear();
    });
    m_field->installEventFilter(this);
    // The application filter sees events before their receivers do. The edit's key presses reach
    // eventFilter() this way, as no filter is set on the edit here.
    qApp->installEventFilter(this);
    // The library and the boards are requested ahead of the first query; runSearch() still waits
    // for the boards if the catalogue is empty by then.
    m_updater->ensureUpToDate(this, [](const DbStatus&) {});
    m_catalogue->getSectors(false);
}

TopSearchBox::~TopSearchBox()
{
    // The field outlives this part of the box (the top bar deletes it): its focus-out, events and
    // clear button must not reach a half-destroyed box.
    qApp->removeEventFilter(this);
    m_field->removeEventFilter(this);
    m_field->disconnect(this);
    m_field->edit()->disconnect(this);
    m_field->focusNode()->disconnect(this);
    // The panel is a child of the window, not of this box, so it would stay behind if it were not
    // deleted here. If the window deleted it first, the guarded pointer is null and the delete
    // does nothing.
    delete m_panel.data();
}

QLineEdit* TopSearchBox::edit() const
{
    return m_field->edit();
}

bool TopSearchBox::isPanelShown() const
{
    // The flag records the box's intent and isVisible() the real state, which is also false while
    // the window is hidden.
    return m_panelShown && m_panel && m_panel->isVisible();
}

int TopSearchBox::entryCount() const
{
    // Stocks beyond the panel's limit stay in m_stocks but are not counted, so the highlight
    // cannot reach an entry that is not shown.
    return int(m_boards.size() + std::min<qsizetype>(m_stocks.size(), GlobalSearchPanel::kMaxStocks));
}

// Resets the type-ahead as well as the hits. clearHits() alone serves onTextChanged(), where the
// type-ahead has itself reported the text as cleared.
void TopSearchBox::clearSearch()
{
    m_search->restart(QString());
    clearHits();
}

void TopSearchBox::clearHits()
{
    m_stocks.clear();
    m_boards.clear();
    m_highlight = -1;
    hidePanel();
}

void TopSearchBox::onTextChanged(bool immediate)
{
    // Text set by code while the edit has no focus starts no search.
    if (!edit()->hasFocus())
        return;
    if (m_search->onText(normalizeSearchText(edit()->text()), immediate) == TypeAheadSearch::Change::Cleared)
        clearHits();
}

void TopSearchBox::runSearch(const QString& query, int generation, bool activateAfter)
{
    ++m_searches;
    QPointer<TopSearchBox> self(this);
    SectorCatalogService* catalogue = m_catalogue;
    // Continues at once when the boards are loaded, otherwise after loading them. It captures the
    // catalogue pointer rather than the box, so it does not depend on the box being alive.
    const auto boardsReady = [catalogue](QObject* context, std::function<void()> then) {
        if (catalogue->sectors().isEmpty())
            catalogue->getSectors(false, context, [then = std::move(then)](const QList<SectorEntry>&) { then(); });
        else
            then();
    };
    searchStocksAndBoards(
        *m_updater, query, this, [self, generation] { return self && self->m_search->isCurrent(generation); }, boardsReady,
        [self, query, generation, activateAfter](const QList<StockCode>& stocks) {
            const QList<SectorEntry> boards = self->m_catalogue->searchSectors(query, 2);
            // The answer may arrive after a blur or a newer query; it is then dropped, and a
            // pending activation with it.
            if (!self->edit()->hasFocus() || !self->m_search->isCurrent(generation))
                return;
            self->apply(stocks, boards);
            // Activation has to follow apply(), which sets the lists and the highlight it reads.
            if (activateAfter)
                self->activateHighlighted();
        });
}

void TopSearchBox::apply(const QList<StockCode>& stocks, const QList<SectorEntry>& boards)
{
    m_stocks = stocks;
    m_boards = boards;
    m_highlight = initialHitHighlight(stocks.size(), boards.size());
    // Only an empty query hides the panel; a query without hits still shows it, with empty lists.
    if (m_search->lastQuery().isEmpty())
        hidePanel();
    else
        showPanel();
    Q_EMIT resultsApplied();
}

void TopSearchBox::moveHighlight(int delta)
{
    const int n = entryCount();
    if (n == 0)
        return;
    // The highlight wraps at both ends. With 5 entries, down from 4 gives 0 and up from 0 gives 4;
    // from -1 (none), down gives 0 and up gives 4.
    int h = m_highlight + delta;
    if (h < 0)
        h = n - 1;
    else if (h >= n)
        h = 0;
    m_highlight = h;
    if (m_panel)
        m_panel->setHighlight(h);
}

bool TopSearchBox::activateHighlighted()
{
    const int b = int(m_boards.size());
    // With 2 boards, entry 1 is the second board and entry 3 is m_stocks[1]. A negative entry
    // means there is nothing to open, and the false result lets Enter pass on.
    const int entry = hitToActivate(m_highlight, b, entryCount() - b);
    if (entry < 0)
        return false;
    if (entry < b)
        openSector(m_boards[entry]);
    else
        openStock(m_stocks[entry - b]);
    return true;
}

void TopSearchBox::openStock(const StockCode& record)
{
    clearSearch();
    // The focus goes before the text, so onTextChanged() ignores the clear() that follows.
    edit()->clearFocus();
    edit()->clear();
    auto* dialog = new KlineDetailDialog(window(), record.code, record.name);
    dialog->present();
}

void TopSearchBox::openSector(const SectorEntry& board)
{
    clearSearch();
    edit()->clearFocus();
    edit()->clear();
    showThemeStocksDialog(window(), makeThemeEntry(board));
}

void TopSearchBox::showPanel()
{
    if (!m_panel) {
        // Created on first use as a child of the window, since a child of the bar would be clipped
        // to the bar's height.
        m_panel = new GlobalSearchPanel(window());
        connect(m_panel, &GlobalSearchPanel::entryClicked, this, [this](int index) {
            // A click becomes the highlight first, so mouse and Enter share one path to opening an
            // entry.
            m_highlight = index;
            activateHighlighted();
        });
        connect(m_panel, &GlobalSearchPanel::refreshRequested, this, &TopSearchBox::refreshLibrary);
    } else if (m_panel->parentWidget() != window()) {
        // The box may have moved to another window since the last search. setParent() hides the
        // panel, so the show() below is needed even if it was visible.
        m_panel->setParent(window());
    }
    m_panelShown = true;
    // Content and position are set before show(), so the panel does not appear with old hits or in
    // an old place.
    syncPanel();
    m_panel->show();
    m_panel->raise();
}

void TopSearchBox::syncPanel()
{
    if (!m_panel)
        return;
    QList<BoardHit> boards;
    for (const SectorEntry& e : m_boards)
        boards.append(boardHitOf(e));
    m_panel->setContent(boards, m_stocks, m_highlight, m_refreshing);
    placePanel();
}

void TopSearchBox::placePanel()
{
    if (!m_panel || !m_panel->parentWidget())
        return;
    const QPoint fieldTopLeft = m_field->mapTo(m_panel->parentWidget(), QPoint(0, 0));
    const QPoint card = fieldTopLeft + QPoint(kPanelDx, kPanelDy);
    // The panel widget includes its shadow, so it starts above and left of the card by the shadow
    // room. With the field at (400, 13) the card is at (356, 45), 4 px below the 28 px high field.
    m_panel->move(card - QPoint(GlobalSearchPanel::kShadowRoom, GlobalSearchPanel::kShadowRoom));
}

void TopSearchBox::hidePanel()
{
    m_panelShown = false;
    if (m_panel)
        m_panel->hide();
}

void TopSearchBox::refreshLibrary()
{
    // A second request during a running refresh is ignored; m_refreshing is reset only in the
    // completion below.
    if (m_refreshing)
        return;
    m_refreshing = true;
    syncPanel();
    QPointer<TopSearchBox> self(this);
    auto boards = [self](std::function<void()> done) {
        self->m_catalogue->getSectors(true, self, [done = std::move(done)](const QList<SectorEntry>&) { done(); });
    };
    refreshLibraryAndBoards(*m_updater, boards, this, [self](bool libraryOk) {
        self->m_refreshing = false;
        // One usable source is enough to hand the text to the type-ahead again without the
        // debounce. syncPanel() then runs in either case, so the panel learns that the refresh has
        // ended.
        if (libraryOk || !self->m_catalogue->sectors().isEmpty())
            self->onTextChanged(true);
        self->syncPanel();
    });
}

void TopSearchBox::onFocusChanged(bool focused)
{
    if (focused) {
        if (!m_stocks.isEmpty() || !m_boards.isEmpty())
            showPanel();
        return;
    }
    QPointer<TopSearchBox> self(this);
    // The panel stays for 200 ms after a blur, so a click that takes the focus away can still land
    // on it. If the focus is back by then, the panel stays.
    QTimer::singleShot(kHideAfterBlurMs, this, [self] {
        if (self && !self->edit()->hasFocus())
            self->hidePanel();
    });
}

bool TopSearchBox::handleFieldKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Down:
        moveHighlight(1);
        return true;
    case Qt::Key_Up:
        moveHighlight(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const QString t = normalizeSearchText(edit()->text());
        // New text is searched without waiting for the debounce and its highlighted hit opened
        // when the results arrive; for text already searched, Enter opens the current highlight.
        if (const std::optional<int> g = m_search->searchNowIfNew(t)) {
            runSearch(t, *g, true);
            return true;
        }
        return activateHighlighted();
    }
    case Qt::Key_Escape:
        // Text and hits are kept, so onFocusChanged() shows the same panel again when the focus
        // returns.
        hidePanel();
        edit()->clearFocus();
        return true;
    default:
        return false;
    }
}

bool TopSearchBox::isTopMost() const
{
    QWidget* own = window();
    if (!own || !own->isVisible())
        return false;
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return false;
    // A dialog over this window (the app's dialogs are their own windows) takes the keys.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == own || !w->isVisible())
            continue;
        // Only dialogs count here: another visible top-level window of a different kind does not
        // stop the shortcuts.
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && !dialog->isHidden())
            return false;
    }
    return true;
}

bool TopSearchBox::handleGlobalKey(QObject* receiver, QKeyEvent* event)
{
    auto* target = qobject_cast<QWidget*>(receiver);
    if (!target || target->window() != window() || !isTopMost())
        return false;
    // Tested before the focus checks below, so the shortcut also works from another text input in
    // this window.
    if (event->key() == Qt::Key_K && (event->modifiers() & Qt::ControlModifier)) {
        edit()->setFocus(Qt::ShortcutFocusReason);
        if (!edit()->text().isEmpty())
            edit()->selectAll();
        return true;
    }
    // A key the edit leaves unhandled can propagate to a parent widget and arrive here; it must
    // not restart the text.
    if (edit()->hasFocus())
        return false;
    if (focusBelongsToTextInput())
        return false;
    const QString text = event->text();
    if (text.isEmpty() || !hasLetterOrDigit(text))
        return false;
    // The focus must come before setText(), because onTextChanged() ignores text set without it.
    // The key press is consumed, so its character is inserted here by hand.
    edit()->setFocus(Qt::OtherFocusReason);
    edit()->setText(text);
    edit()->setCursorPosition(int(text.size()));
    QPointer<TopSearchBox> self(this);
    // Moving the cursor to the end again also drops a selection made meanwhile, so the next
    // character is appended instead of replacing the first.
    QTimer::singleShot(kCursorFixMs, this, [self] {
        if (self)
            self->edit()->setCursorPosition(int(self->edit()->text().size()));
    });
    return true;
}

bool TopSearchBox::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == edit()) {
            if (handleFieldKey(key))
                return true;
            // Leaving the switch here keeps presses sent to the edit itself away from
            // handleGlobalKey().
            break;
        }
        // Keys for the rest of the window pass here first (the application filter).
        if (watched->isWidgetType() && handleGlobalKey(watched, key))
            return true;
        break;
    }
    case QEvent::MouseButtonPress:
        // A press outside the field and its panel takes the focus from the field.
        if (edit()->hasFocus() && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            const bool inField = w == m_field || m_field->isAncestorOf(w);
            const bool inPanel = m_panel && (w == m_panel || m_panel->isAncestorOf(w));
            // Presses in other windows leave the focus alone, and the press is not consumed by
            // this case.
            if (!inField && !inPanel && w->window() == window())
                edit()->clearFocus();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // The field changes size while its width animates and moves with the bar's layout; the
        // panel follows its left edge.
        if (watched == m_field && isPanelShown())
            placePanel();
        break;
    default:
        break;
    }
    return TopBar::eventFilter(watched, event);
}

void TopSearchBox::refresh()
{
    TopBar::refresh();
    if (m_panel)
        m_panel->update();
}

} // namespace tavo

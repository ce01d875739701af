/*
 * Shows a stock's K-line chart under a query bar, with a hit list that floats over the view. Typed
 * text passes through onQueryChanged to the type-ahead search, and its numbered runs come back
 * through apply to fill the list. Choosing a stock, the query button and the host's showStock all
 * end in loadCode, which starts the loader and redraws chart, notice and header from its state.
 * m_applying marks field changes made by the code itself, so that they start no search. Arrow keys
 * move in the list while it is open with entries; otherwise they go to the host, unless the field
 * has the focus.
 */
#include "stocks/ui/stock_lookup_dialog.h"

#include "base/stock_code_helpers.h"
#include "base/toast.h"
#include "charts/ui/chart_export.h"
#include "charts/ui/kline_chart_panel.h"
#include "platform/haptics.h"
#include "stocks/search_hits.h"
#include "text/search_text_normalizer.h"
#include "stocks/stock_library_updater.h"
#include "stocks/type_ahead_search.h"
#include "stocks/ui/global_search_panel.h"
#include "stocks/ui/kline_chart_inputs.h"
#include "stocks/ui/kline_chart_notice.h"
#include "stocks/ui/kline_loading_placeholder.h"
#include "store/user_data.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "watchlist/favorites_service.h"
#include "widgets/ui/compact_date_field.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/text_input_focus_node.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace tavo {

namespace {


// A compact text button of the query bar with its icon in front.
class BarButton : public QAbstractButton {
public:
    // m_label keeps the text as it was before localization, so refreshText can localize it again
    // later.
    BarButton(MaterialIconName icon, QString text, QWidget* parent) : QAbstractButton(parent), m_icon(icon), m_label(std::move(text))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setText(localizeText(m_label));
        setAttribute(Qt::WA_Hover);
    }
    void refreshText() { setText(localizeText(m_label)); updateGeometry(); }
    QSize sizeHint() const override
    {
        const QFont f = ThemeTokens::current().bodyFont(13, 500);
        // 42 px around the text: paintEvent puts it at 32, after margin, icon and gap, which
        // leaves 10 on the right.
        return QSize(int(QFontMetricsF(f).horizontalAdvance(text())) + 16 + 6 + 20, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool hover = underMouse();
        if (hover || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(t.primary, isDown() ? 0.18 : 0.10));
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        }
        const QColor ink = hover ? t.primary : t.text;
        paintMaterialIcon(p, QRectF(10, (height() - 16) / 2.0, 16, 16), m_icon, ink);
        p.setPen(ink);
        p.setFont(t.bodyFont(13, 500));
        p.drawText(QRectF(10 + 16 + 6, 0, width() - 32, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    MaterialIconName m_icon;
    QString m_label;
};

// Decides whether a key pressed outside the field starts a query. Only ASCII letters and digits
// count, so a space or a punctuation mark does not pull the focus into the field.
bool hasLetterOrDigit(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("[a-zA-Z0-9]"));
    return pattern.match(text).hasMatch();
}

// Return is the main key, Enter the one on the keypad.
bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// A null updater means the shared instance. The widgets are built first, then connected, then
// styled by refresh(), and only then does the first load start, since its redraw touches nearly
// all of them.
StockLookupDialog::StockLookupDialog(StockLookupParams params, QWidget* parent, StockLibraryUpdater* updater)
    : QWidget(parent), m_params(std::move(params)),
      m_updater(updater ? updater : &StockLibraryUpdater::instance()),
      m_loader(this, KlineLoaderOptions{KlineLoaderOptions::Reload::Latest, true}, this)
{
    setObjectName(QStringLiteral("StockLookupDialog"));
    setAccessibleName(QStringLiteral("PageFocusNode"));
    setFocusPolicy(Qt::StrongFocus);
    m_baseDate = m_params.baseDate.value_or(QDate::currentDate());

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);

    // The query bar.
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("stockLookupQueryBar"));
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(6);
    auto* back = new IconButton("arrow_back", 30, 18, m_bar);
    back->setFocusPolicy(Qt::NoFocus);
    m_back = back;
    row->addWidget(back);
    m_codeLabel = new QLabel(m_bar);
    row->addWidget(m_codeLabel);
    m_field = new QLineEdit(m_bar);
    m_field->setObjectName(QStringLiteral("stockLookupQueryField"));
    m_field->setFixedWidth(kFieldWidth);
    m_field->setAlignment(Qt::AlignCenter);
    // Set before textChanged is connected, so the opening code does not start a search.
    m_field->setText(m_params.code);
    m_fieldNode = new TextInputFocusNode(QStringLiteral("SearchFocusNode"), this);
    m_fieldNode->attach(m_field);
    row->addWidget(m_field);
    CompactDateField::Options dateOptions;
    dateOptions.date = m_baseDate;
    dateOptions.height = 30;
    dateOptions.bordered = true;
    QPointer<StockLookupDialog> guard(this);
    // Only stores the date and updates the field and header. The chart keeps its bars until the
    // next loadCode, for example from the query button, passes the date to the loader; export and
    // watchlist use the new date at once.
    dateOptions.onChanged = [guard](const QDateTime& midnight) {
        if (!guard)
            return;
        guard->m_baseDate = midnight.date();
        guard->m_dateField->setDate(guard->m_baseDate);
        guard->updateHeader();
    };
    m_dateField = new CompactDateField(dateOptions, m_bar);
    m_dateField->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_dateField);
    m_queryButton = new BarButton("search", QStringLiteral("查询"), m_bar);
    m_queryButton->setObjectName(QStringLiteral("stockLookupQueryButton"));
    m_favoriteButton = new BarButton("favorite_border", QStringLiteral("自选"), m_bar);
    m_favoriteButton->setObjectName(QStringLiteral("stockLookupFavoriteButton"));
    m_exportButton = new BarButton("save", QStringLiteral("导出"), m_bar);
    m_exportButton->setObjectName(QStringLiteral("stockLookupExportButton"));
    row->addWidget(m_queryButton);
    row->addWidget(m_favoriteButton);
    row->addWidget(m_exportButton);
    row->addStretch(1);
    if (m_params.trailing) {
        // The new parent owns the strip from here on and deletes it with the bar.
        m_params.trailing->setParent(m_bar);
        row->addWidget(m_params.trailing);
        // The row's own spacing of 6 already counts towards the 12 px gap before the close button,
        // so 6 more are added.
        row->addSpacing(12 - row->spacing());
    }
    auto* close = new IconButton("close", 30, 18, m_bar);
    close->setFocusPolicy(Qt::NoFocus);
    close->setObjectName(QStringLiteral("stockLookupCloseButton"));
    m_close = close;
    row->addWidget(close);
    col->addWidget(m_bar);

    // The chart in its own layer, which the export renders.
    m_boundary = new QWidget(this);
    m_boundary->setObjectName(QStringLiteral("stockLookupChartBoundary"));
    auto* chartCol = new QVBoxLayout(m_boundary);
    chartCol->setContentsMargins(0, 0, 0, 0);
    m_header = new QLabel;
    m_header->setTextFormat(Qt::PlainText);
    m_header->setObjectName(QStringLiteral("stockLookupChartHeader"));
    // Mouse events pass through the label to whatever lies beneath it.
    m_header->setAttribute(Qt::WA_TransparentForMouseEvents);
    KlineChartExtras extras;
    extras.markedDates = {m_baseDate.toString(QStringLiteral("yyyy-MM-dd"))};
    m_chart = new KlineChartPanel(klineChartInputs(m_loader, extras), m_header, m_boundary);
    m_chart->setFocusPolicy(Qt::NoFocus);
    chartCol->addWidget(m_chart);
    col->addWidget(m_boundary, 1);
    m_placeholder = new KlineLoadingPlaceholder(m_boundary);
    m_placeholder->hide();
    // A child of the view, not of the boundary: the export shows the chart, not the notice.
    m_notice = new KlineChartNotice(this);

    // The hit list floats over the view.
    m_list = new GlobalSearchPanel(this, GlobalSearchPanel::lookupLook());
    m_list->setObjectName(QStringLiteral("stockLookupHitList"));
    m_list->hide();
    connect(m_list, &GlobalSearchPanel::entryClicked, this, [this](int index) { activateEntry(index); });
    connect(m_list, &GlobalSearchPanel::refreshRequested, this, &StockLookupDialog::refreshLibrary);

    // A search started by typing only fills the list; the Enter key in handleKey is what asks for
    // the best hit to be opened.
    m_search = new TypeAheadSearch([this](const QString& query, int generation) { runSearch(query, generation, false); }, this);

    connect(back, &QAbstractButton::clicked, this, [this] {
        if (m_params.onClose)
            m_params.onClose();
    });
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (m_params.onClose)
            m_params.onClose();
    });
    connect(m_queryButton, &QAbstractButton::clicked, this, &StockLookupDialog::query);
    connect(m_favoriteButton, &QAbstractButton::clicked, this, &StockLookupDialog::addToWatchlist);
    connect(m_exportButton, &QAbstractButton::clicked, this, &StockLookupDialog::exportChart);
    connect(m_field, &QLineEdit::textChanged, this, [this] { onQueryChanged(); });
    connect(m_fieldNode, &TextInputFocusNode::focusChanged, this, &StockLookupDialog::onFieldFocus);
    m_field->installEventFilter(this);
    m_bar->installEventFilter(this);
    unfocusOnTapOutside(m_field);
    // Another selected bar changes the header alone; the chart's inputs are not rebuilt for it.
    connect(&m_loader.selectedBar(), &ChangeNotifier::changed, this, [this] { updateHeader(); });
    m_loader.listenToDisplaySettings();

    RefreshHub::instance().add(this, this);
    // Gives the bar its height, fonts, colours and localized texts, which the code above leaves
    // unset. It touches the bar, its buttons, the header and the notice, so all of them must exist
    // by now.
    refresh();

    // Opening: the stock's K-lines, the library and the board catalogue, then the page takes the
    // focus once it is shown, so the arrow keys reach the view.
    loadCode(m_params.code, m_params.name);
    m_updater->ensureUpToDate(this, [](const DbStatus&) {});
    // There may be no board source at all, so each use of boardSource() tests it first.
    if (BoardSource* boards = boardSource())
        boards->fetch(false, this, {});
    QTimer::singleShot(0, this, [this] {
        // If the field already has the focus, it keeps it.
        if (!m_field->hasFocus())
            setFocus(Qt::OtherFocusReason);
    });
}

StockLookupDialog::~StockLookupDialog()
{
    // The field goes after this part of the dialog and, deleted with the focus, still reports its
    // focus-out: it must not reach the half-destroyed dialog.
    m_fieldNode->disconnect(this);
    m_field->disconnect(this);
    m_search->cancel();
    m_loader.dispose();
}

// Entries are numbered with the boards first and the stocks after them. Only kMaxStocks stocks
// count, though m_stocks may hold more, so this sum is the limit for clicks and keys.
int StockLookupDialog::entryCount() const
{
    return int(m_boards.size() + std::min<qsizetype>(m_stocks.size(), kMaxStocks));
}

void StockLookupDialog::loadCode(const QString& code, const QString& name)
{
    // The date goes in first, so that loadAroundDate works with the one now in the bar.
    m_loader.setBaseDate(m_baseDate);
    m_loader.loadAroundDate(code, name);
    // Redraws at once from the state the loader is now in, so the view reacts before any bars
    // arrive.
    klineStateChanged();
}

// The host's way to change the stock. setText emits textChanged before it returns, so the flag has
// to stand only around that call.
void StockLookupDialog::showStock(const QString& code, const QString& name)
{
    m_search->restart(code);
    m_applying = true; // the field's change is not a search
    m_field->setText(code);
    m_applying = false;
    clearHits();
    loadCode(code, name);
}

void StockLookupDialog::cancelSearch()
{
    m_search->cancel();
}

// Emptying the lists matters as much as hiding them: onFieldFocus shows the list again whenever
// hits are left. A highlight of -1 means none.
void StockLookupDialog::clearHits()
{
    m_stocks.clear();
    m_boards.clear();
    m_highlight = -1;
    setListVisible(false);
}

// Text set while m_applying is on, or while the field lacks the focus, starts no search.
// refreshLibrary passes immediate to repeat the query after an update.
void StockLookupDialog::onQueryChanged(bool immediate)
{
    if (m_applying || !m_field->hasFocus())
        return;
    if (m_search->onText(normalizeSearchText(m_field->text()), immediate) == TypeAheadSearch::Change::Cleared)
        clearHits();
}

// Searches stocks and boards for one query. The generation number identifies the run, so an answer
// that a newer query has overtaken is dropped. With enterAfter the first stock is opened, else the
// first board, else the typed text is loaded as a code.
void StockLookupDialog::runSearch(const QString& query, int generation, bool enterAfter)
{
    QPointer<StockLookupDialog> self(this);
    // Continues straight away when the catalogue is filled or there is no source; an empty
    // catalogue is fetched first and the search goes on after that.
    const auto boardsReady = [](QObject* context, std::function<void()> then) {
        BoardSource* source = boardSource();
        if (source && source->isEmpty())
            source->fetch(false, context, std::move(then));
        else
            then();
    };
    searchStocksAndBoards(
        *m_updater, query, this, [self, generation] { return self && self->m_search->isCurrent(generation); }, boardsReady,
        [self, query, generation, enterAfter](const QList<StockCode>& stocks) {
            // The boards are searched only now, because boardsReady may just have filled the
            // catalogue.
            BoardSource* source = boardSource();
            const QList<BoardHit> boards = source ? source->search(query, kMaxBoards) : QList<BoardHit>{};
            if (!self->m_search->isCurrent(generation))
                return;
            // A user who has left the field gets no list opened by a late answer. The Enter part
            // below does not depend on the focus.
            if (self->m_field->hasFocus() && !self->m_applying)
                self->apply(stocks, boards);
            if (!enterAfter)
                return;
            if (!stocks.isEmpty()) {
                self->chooseStock(stocks.first());
            } else if (!boards.isEmpty()) {
                self->openSector(boards.first());
            } else {
                // Nothing found: the typed text itself may be a code the library does not know yet.
                self->setFocus(Qt::OtherFocusReason);
                // apply may just have opened the list without entries, because it shows it for any
                // query that is not empty.
                self->clearHits();
                self->loadCode(query, {});
            }
        });
}

// Takes over the hits of a finished search. The list opens even without hits as long as there is a
// query, and the signal comes last, when hits, highlight and visibility agree.
void StockLookupDialog::apply(const QList<StockCode>& stocks, const QList<BoardHit>& boards)
{
    m_stocks = stocks;
    m_boards = boards;
    m_highlight = initialHitHighlight(stocks.size(), boards.size());
    setListVisible(!m_search->lastQuery().isEmpty());
    Q_EMIT resultsApplied();
}

// The other methods test m_listVisible rather than the widget. The content is set before show(),
// so the hits of the last query do not flash up, and raise() puts the list above the chart and the
// notice.
void StockLookupDialog::setListVisible(bool visible)
{
    m_listVisible = visible;
    if (visible) {
        syncList();
        m_list->show();
        m_list->raise();
    } else {
        m_list->hide();
    }
}

void StockLookupDialog::syncList()
{
    m_list->setContent(m_boards, m_stocks, m_highlight, m_refreshing);
    placeList();
}

// The list is a child of the view, not of the bar, so the field's corner is mapped into the view
// first. The panel's own shadow margin is then taken off, which puts its visible edge, not its
// shadow, in line with the left edge of the field.
void StockLookupDialog::placeList()
{
    const QPoint fieldTopLeft = m_field->mapTo(this, QPoint(0, 0));
    m_list->move(fieldTopLeft + QPoint(0, kHitListDy) - QPoint(GlobalSearchPanel::kShadowRoom, GlobalSearchPanel::kShadowRoom));
}

// With 2 boards, index 1 opens the second board and index 3 the second stock, m_stocks[1]. The
// range test uses entryCount(), so a stock beyond the cap cannot be reached.
void StockLookupDialog::activateEntry(int index)
{
    const int b = int(m_boards.size());
    if (index < 0 || index >= entryCount())
        return;
    if (index < b)
        openSector(m_boards[index]);
    else
        chooseStock(m_stocks[index - b]);
}

// Puts a hit into the field and loads it. The focus goes back to the view, so the arrow keys walk
// the host's list again.
void StockLookupDialog::chooseStock(const StockCode& record)
{
    if (m_applying)
        return;
    m_search->restart(record.code);
    m_applying = true;
    clearHits();
    m_field->setText(record.code);
    setFocus(Qt::OtherFocusReason);
    loadCode(record.code, record.name);
    QPointer<StockLookupDialog> self(this);
    // Unlike in showStock, the flag outlives the setText call: until the timer fires, a second
    // choice is ignored and changes of the field start no search.
    QTimer::singleShot(kApplyingMs, this, [self] {
        if (self)
            self->m_applying = false;
    });
}

// Hands the board to its source to open; this view keeps its own stock and chart. The pending
// search is cancelled first, so its hits cannot bring the list back.
void StockLookupDialog::openSector(const BoardHit& board)
{
    hapticLightImpact();
    cancelSearch();
    setFocus(Qt::OtherFocusReason);
    clearHits();
    if (BoardSource* source = boardSource())
        source->open(window(), board);
}

// Loads the typed text as a code without looking it up in the library, hence the empty name. Blank
// text closes the list and leaves the chart as it is.
void StockLookupDialog::query()
{
    cancelSearch();
    setFocus(Qt::OtherFocusReason);
    clearHits();
    const QString code = normalizeSearchText(m_field->text());
    if (!code.isEmpty())
        loadCode(code, {});
}

void StockLookupDialog::addToWatchlist()
{
    const QString code = m_field->text().trimmed();
    if (code.isEmpty()) {
        showInfoToast(localizeText(QStringLiteral("请输入股票代码")));
        return;
    }
    FavoritesService::AddOptions options;
    options.date = m_baseDate;
    options.showLoading = false;
    FavoritesService::instance().addFavorite(code, QString(), m_loader.name().value_or(QString()), QStringLiteral("yd"),
                                             std::move(options));
}

void StockLookupDialog::exportChart()
{
    if (!m_loader.hasCandles()) {
        showInfoToast(localizeText(QStringLiteral("没有可导出的数据")));
        return;
    }
    // Code and name are those the loader holds for the chart, not the text in the field, which may
    // have been edited since.
    exportChartPng(m_boundary, m_baseDate, m_loader.shownCode().value_or(QString()), m_loader.name().value_or(QString()));
}

// Updates the library and the board catalogue from the list's refresh button. m_refreshing turns
// away further presses while one update runs, and syncList passes it on to the list.
void StockLookupDialog::refreshLibrary()
{
    if (m_refreshing)
        return;
    hapticLightImpact();
    m_refreshing = true;
    syncList();
    QPointer<StockLookupDialog> self(this);
    std::function<void(std::function<void()>)> boards;
    // Without a board source the function stays empty, and only the library is refreshed.
    if (boardSource())
        boards = [self](std::function<void()> done) { boardSource()->fetch(true, self, std::move(done)); };
    refreshLibraryAndBoards(*m_updater, boards, this, [self](bool libraryOk) {
        // Reset before the query is repeated, so the list is not filled again in its refreshing
        // state.
        self->m_refreshing = false;
        BoardSource* source = boardSource();
        // One usable part is enough to repeat the query: a failed library update still searches if
        // the catalogue holds boards.
        if (libraryOk || (source && !source->isEmpty()))
            self->onQueryChanged(true);
        // Needed even when the query was not repeated, or an open list would go on showing the
        // refresh as running.
        if (self->m_listVisible)
            self->syncList();
    });
}

// On focus, prepares the text for typing and reopens hits that are still held. On blur, hides the
// list and gives the keys back to the view, both after a delay and only if the field has not
// regained the focus.
void StockLookupDialog::onFieldFocus(bool focused)
{
    QPointer<StockLookupDialog> self(this);
    if (focused) {
        // Waits one turn of the event loop, because the mouse press that gave the focus sets the
        // cursor afterwards and would undo the selection.
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            // Six characters count as a full code and are selected, so the next key replaces them;
            // with a shorter text such as "6000" the cursor goes to the end, to type on.
            if (self->m_field->text().size() == 6)
                self->m_field->selectAll();
            else
                self->m_field->setCursorPosition(int(self->m_field->text().size()));
        });
        if (!m_stocks.isEmpty() || !m_boards.isEmpty())
            setListVisible(true);
        return;
    }
    // Hiding at once would pull the list from under a click that has just taken the focus from the
    // field.
    QTimer::singleShot(kHideAfterBlurMs, this, [self] {
        if (self && !self->m_field->hasFocus())
            self->setListVisible(false);
    });
    QTimer::singleShot(kPageFocusAfterBlurMs, this, [self] {
        if (self && !self->m_field->hasFocus() && self->isCurrentRoute() && !self->hasFocus())
            self->setFocus(Qt::OtherFocusReason);
    });
}

// True when the view's window is visible and no other modal window is active. The window may be
// the modal one itself, as in the stock K-line dialog. It keeps the delayed focus change from
// acting behind another dialog.
bool StockLookupDialog::isCurrentRoute() const
{
    QWidget* own = window();
    if (!own || !own->isVisible())
        return false;
    QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == own;
}

// Returns true when the key was used. It serves both the view and, through eventFilter, the field,
// so the focus tests below tell the two apart.
bool StockLookupDialog::handleKey(QKeyEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = event->key();
    const int n = entryCount();
    if (isEnter(key)) {
        const QString t = normalizeSearchText(m_field->text());
        if (m_field->hasFocus()) {
            // Text not yet searched is searched now and its best hit opened, so a quick Enter does
            // not act on the hits of an older query. For text already searched, Enter falls
            // through to the highlighted entry.
            if (const std::optional<int> g = m_search->searchNowIfNew(t)) {
                runSearch(t, *g, true);
                return true;
            }
        }
        if (m_listVisible && n > 0) {
            // n minus the boards is the number of stocks listed, after the cap.
            activateEntry(hitToActivate(m_highlight, m_boards.size(), n - m_boards.size()));
            return true;
        }
        return false;
    }
    const bool down = key == Qt::Key_Down || key == Qt::Key_PageDown;
    const bool up = key == Qt::Key_Up || key == Qt::Key_PageUp;
    if (down || up) {
        const bool listWithEntries = m_listVisible && n > 0;
        // The host walks its list only when no hits are open and nobody is typing.
        if (!listWithEntries && !m_field->hasFocus() && m_params.onNavigate) {
            m_params.onNavigate(down);
            return true;
        }
        // Page keys do not move in the list; they are returned as unused.
        if (listWithEntries && (key == Qt::Key_Down || key == Qt::Key_Up)) {
            // Going up is written as n - 1 steps down, so both directions wrap. With 5 entries, Up
            // from 0 gives 4, Down from 4 gives 0, and Down from no highlight (-1) gives 0.
            const int step = key == Qt::Key_Down ? 1 : n - 1;
            m_highlight = ((m_highlight + step) % n + n) % n;
            m_list->setHighlight(m_highlight);
            return true;
        }
        return false;
    }
    const QString text = event->text();
    // A letter or digit pressed while the view has the focus goes into the field. Ctrl, Alt and
    // Meta combinations are left alone, so shortcuts keep working.
    if (!m_field->hasFocus() && !text.isEmpty() && hasLetterOrDigit(text)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const QString current = m_field->text();
        // The focus must come before the text: onQueryChanged ignores a field without it, and no
        // search would start.
        m_field->setFocus(Qt::OtherFocusReason);
        // A complete code is replaced and anything shorter is continued: "600000" and the key 3
        // give "3", while "60" and the key 0 give "600".
        if (current.size() == 6 || isIndexCode(current))
            m_field->setText(text);
        else
            m_field->setText(current + text);
        m_field->setCursorPosition(int(m_field->text().size()));
        return true;
    }
    return false;
}

// Sees the field's keys before the line edit does, so Enter and the arrows can serve the hit list.
// Keys not used here, such as Escape, go on to the field.
bool StockLookupDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (handleKey(key))
            return true;
        // The field keeps its vertical keys: they never walk the host's list while it is typed in.
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            break;
        }
    } else if (watched == m_bar && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && m_listVisible) {
        // A change of the bar can shift the field, and the open list has to follow it.
        placeList();
    }
    return QWidget::eventFilter(watched, event);
}

void StockLookupDialog::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(event)) {
        event->accept();
        return;
    }
    // Left to the host (the stock K-line dialog walks and closes with the keys the view leaves).
    event->ignore();
}

void StockLookupDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
    if (m_listVisible)
        placeList();
}

// Fits the overlays to the chart and restores the stacking. The placeholder lies inside the
// boundary and takes its local rect; the notice is the boundary's sibling and takes its geometry
// in the view. The list is raised last, so it stays on top of both.
void StockLookupDialog::placeOverlays()
{
    m_placeholder->setGeometry(m_boundary->rect());
    m_placeholder->raise();
    m_notice->setGeometry(m_boundary->geometry());
    if (m_notice->isVisible())
        m_notice->raise();
    if (m_listVisible)
        m_list->raise();
}

// Rebuilds all that depends on the loader: the chart's inputs with the base date marked, the
// placeholder, the notice and the header. A change to the loader that skips this call leaves the
// old picture standing.
void StockLookupDialog::klineStateChanged()
{
    KlineChartExtras extras;
    extras.markedDates = {m_baseDate.toString(QStringLiteral("yyyy-MM-dd"))};
    m_chart->setInputs(klineChartInputs(m_loader, extras));
    m_placeholder->setVisible(m_loader.slowLoading());
    updateNotice();
    updateHeader();
}

// A message lies over the chart when there are candles, for instance after a failed reload, and
// takes the chart's place when there are none.
void StockLookupDialog::updateNotice()
{
    // The spinner's own words cover a first load; the notice speaks for the rest.
    m_notice->setNotice(m_loader.slowLoading() ? QString() : m_loader.noticeText(),
                        m_loader.hasCandles() ? KlineChartNotice::Placement::OverChart
                                              : KlineChartNotice::Placement::InPlaceOfChart,
                        m_loader.notice().kind == KlineLoadNotice::Kind::Failed);
    // Comes after setNotice, because the notice is raised only if it is visible.
    placeOverlays();
}

void StockLookupDialog::updateHeader()
{
    const ThemeTokens& t = ThemeTokens::current();
    const std::optional<KlineBar>& bar = m_loader.selectedBar().value();
    // An emptied chart (an answer without bars) names no stock: the notice says which one it was.
    const bool shows = bar || m_loader.hasCandles();
    QString code = bar ? bar->code : (shows ? m_loader.shownCode().value_or(QString()) : QString());
    // A selected bar without a name falls back to the loader's name, so the header does not shrink
    // to the bare code.
    QString name = bar && !bar->name.isEmpty() ? bar->name : (shows ? m_loader.name().value_or(QString()) : QString());
    QString text = code;
    if (!name.isEmpty())
        text += QStringLiteral(" ") + name;
    // The market value belongs to the selected bar; without one, or with a value of 0 or less, the
    // part is left out.
    if (bar && bar->marketCap > 0)
        text += QStringLiteral("   ") + localizeText(QStringLiteral("市值 ")) + formatAmount(bar->marketCap, false);
    m_header->setFont(t.bodyFont(14, 600));
    // Clear of the main pane's settings chip at its top-left corner.
    m_header->setStyleSheet(QStringLiteral("color: %1; background: transparent; padding: 4px 0 0 16px;").arg(t.text.name()));
    m_header->setText(text);
    // Comes last, because the size depends on the font, the padding and the text set above.
    m_header->adjustSize();
}

// Sets again whatever depends on theme, language or text scale. It may run any number of times: it
// changes properties of existing widgets and creates none.
void StockLookupDialog::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    const int barHeight = UserData::textScaleFactor > 1.0 ? 48 : 40;
    m_bar->setFixedHeight(barHeight);
    m_bar->setAutoFillBackground(false);
    // The id selector keeps the border on the bar itself; a bare rule would also reach its
    // children. HexArgb keeps the colour's alpha, which a plain name() drops.
    m_bar->setStyleSheet(QStringLiteral("#stockLookupQueryBar { border-bottom: 1px solid %1; }").arg(borderColor(t.dark).name(QColor::HexArgb)));
    m_codeLabel->setFont(t.bodyFont(13, 600));
    m_codeLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_codeLabel->setText(localizeText(QStringLiteral("代码")));
    m_field->setPlaceholderText(localizeText(QStringLiteral("代码/名称/拼音")));
    m_field->setFont(t.numberFont(13.5, 600));
    m_field->setFixedHeight(30);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 8px; padding: 0 6px;"
                                          " background: %2; color: %3; selection-background-color: %4; }"
                                          " QLineEdit:focus { border-color: %5; }")
                               .arg(borderColor(t.dark).name(QColor::HexArgb), withOpacity(t.text, 0.04).name(QColor::HexArgb),
                                    t.text.name(), withOpacity(t.primary, 0.35).name(QColor::HexArgb), t.primary.name()));
    m_close->setToolTip(localizeText(QStringLiteral("关闭 (ESC)")));
    // The cast holds because the constructor puts only BarButtons into these three fields.
    for (QAbstractButton* b : {m_queryButton, m_favoriteButton, m_exportButton})
        static_cast<BarButton*>(b)->refreshText();
    // Header and notice are rebuilt as well, since the header's font, colour and market value
    // label come from the theme and the language.
    updateHeader();
    updateNotice();
    update();
}

} // namespace tavo

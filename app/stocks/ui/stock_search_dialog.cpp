/*
 * Runs a modal picker that turns typed text into one chosen stock. Text from the field goes
 * through onQueryChanged into the type-ahead helper, which calls runSearch; the asynchronous
 * answer fills m_results, and the list and its highlight are set from it. showBody derives the
 * visible page from m_loading, m_results, the field text and the debounce state, so it has to run
 * after those change. A row click, or Enter by way of handleKey, ends in choose, which stores the
 * record and closes. showStockSearchDialog then passes that record to its caller.
 */
#include "stocks/ui/stock_search_dialog.h"

#include "base/toast.h"
#include "text/search_text_normalizer.h"
#include "stocks/search_hits.h"
#include "stocks/stock_library_updater.h"
#include "stocks/type_ahead_search.h"
#include "stocks/ui/stock_search_result_list.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/dialog_close_button.h"
#include "widgets/ui/line_edit_style.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/surface_card.h"
#include "widgets/ui/text_input_focus_node.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tavo {

namespace {

// Space on each side of the card for its shadow. Window size and content margins both add it, so
// the card itself keeps kWidth by kHeight.
constexpr int kShadowRoom = 24;

// Paints the rounded background and the magnifier behind the borderless line edit. The icon covers
// x 11 to 27, and the row's left margin of 34 keeps the text 7 pixels clear of it.
class FieldBox : public QWidget {
public:
    explicit FieldBox(QWidget* parent) : QWidget(parent) { setFixedHeight(35); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(t.fieldFill);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        paintMaterialIcon(p, QRectF(11, (height() - 16) / 2.0, 16, 16), "search", t.textMuted);
    }
};

class TitleIcon : public QWidget {
public:
    explicit TitleIcon(QWidget* parent) : QWidget(parent) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintMaterialIcon(p, QRectF(rect()).adjusted(1, 1, -1, -1), "search", ThemeTokens::current().primary);
    }
};

} // namespace

// The backdrop is black at alpha 138 of 255, about 54 percent. Without an updater argument the
// shared instance is used.
StockSearchDialog::StockSearchDialog(QWidget* context, StockLibraryUpdater* updater)
    : BarrierDialog(context, BarrierOptions{QColor(0, 0, 0, 138), QStringLiteral("StockSearchDialog"), 150, true, std::nullopt}),
      m_updater(updater ? updater : &StockLibraryUpdater::instance())
{
    setObjectName(QStringLiteral("StockSearchDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SurfaceCard(12, kShadowRoom, this);
    m_card = card;
    outer->addWidget(card);
    setAnimatedWidget(card);
    // 400 + 2 * 24 = 448 wide and 500 + 2 * 24 = 548 high.
    setFixedSize(kWidth + 2 * kShadowRoom, kHeight + 2 * kShadowRoom);

    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(kShadowRoom + 16, kShadowRoom + 14, kShadowRoom + 16, kShadowRoom + 12);
    col->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new TitleIcon(card));
    m_title = new QLabel(card);
    header->addWidget(m_title, 1);
    m_close = new DialogCloseButton(card);
    m_close->setObjectName(QStringLiteral("stockSearchClose"));
    header->addWidget(m_close);
    col->addLayout(header);
    // m_close is held as a plain QWidget pointer, so it needs the cast to reach the clicked
    // signal.
    connect(static_cast<QAbstractButton*>(m_close), &QAbstractButton::clicked, this, [this] { dismiss(); });

    m_fieldBox = new FieldBox(card);
    auto* fieldRow = new QHBoxLayout(m_fieldBox);
    fieldRow->setContentsMargins(34, 0, 10, 0);
    m_field = new QLineEdit(m_fieldBox);
    m_field->setObjectName(QStringLiteral("stockSearchField"));
    fieldRow->addWidget(m_field);
    col->addWidget(m_fieldBox);
    m_node = new TextInputFocusNode(QStringLiteral("StockSearchDialogFocus"), this);
    m_node->attach(m_field);
    // The filter sees key presses before the line edit does, which lets the arrows, Enter and
    // Escape drive the dialog while the focus stays in the field.
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) { onQueryChanged(text); });

    // Pages are addressed by number in showBody, so the order of the addWidget calls below must
    // stay 0 to 3.
    m_body = new QStackedWidget(card);
    // 0: the spinner while a search runs.
    auto* loading = new QWidget(m_body);
    auto* loadingCol = new QVBoxLayout(loading);
    m_spinner = new ProgressSpinner(26, loading);
    loadingCol->addStretch(1);
    loadingCol->addWidget(m_spinner, 0, Qt::AlignHCenter);
    // The stretches of 1 above and 2 below put the spinner at a third of the free height.
    loadingCol->addStretch(2);
    m_body->addWidget(loading);
    // 1: the result list.
    m_scroll = new QScrollArea(m_body);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent because setWidget hands it to the scroll area, which then owns it.
    auto* listHolder = new QWidget;
    listHolder->setAutoFillBackground(false);
    auto* listCol = new QVBoxLayout(listHolder);
    listCol->setContentsMargins(0, 0, 0, 0);
    m_list = new StockSearchResultList(listHolder);
    listCol->addWidget(m_list);
    // Takes up the spare height, so a short list stays at the top.
    listCol->addStretch(1);
    m_scroll->setWidget(listHolder);
    listHolder->setAutoFillBackground(false); // setWidget turns it on
    m_body->addWidget(m_scroll);
    connect(m_list, &StockSearchResultList::rowClicked, this, [this](int row) {
        if (row >= 0 && row < m_results.size())
            choose(m_results[row]);
    });
    // 2: nothing found, with the library refresh.
    m_empty = new QWidget(m_body);
    auto* emptyCol = new QVBoxLayout(m_empty);
    emptyCol->setSpacing(10);
    emptyCol->addStretch(1);
    m_noMatch = new QLabel(m_empty);
    m_noMatch->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(m_noMatch);
    m_link = new QLabel(m_empty);
    m_link->setObjectName(QStringLiteral("stockSearchRefreshLink"));
    m_link->setAlignment(Qt::AlignCenter);
    m_link->setCursor(Qt::PointingHandCursor);
    m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Set after the interaction flags, because setTextInteractionFlags changes the focus policy
    // itself. With TabFocus the link can be reached by keyboard, while a click on it does not take
    // the focus from the field.
    m_link->setFocusPolicy(Qt::TabFocus);
    connect(m_link, &QLabel::linkActivated, this, [this] { refreshLibrary(); });
    emptyCol->addWidget(m_link);
    m_syncing = new QWidget(m_empty);
    auto* syncRow = new QHBoxLayout(m_syncing);
    syncRow->setContentsMargins(0, 0, 0, 0);
    syncRow->setSpacing(8);
    syncRow->addStretch(1);
    syncRow->addWidget(new ProgressSpinner(14, m_syncing));
    m_syncingText = new QLabel(m_syncing);
    syncRow->addWidget(m_syncingText);
    syncRow->addStretch(1);
    emptyCol->addWidget(m_syncing);
    emptyCol->addStretch(2);
    m_body->addWidget(m_empty);
    // 3: nothing typed yet.
    m_body->addWidget(new QWidget(m_body));
    col->addWidget(m_body, 1);

    // Searches started by typing pass false for chooseAfter: they show their hits but do not pick
    // one.
    m_search = new TypeAheadSearch([this](const QString& query, int generation) { runSearch(query, generation, false); }, this);

    // An answer can still arrive after the close; m_open = false makes the callbacks of runSearch
    // and refreshLibrary drop it. The connection is kept so that the destructor can cut it.
    m_closedHandler = connect(this, &BarrierDialog::closed, this, [this] {
        m_open = false;
        m_search->cancel();
    });

    // From here on refresh may be called, and it touches the labels, the field and the card, so
    // they all have to exist by now. showBody likewise needs m_search.
    RefreshHub::instance().add(this, this);
    refresh();
    showBody();
    m_updater->ensureUpToDate(this, [](const DbStatus&) {});
    m_field->setFocus(Qt::OtherFocusReason);
}

StockSearchDialog::~StockSearchDialog()
{
    // The base still reports the close from its destructor and the children still lose the
    // focus when they go: none of it may reach this half-destroyed dialog.
    disconnect(m_closedHandler);
    // Child widgets are deleted by the QWidget base destructor, after the members of this class
    // are gone, so a late signal would reach a handler that works on destroyed lists.
    m_field->removeEventFilter(this);
    m_field->disconnect(this);
    m_list->disconnect(this);
    m_link->disconnect(this);
    m_close->disconnect(this);
}

bool StockSearchDialog::isNoMatchShown() const
{
    return m_body->currentWidget() == m_empty;
}

// Only a cleared query resets the state here. For any other change the current page stays up until
// runSearch switches to the spinner, so the body does not flicker while the user types.
void StockSearchDialog::onQueryChanged(const QString& text, bool immediate)
{
    if (m_search->onText(normalizeSearchText(text), immediate) == TypeAheadSearch::Change::Cleared) {
        m_results.clear();
        m_loading = false;
        m_highlight = -1;
        m_list->setResults({});
        showBody();
    }
}

// Starts one library search. With chooseAfter set, as Enter does, the answer also picks a row and
// closes the dialog.
void StockSearchDialog::runSearch(const QString& query, int generation, bool chooseAfter)
{
    ++m_searches;
    m_loading = true;
    showBody();
    QPointer<StockSearchDialog> self(this);
    m_updater->searchStocks(query, this, [self, generation, chooseAfter](const DbResult<QList<StockCode>>& r) {
        // Drops the answer when the dialog is destroyed, closed or has moved on to a newer
        // generation. m_loading is left alone in that case, because it then belongs to the newer
        // search or was reset by a clear.
        if (!self || !self->m_open || !self->m_search->isCurrent(generation))
            return;
        self->m_loading = false;
        if (!r.ok()) {
            // The search layer leaves database failures to its caller: say so, and never leave
            // the spinner up.
            reportStockSearchFailure(r.error());
            self->m_results.clear();
            self->m_highlight = -1;
            self->m_list->setResults({});
            self->showBody();
            Q_EMIT self->resultsApplied();
            return;
        }
        self->m_results = r.value();
        // A single hit is highlighted at once; with several, or none, nothing is. setResults
        // resets the highlight of the list, so setHighlight has to follow it.
        self->m_highlight = self->m_results.size() == 1 ? 0 : -1;
        self->m_list->setResults(self->m_results);
        self->m_list->setHighlight(self->m_highlight);
        self->showBody();
        self->m_scroll->verticalScrollBar()->setValue(0);
        Q_EMIT self->resultsApplied();
        if (chooseAfter && !self->m_results.isEmpty()) {
            // Without a highlight the first row is taken: max(-1, 0) = 0.
            const int row = std::max(self->m_highlight, 0);
            self->choose(self->m_results[row]);
        }
    });
}

// The tests run in order of priority: a running search hides older results, and results hide the
// no-match page. While the debounce of a first query runs, the blank page 3 shows, so "no match"
// is not claimed before a search was made.
void StockSearchDialog::showBody()
{
    if (m_loading) {
        m_body->setCurrentIndex(0);
        return;
    }
    if (!m_results.isEmpty()) {
        m_body->setCurrentIndex(1);
        return;
    }
    if (!m_field->text().isEmpty() && !m_search->isDebouncing()) {
        // The refresh link and the syncing row share one place, and m_refreshing decides which of
        // them shows.
        m_link->setVisible(!m_refreshing);
        m_syncing->setVisible(m_refreshing);
        m_body->setCurrentIndex(2);
        return;
    }
    m_body->setCurrentIndex(3);
}

// Moves by one row and wraps. With 5 results, Down goes from 4 to 0; from no highlight (-1), Down
// gives 0 and Up gives -2, which wraps to 4.
void StockSearchDialog::moveHighlight(int delta)
{
    const int n = int(m_results.size());
    if (n == 0)
        return;
    int h = m_highlight + delta;
    if (h < 0)
        h = n - 1;
    else if (h >= n)
        h = 0;
    m_highlight = h;
    m_list->setHighlight(h);
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // y is the top of the row within the list. A row above the visible part is brought to the top
    // edge; one more than 300 below the scroll position is placed 250 from the top. With the bar
    // at 0 and y = 320 the bar moves to 70.
    const int y = h * StockSearchResultList::kRowHeight;
    if (y < bar->value())
        bar->setValue(y);
    else if (y > bar->value() + 300)
        bar->setValue(y - 250);
}

void StockSearchDialog::choose(const StockCode& record)
{
    // Stored before closing, because the closed handler of showStockSearchDialog reads chosen().
    m_chosen = record;
    closeWithResult(QDialog::Accepted);
}

void StockSearchDialog::refreshLibrary()
{
    // One refresh at a time; further clicks are ignored until the callback clears the flag.
    if (m_refreshing)
        return;
    m_refreshing = true;
    showBody();
    QPointer<StockSearchDialog> self(this);
    m_updater->refreshStockList(true, true, this, [self](bool ok) {
        if (!self || !self->m_open)
            return;
        self->m_refreshing = false;
        self->showBody();
        // A successful refresh hands the current text over again with immediate set; after a
        // failure only the page is redrawn, which brings the link back.
        if (ok)
            self->onQueryChanged(self->m_field->text(), true);
    });
}

// Returns true when the key was used up; eventFilter then keeps it from the line edit.
bool StockSearchDialog::handleKey(QKeyEvent* event)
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
        const QString t = normalizeSearchText(m_field->text());
        // The typed text is checked first because m_results may still belong to an earlier query.
        // If it is new, the search starts at once and the choice is left to its answer.
        if (const std::optional<int> g = m_search->searchNowIfNew(t)) {
            runSearch(t, *g, true);
            return true;
        }
        if (!m_results.isEmpty()) {
            choose(m_results[std::max(m_highlight, 0)]);
            return true;
        }
        return false;
    }
    case Qt::Key_Escape:
        dismiss();
        return true;
    default:
        return false;
    }
}

bool StockSearchDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        if (handleKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return BarrierDialog::eventFilter(watched, event);
}

// Sets every themed or localized property again, so it serves both the first build and later theme
// or language changes.
void StockSearchDialog::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setFont(t.titleFont(16, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(localizeText(QStringLiteral("搜索股票")));
    m_close->setAccessibleName(localizeText(QStringLiteral("关闭")));
    m_close->setToolTip(m_close->accessibleName());
    m_field->setFont(t.bodyFont(14));
    m_field->setPlaceholderText(localizeText(QStringLiteral("输入代码或名称")));
    styleBareLineEdit(m_field, t.text, t.hint, withOpacity(t.primary, 0.35));
    m_noMatch->setFont(t.bodyFont(14));
    m_noMatch->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_noMatch->setText(localizeText(QStringLiteral("未找到匹配股票")));
    m_link->setFont(t.bodyFont(13));
    // The href only makes the label emit linkActivated; the handler ignores its value. The text is
    // escaped because the label renders it as HTML.
    m_link->setText(QStringLiteral("<a href=\"refresh\" style=\"color:%1; text-decoration: underline;\">%2</a>")
                        .arg(t.primary.name(), localizeText(QStringLiteral("未找到新股票？点击更新股票库")).toHtmlEscaped()));
    m_syncingText->setFont(t.bodyFont(12));
    m_syncingText->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_syncingText->setText(localizeText(QStringLiteral("正在同步股票数据...")));
    m_fieldBox->update();
    m_card->update();
}

StockSearchDialog* showStockSearchDialog(QWidget* context, std::function<void(std::optional<StockCode>)> done,
                                         QObject* receiver, StockLibraryUpdater* updater)
{
    auto* dialog = new StockSearchDialog(context, updater);
    QPointer<QObject> guard = receiver;
    // A null guard alone could mean either that no receiver was given or that it has been
    // destroyed; this flag tells the two apart.
    const bool guarded = receiver != nullptr;
    QPointer<StockSearchDialog> d(dialog);
    // Connected after the constructor's own closed handler, so the dialog is already marked as
    // closed when done runs.
    QObject::connect(dialog, &BarrierDialog::closed, [done, guard, guarded, d](std::optional<int> result) {
        if (!done || (guarded && !guard))
            return;
        // Without a result the dialog may be closing from its destructor: leave it alone.
        done(result && d ? d->chosen() : std::nullopt);
    });
    dialog->present();
    return dialog;
}

} // namespace tavo

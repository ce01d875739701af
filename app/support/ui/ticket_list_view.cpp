/*
 * Shows one of four stacked pages, chosen by showState from the session token and the support
 * page's loading flag and tickets. The page's ticketsChanged and the user revision signal both
 * lead there, so the view keeps no ticket list of its own, just the cards built from the page's.
 * Clicks and pulls go back to the page, whose next signal redraws the view. The theme refresh is a
 * separate path that restyles the labels and leaves the cards in place.
 */
#include "support/ui/ticket_list_view.h"

#include "store/session.h"
#include "store/user_data.h"
#include "support/ticket_records.h"
#include "support/ui/support_login_prompt.h"
#include "support/ui/support_page.h"
#include "support/ui/ticket_card.h"
#include "support/ui/ticket_conversation_dialog.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/frosted_card.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/pull_refresh_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavo {

TicketListView::TicketListView(SupportPage* page, QWidget* parent) : QWidget(parent), m_page(page)
{
    setObjectName(QStringLiteral("ticketListView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    m_prompt = new SupportLoginPrompt(QStringLiteral("查看记录需先登录账号"),
                                      QStringLiteral("登录后即可实时跟踪您提交的工单处理进度与官方回复。"),
                                      [page] { page->openLogin(); }, m_stack);
    m_prompt->setObjectName(QStringLiteral("ticketListLoginPrompt"));
    // Pages must be added in the order of the State enum, because showState uses the enum value as
    // the stack index: prompt 0, spinner 1, empty state 2, list 3.
    m_stack->addWidget(m_prompt);

    auto* loading = new QWidget(m_stack);
    auto* lc = new QVBoxLayout(loading);
    m_spinner = new ProgressSpinner(32, loading);
    m_spinner->setObjectName(QStringLiteral("ticketListSpinner"));
    lc->addStretch(1);
    lc->addWidget(m_spinner, 0, Qt::AlignHCenter);
    lc->addStretch(1);
    m_stack->addWidget(loading);

    m_empty = new QWidget(m_stack);
    m_empty->setObjectName(QStringLiteral("ticketListEmpty"));
    auto* ec = new QVBoxLayout(m_empty);
    ec->setSpacing(12);
    ec->addStretch(1);
    m_emptyIcon = new QLabel(m_empty);
    m_emptyIcon->setFixedSize(56, 56);
    ec->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setTextFormat(Qt::PlainText);
    m_emptyText->setAlignment(Qt::AlignCenter);
    ec->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    GradientButton::Options o;
    o.label = QStringLiteral("立即反馈问题");
    o.outlined = true;
    o.height = 38;
    o.onPressed = [page] { page->selectTab(0); };
    auto* action = new GradientButton(o, m_empty);
    action->setObjectName(QStringLiteral("ticketListFeedbackButton"));
    m_emptyAction = action;
    ec->addSpacing(4);
    ec->addWidget(action, 0, Qt::AlignHCenter);
    ec->addStretch(1);
    m_stack->addWidget(m_empty);

    m_area = new PullRefreshArea(m_stack);
    m_area->setObjectName(QStringLiteral("ticketListArea"));
    m_area->setWidgetResizable(true);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area and its content paint no background, so whatever lies behind the view shows
    // through.
    m_area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_column = new QWidget(m_area);
    m_rows = new QVBoxLayout(m_column);
    m_rows->setContentsMargins(2, 2, 2, 16);
    m_rows->setSpacing(10);
    auto* header = new QWidget(m_column);
    auto* hr = new QHBoxLayout(header);
    hr->setContentsMargins(4, 0, 4, 0);
    m_count = new QLabel(header);
    m_count->setObjectName(QStringLiteral("ticketCount"));
    m_count->setTextFormat(Qt::PlainText);
    hr->addWidget(m_count);
    hr->addStretch(1);
    m_pullHint = new QLabel(header);
    m_pullHint->setTextFormat(Qt::PlainText);
    hr->addWidget(m_pullHint);
    m_rows->addWidget(header);
    // The stretch stays last and takes the spare height, so a few cards sit at the top rather than
    // spreading out; rebuildCards inserts above it.
    m_rows->addStretch(1);
    m_area->setWidget(m_column);
    // With the page as context object, the connection goes away when the page is destroyed.
    connect(m_area, &PullRefreshArea::refreshRequested, page, [page] { page->loadTickets(); });
    m_stack->addWidget(m_area);

    connect(page, &SupportPage::ticketsChanged, this, [this] { showState(); });
    connect(&UserData::userRevision(), &ChangeNotifier::changed, this, [this] { showState(); });
    RefreshHub::instance().add(this, this);
    // Both calls need every widget above to exist. refresh writes a count of 0, as there are no
    // cards yet, and showState corrects it if it builds some.
    refresh();
    showState();
}

// The order of the tests matters. A missing token wins over tickets still held by the page, and
// loading is tested before emptiness, so a list that is empty because its load is still running
// shows the spinner instead of the "no tickets" page.
void TicketListView::showState()
{
    State next = State::List;
    if (Session::token().isEmpty())
        next = State::SignedOut;
    else if (m_page->isListLoading())
        next = State::Loading;
    else if (m_page->tickets().isEmpty())
        next = State::Empty;
    // Cards exist only in the List state; the other states drop them, so cards() never returns
    // those of a hidden list.
    if (next == State::List)
        rebuildCards();
    else if (!m_cards.isEmpty()) {
        qDeleteAll(m_cards);
        m_cards.clear();
    }
    // The load a pull asked for has answered.
    if (next != State::Loading)
        m_area->finishRefresh();
    m_state = next;
    m_stack->setCurrentIndex(int(next));
}

// Replaces all cards instead of matching old to new, so card pointers taken from cards() are dead
// after any state update. Deleting a card also takes it out of the layout, which leaves just the
// header and the stretch before the new ones go in.
void TicketListView::rebuildCards()
{
    qDeleteAll(m_cards);
    m_cards.clear();
    // The card actions hold the page weakly and their ticket by value: they do nothing once the
    // page is gone, and they don't depend on the page's list staying as it was.
    QPointer<SupportPage> page(m_page);
    int at = 1; // after the header
    for (const Json& ticket : m_page->tickets()) {
        TicketCardActions actions;
        actions.openConversation = [page, ticket] {
            // The dialog's callback may run after the page has gone, so it checks the pointer
            // again before reloading the list.
            if (page)
                showTicketConversationDialog(page, ticket, [page] {
                    if (page)
                        page->loadTickets();
                });
        };
        actions.close = [page, ticket] {
            if (page)
                page->confirmClose(ticket);
        };
        actions.remove = [page, ticket] {
            if (page)
                page->confirmDelete(ticket);
        };
        auto* card = new TicketCard(ticket, std::move(actions), m_column);
        // Three tickets take positions 1, 2 and 3, in the page's order, and push the stretch to 4.
        m_rows->insertWidget(at++, card);
        m_cards << card;
    }
    showCount();
}

// Counts the cards, not the page's tickets, so it has to run after they are built: three cards
// read "共 3 条工单记录".
void TicketListView::showCount()
{
    m_count->setText(localizeText(QStringLiteral("共 ")) + QString::number(m_cards.size())
                     + localizeText(QStringLiteral(" 条工单记录")));
}

// Reapplies whatever depends on theme or language. The icon is a pixmap with its colour and pixel
// ratio baked in, so it must be drawn anew rather than recoloured.
void TicketListView::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_emptyIcon->setPixmap(materialIconPixmap("description", 56, withOpacity(t.textMuted, 0.6), devicePixelRatioF()));
    m_emptyText->setFont(t.bodyFont(14.5, 500));
    setInk(m_emptyText, t.textMuted);
    m_emptyText->setText(localizeText(QStringLiteral("暂无提交的工单记录")));
    // The cast holds because the constructor stores a GradientButton in this field.
    static_cast<GradientButton*>(m_emptyAction)->setContent(materialIcon("add", t.primary), QStringLiteral("立即反馈问题"));
    m_count->setFont(t.bodyFont(12.5, 600));
    setInk(m_count, t.textMuted);
    m_pullHint->setFont(t.bodyFont(12));
    setInk(m_pullHint, t.hint);
    m_pullHint->setText(localizeText(QStringLiteral("下拉可刷新")));
    showCount();
}

} // namespace tavo

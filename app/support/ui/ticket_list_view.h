#pragma once
// The body of the support page's "我的工单记录" tab, by the page's state: signed out, the sign-in
// card; loading, a spinner; no tickets, an empty state that leads to the form; else the tickets as
// cards under a header row, refreshed by pulling the list down.
#include "base/refresh_hub.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace tavo {

class ProgressSpinner;
class PullRefreshArea;
class SupportLoginPrompt;
class SupportPage;
class TicketCard;

class TicketListView : public QWidget, public Refreshable {
    Q_OBJECT
public:
    enum class State { SignedOut, Loading, Empty, List };

    explicit TicketListView(SupportPage* page, QWidget* parent = nullptr);

    State state() const { return m_state; }
    SupportLoginPrompt* loginPrompt() const { return m_prompt; }
    QAbstractButton* emptyActionButton() const { return m_emptyAction; }
    PullRefreshArea* listArea() const { return m_area; }
    QLabel* countLabel() const { return m_count; }
    QList<TicketCard*> cards() const { return m_cards; }

    void refresh() override;

private:
    void showState();
    void rebuildCards();
    void showCount();

    SupportPage* m_page;
    State m_state = State::SignedOut;
    QStackedWidget* m_stack;
    SupportLoginPrompt* m_prompt;
    ProgressSpinner* m_spinner;
    QWidget* m_empty;
    QLabel* m_emptyIcon;
    QLabel* m_emptyText;
    QAbstractButton* m_emptyAction;
    PullRefreshArea* m_area;
    QWidget* m_column;
    QVBoxLayout* m_rows;
    QLabel* m_count;
    QLabel* m_pullHint;
    QList<TicketCard*> m_cards;
};

} // namespace tavo

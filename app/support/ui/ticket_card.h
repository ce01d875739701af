#pragma once
// One ticket of the user's list: its type and status, the time it was made, the title and the
// text in full, its screenshots, the support staff's reply when there is one, and the actions:
// the conversation, then closing an open ticket or deleting a closed one.
#include "base/json_reader.h"
#include "base/refresh_hub.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>

class QLabel;

namespace tavo {

class ScreenshotThumb;
class TicketActionButton;
class TicketChip;

struct TicketCardActions {
    std::function<void()> openConversation;
    std::function<void()> close;
    std::function<void()> remove;
};

// The tinted box of the staff's reply; a click opens the conversation.
class TicketReplyBox : public QAbstractButton, public Refreshable {
    Q_OBJECT
public:
    TicketReplyBox(QString reply, bool closed, QWidget* parent = nullptr);
    // "点击追加回复 →": not on a closed ticket.
    QLabel* appendHint() const { return m_hint; }
    QLabel* replyLabel() const { return m_reply; }
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QLabel* m_icon;
    QLabel* m_heading;
    QLabel* m_hint = nullptr;
    QLabel* m_reply;
};

class TicketCard : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kThumbSize = 64;

    TicketCard(Json ticket, TicketCardActions actions, QWidget* parent = nullptr);

    const Json& ticket() const { return m_ticket; }
    TicketChip* typeChip() const { return m_type; }
    TicketChip* statusChip() const { return m_status; }
    QLabel* timeLabel() const { return m_time; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* contentLabel() const { return m_content; }
    QList<ScreenshotThumb*> thumbs() const { return m_thumbs; }
    // Null without a reply.
    TicketReplyBox* replyBox() const { return m_replyBox; }
    // The action row, left to right: "沟通记录", then "删除记录" or "关闭工单".
    QList<TicketActionButton*> actionButtons() const { return m_actions; }

    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Json m_ticket;
    TicketChip* m_type;
    TicketChip* m_status;
    QLabel* m_time;
    QLabel* m_title;
    QLabel* m_content;
    QList<ScreenshotThumb*> m_thumbs;
    TicketReplyBox* m_replyBox = nullptr;
    QList<TicketActionButton*> m_actions;
};

} // namespace tavo

#pragma once
// One ticket with its whole conversation with the support staff, and the reply area under it:
// text and up to four screenshots, or, on a closed ticket, a notice that no reply can be sent.
// The page is its own state: the ticket as last loaded, its messages, the staged screenshots and
// the send in progress.
#include "base/json_reader.h"
#include "base/refresh_hub.h"

#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QVariantAnimation;

namespace tavo {

class ElidedLabel;
class IconButton;
class ScreenshotThumb;
class StagedScreenshotStrip;
class TicketChip;
class TicketDetailPage;

// The ticket's status, title, time, text and screenshots above the conversation.
class TicketHeaderCard : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kThumbSize = 60;
    TicketHeaderCard(const Json& ticket, QWidget* parent = nullptr);
    TicketChip* statusChip() const { return m_status; }
    ElidedLabel* titleLabel() const { return m_title; }
    QLabel* contentLabel() const { return m_content; }
    QList<ScreenshotThumb*> thumbs() const { return m_thumbs; }
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Json m_ticket;
    TicketChip* m_status;
    ElidedLabel* m_title;
    QLabel* m_time;
    QLabel* m_content;
    QList<ScreenshotThumb*> m_thumbs;
};

// One message: the staff's on the left with their avatar and badge, the user's own on the right.
class TicketMessageBubble : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kThumbSize = 60;
    TicketMessageBubble(const Json& message, QWidget* parent = nullptr);
    bool isStaff() const { return m_staff; }
    QLabel* contentLabel() const { return m_content; }
    QLabel* timeLabel() const { return m_time; }
    QList<ScreenshotThumb*> thumbs() const { return m_thumbs; }
    QWidget* bubbleBox() const { return m_bubble; }
    void refresh() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The text's box as wide as its longest line, up to the room beside the avatar.
    void fitBubble();

    Json m_message;
    bool m_staff;
    QLabel* m_avatar;
    QLabel* m_name = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_time;
    QWidget* m_bubble;
    QLabel* m_content;
    QList<ScreenshotThumb*> m_thumbs;
};

// The reply field: Enter sends, Shift+Enter starts a new line; it grows with its text up to 100.
class TicketReplyField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxHeight = 100;
    explicit TicketReplyField(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void sendRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int wantedHeight() const;
    void fitHeight();
};

class TicketDetailPage : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kMaxStaged = 4;
    static constexpr int kStagedThumbSize = 52;
    static constexpr int kScrollMs = 260;

    TicketDetailPage(Json ticket, std::function<void()> onChanged, QWidget* parent = nullptr);

    void loadConversation();
    void scrollToLastMessage();
    bool isClosed() const;
    void pickReplyScreenshot();
    void sendReply();
    void removeStaged(int index);

    bool isLoading() const { return m_loading; }
    bool isSending() const { return m_sending; }
    const Json& ticket() const { return m_ticket; }
    const QList<Json>& messages() const { return m_messages; }
    const QStringList& stagedScreenshots() const { return m_staged; }

    QScrollArea* conversation() const { return m_scroll; }
    TicketHeaderCard* headerCard() const { return m_headerCard; }
    QList<TicketMessageBubble*> bubbles() const { return m_bubbles; }
    // The hint shown while there is no message; null otherwise.
    QLabel* emptyHint() const { return m_emptyHint; }
    QWidget* lockNotice() const { return m_lock; }
    QWidget* composer() const { return m_composer; }
    TicketReplyField* replyField() const { return m_field; }
    QAbstractButton* addImageButton() const;
    QAbstractButton* sendButton() const { return m_send; }
    StagedScreenshotStrip* stagedStrip() const { return m_strip; }

    void refresh() override;

Q_SIGNALS:
    // A load ended (whatever its outcome) and the conversation shows it.
    void conversationShown();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Send;
    void buildConversation();
    void updateComposer();
    void uploadNext(const std::shared_ptr<Send>& send);
    void finishUploads(const std::shared_ptr<Send>& send);
    void clearFieldFocus();

    Json m_ticket;
    std::function<void()> m_onChanged;
    QList<Json> m_messages;
    QStringList m_staged;
    bool m_loading = true;
    bool m_sending = false;
    int m_loadGeneration = 0;

    QStackedWidget* m_stack;
    QScrollArea* m_scroll;
    QWidget* m_column;
    QVBoxLayout* m_rows;
    TicketHeaderCard* m_headerCard = nullptr;
    QWidget* m_divider = nullptr;
    QLabel* m_dividerLabel = nullptr;
    QList<TicketMessageBubble*> m_bubbles;
    QLabel* m_emptyHint = nullptr;
    QStackedWidget* m_replyArea;
    QWidget* m_lock;
    QLabel* m_lockIcon;
    QLabel* m_lockText;
    QWidget* m_composer;
    StagedScreenshotStrip* m_strip;
    IconButton* m_add;
    QWidget* m_fieldFrame;
    TicketReplyField* m_field;
    QAbstractButton* m_send;
    QPointer<QVariantAnimation> m_scrollAnimation;
};

} // namespace tavo

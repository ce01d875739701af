/*
 * Builds the card that shows one support ticket, and the clickable box inside it that carries the
 * official reply. The card's constructor decides everything that depends on the ticket: the chips,
 * the thumbnails, whether there is a reply box and which second button appears. Fonts, ink colours
 * and the main texts are left to refresh(), which each constructor calls once at its end, after
 * registering with the RefreshHub. Both widgets paint their own rounded background from the
 * current theme, and clicks leave the card through the functions in its actions or open an image
 * preview.
 */
#include "support/ui/ticket_card.h"

#include "support/ticket_records.h"
#include "support/ui/image_preview_dialog.h"
#include "support/ui/staged_screenshot_strip.h"
#include "support/ui/ticket_chips.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/frosted_card.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tavo {

namespace {
// Passed to the chip and the button as a function rather than a colour, so the accent can be
// looked up again after a theme change.
QColor accentNow()
{
    return ThemeTokens::current().primary;
}

// Plain text format matters here because the label shows ticket text: QLabel would otherwise
// detect markup by itself and render it instead of showing it literally.
QLabel* plainLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}
} // namespace

TicketReplyBox::TicketReplyBox(QString reply, bool closed, QWidget* parent)
    : QAbstractButton(parent), m_text(std::move(reply))
{
    setObjectName(QStringLiteral("ticketReplyBox"));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the box but a mouse click doesn't focus it, so clicking doesn't bring up the
    // heavier focus outline.
    setFocusPolicy(Qt::TabFocus);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(16, 16);
    row->addWidget(m_icon);
    m_heading = new QLabel(this);
    m_heading->setTextFormat(Qt::PlainText);
    row->addWidget(m_heading);
    row->addStretch(1);
    // The append hint exists only while the ticket is open, so refresh() has to test for it before
    // use.
    if (!closed) {
        m_hint = new QLabel(this);
        m_hint->setObjectName(QStringLiteral("ticketAppendHint"));
        m_hint->setTextFormat(Qt::PlainText);
        row->addWidget(m_hint);
    }
    col->addLayout(row);
    m_reply = plainLabel(this, "ticketReplyText");
    col->addWidget(m_reply);
    // Must run after the last label is created, since findChildren sees only those that exist by
    // then. Mouse events pass through the labels to the button beneath, so the whole box reacts as
    // one.
    for (QLabel* l : findChildren<QLabel*>()) {
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Inside a button a label would take the button's text colour.
        l->setForegroundRole(QPalette::WindowText);
    }
    RefreshHub::instance().add(this, this);
    refresh();
}

void TicketReplyBox::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    const QColor accent = accentNow();
    // The accent is baked into the pixmap, so a theme change needs a new one; a stylesheet or
    // palette update wouldn't recolour it.
    m_icon->setPixmap(materialIconPixmap("support_agent", 16, accent, devicePixelRatioF()));
    m_heading->setFont(t.bodyFont(12.5, 600));
    setInk(m_heading, accent);
    m_heading->setText(localizeText(QStringLiteral("官方回复")));
    if (m_hint) {
        m_hint->setFont(t.bodyFont(12));
        setInk(m_hint, accent);
        m_hint->setText(localizeText(QStringLiteral("点击追加回复 →")));
    }
    m_reply->setFont(t.bodyFont(13));
    setInk(m_reply, t.text);
    m_reply->setText(m_text);
    setAccessibleName(localizeText(QStringLiteral("官方回复")));
    update();
}

void TicketReplyBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = accentNow();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(accent, hasFocus() ? 0.7 : 0.22), hasFocus() ? 1.4 : 0.8));
    // Pressed wins over hovered, and hovered over idle: a box held down under the mouse gets 0.14,
    // not 0.10.
    p.setBrush(withOpacity(accent, isDown() ? 0.14 : underMouse() ? 0.10 : 0.07));
    p.drawRoundedRect(box, 10, 10);
}

TicketCard::TicketCard(Json ticket, TicketCardActions actions, QWidget* parent)
    : QWidget(parent), m_ticket(std::move(ticket))
{
    setObjectName(QStringLiteral("ticketCard"));
    // Makes Qt repaint the card when the mouse enters or leaves; paintEvent() picks the border by
    // underMouse().
    setAttribute(Qt::WA_Hover);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 14, 16, 12);
    col->setSpacing(8);

    // The chips and the time.
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    const std::optional<TicketType> type = ticketTypeOf(m_ticket);
    // A ticket whose type isn't recognised still gets a chip, with a question mark icon and the
    // general label.
    m_type = new TicketChip(type ? type->icon : MaterialIconName("help_outline"), type ? type->label : QStringLiteral("工单"),
                            accentNow, this);
    m_type->setObjectName(QStringLiteral("ticketTypeChip"));
    chips->addWidget(m_type);
    const QString status = ticketStatus(m_ticket);
    const TicketStatusInfo info = ticketStatusInfo(status);
    // Captures the status family, not a colour, so each call picks the shade for the theme's
    // present dark or light mode.
    m_status = new TicketChip({}, info.label, [family = info.family] {
        return ticketStatusColor(family, ThemeTokens::current().dark);
    }, this);
    m_status->setObjectName(QStringLiteral("ticketStatusChip"));
    chips->addWidget(m_status);
    chips->addStretch(1);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("ticketTime"));
    m_time->setTextFormat(Qt::PlainText);
    chips->addWidget(m_time);
    col->addLayout(chips);

    m_title = plainLabel(this, "ticketTitle");
    col->addWidget(m_title);
    m_content = plainLabel(this, "ticketContent");
    col->addWidget(m_content);

    const QStringList attachments = attachmentsOf(m_ticket);
    if (!attachments.isEmpty()) {
        auto* strip = new QWidget(this);
        strip->setObjectName(QStringLiteral("ticketThumbs"));
        auto* wrap = new WrapLayout(strip, 8, 8);
        wrap->setContentsMargins(0, 2, 0, 2);
        for (const QString& path : attachments) {
            const QString url = resolveAttachmentUrl(path);
            auto* thumb = new ScreenshotThumb(url, kThumbSize, strip);
            // The url is captured by value because the loop variable is gone by the time of a
            // click.
            connect(thumb, &QAbstractButton::clicked, this, [this, url] { showImagePreviewDialog(this, url); });
            wrap->addWidget(thumb);
            m_thumbs << thumb;
        }
        col->addWidget(strip);
    }

    const QString reply = ticketText(m_ticket, "reply");
    // Decides two things: whether the reply box offers the append hint, and whether the second
    // button deletes the record or closes the ticket.
    const bool closed = isClosedTicket(m_ticket);
    if (!reply.isEmpty()) {
        m_replyBox = new TicketReplyBox(reply, closed, this);
        // Keeps its own copy of the action, as the parameter ends with the constructor. An empty
        // function makes the click do nothing.
        connect(m_replyBox, &QAbstractButton::clicked, this, [open = actions.openConversation] {
            if (open)
                open();
        });
        col->addWidget(m_replyBox);
    }

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    auto* conversation = new TicketActionButton(accentNow, "forum", QStringLiteral("沟通记录"), actions.openConversation, this);
    conversation->setObjectName(QStringLiteral("ticketConversationButton"));
    row->addWidget(conversation);
    m_actions << conversation;
    TicketActionButton* second = nullptr;
    if (closed) {
        second = new TicketActionButton([] { return ThemeTokens::current().danger; }, "delete_outline",
                                        QStringLiteral("删除记录"), actions.remove, this);
        second->setObjectName(QStringLiteral("ticketDeleteButton"));
    } else {
        second = new TicketActionButton([] { return ThemeTokens::current().textMuted; }, "cancel", QStringLiteral("关闭工单"),
                                        actions.close, this);
        second->setObjectName(QStringLiteral("ticketCloseButton"));
    }
    row->addWidget(second);
    // The order in the list is fixed: the conversation button first, then delete or close.
    m_actions << second;
    col->addLayout(row);

    RefreshHub::instance().add(this, this);
    refresh();
}

// Rereads only the time, title and content from the ticket. The chips, thumbnails, reply and
// buttons stay as the constructor chose them, so a change of status isn't picked up here.
void TicketCard::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_time->setFont(t.numberFont(11.5));
    setInk(m_time, t.textMuted);
    m_time->setText(ticketCreatedText(m_ticket));
    m_title->setFont(t.bodyFont(15, 700));
    setInk(m_title, t.text);
    m_title->setText(ticketText(m_ticket, "title"));
    m_content->setFont(t.bodyFont(13.5));
    setInk(m_content, t.textMuted);
    m_content->setText(ticketText(m_ticket, "content"));
    // A hidden label takes no room in the layout, so a ticket without content leaves no gap under
    // the title. The text must be set first, as the test reads it back from the label.
    m_content->setVisible(!m_content->text().isEmpty());
    update();
}

void TicketCard::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the outline inside the widget: a 0.8 pen reaches 0.4 beyond the
    // path, so on a card 300 wide it spans 0.1 to 299.9 and isn't clipped.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(underMouse() ? withOpacity(t.primary, 0.35) : t.border, 0.8));
    p.setBrush(t.dark ? withOpacity(Qt::white, 0.04) : QColor(Qt::white));
    p.drawRoundedRect(box, 14, 14);
}

} // namespace tavo

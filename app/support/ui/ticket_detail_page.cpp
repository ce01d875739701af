/*
 * Shows one ticket as a scrolling conversation and sends replies to it. The constructor builds the
 * fixed widgets and the rows for the ticket it was given, then loadConversation fetches the
 * messages; each answer rebuilds the rows, and a refresh must follow to fill in their texts and
 * colours. A reply runs from sendReply through uploadNext, one image at a time, to finishUploads,
 * which posts it and loads the conversation again. m_loading chooses between spinner and
 * conversation, m_sending holds back a second send, and the asynchronous callbacks first check
 * that the page still exists.
 */
#include "support/ui/ticket_detail_page.h"

#include "base/toast.h"
#include "support/ticket_records.h"
#include "support/ticket_service.h"
#include "support/ui/image_preview_dialog.h"
#include "support/ui/staged_screenshot_strip.h"
#include "support/ui/ticket_chips.h"
#include "support/ui/ticket_image_picker.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/frosted_card.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/motion.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/thin_divider.h"
#include "widgets/ui/wrap_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace tavo {

namespace {
constexpr int kAvatar = 32;
constexpr int kSendSize = 36;
constexpr qreal kBubbleRadius = 12;

// Plain text is set explicitly because QLabel otherwise guesses the format and could render tags
// in a message as formatting instead of showing them as typed. The object name is read as Latin-1,
// so it should stay ASCII.
QLabel* wrappedLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A wrapping row of 60 × 60 thumbnails of a record's attachments; each opens the preview.
QWidget* attachmentRow(const QStringList& attachments, QWidget* parent, QList<ScreenshotThumb*>& thumbs)
{
    // New thumbnails are appended to the caller's list, which is not cleared first. The row owns
    // them through Qt's parent link, so the list's pointers are good only as long as the row
    // lives.
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("ticketAttachments"));
    auto* wrap = new WrapLayout(row, 8, 8);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const QString& path : attachments) {
        const QString url = resolveAttachmentUrl(path);
        auto* thumb = new ScreenshotThumb(url, TicketHeaderCard::kThumbSize, row);
        // The row is also the connection's context, so the handler goes away with it. The address
        // is captured by value because it is local to one pass of the loop.
        QObject::connect(thumb, &QAbstractButton::clicked, row, [row, url] { showImagePreviewDialog(row, url); });
        wrap->addWidget(thumb);
        thumbs << thumb;
    }
    return row;
}

// The tinted box of a message's text, rounded but for one square top corner.
class BubbleBox : public QWidget {
public:
    BubbleBox(bool staff, QWidget* parent) : QWidget(parent), m_staff(staff) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        QPainterPath path;
        const qreal k = kBubbleRadius;
        // The corner nearest the avatar gets a radius of 2 and the other three get 12: top left
        // for staff, whose avatar stands on the left, and top right for the user's own messages.
        const qreal tl = m_staff ? 2 : k;
        const qreal tr = m_staff ? k : 2;
        // The outline runs clockwise from the end of the top left curve. Each quadTo uses the real
        // corner of the rectangle as its control point, and the last one ends where the path
        // began, so no closing step is needed.
        path.moveTo(r.left() + tl, r.top());
        path.lineTo(r.right() - tr, r.top());
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + tr));
        path.lineTo(r.right(), r.bottom() - k);
        path.quadTo(r.bottomRight(), QPointF(r.right() - k, r.bottom()));
        path.lineTo(r.left() + k, r.bottom());
        path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - k));
        path.lineTo(r.left(), r.top() + tl);
        path.quadTo(r.topLeft(), QPointF(r.left() + tl, r.top()));
        const QColor fill = m_staff ? withOpacity(t.primary, t.dark ? 0.18 : 0.09)
                                    : (t.dark ? withOpacity(Qt::white, 0.08) : QColor::fromRgb(0xF1F5F9));
        p.fillPath(path, fill);
    }

private:
    bool m_staff;
};

// The round send button: an up arrow on the accent colour, a turning arc while sending.
class SendButton : public QAbstractButton {
public:
    explicit SendButton(QWidget* parent) : QAbstractButton(parent), m_spin(new QTimer(this))
    {
        setObjectName(QStringLiteral("ticketSendButton"));
        setFixedSize(kSendSize, kSendSize);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        m_spin->setInterval(16);
        // A step of 8 degrees every 16 ms makes a full turn in 45 ticks, about 0.7 seconds. The
        // modulo keeps the angle from growing during a long send.
        connect(m_spin, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 8) % 360;
            update();
        });
    }
    // Disabling the button while busy keeps clicks from starting a second send, and the timer runs
    // only for that time, so an idle button causes no repaints. Calling it again with the same
    // value is harmless, which updateComposer relies on.
    void setBusy(bool busy)
    {
        m_busy = busy;
        setEnabled(!busy);
        if (busy)
            m_spin->start();
        else
            m_spin->stop();
        update();
    }
    bool isBusy() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = t.primary;
        if (m_busy)
            fill = withOpacity(fill, 0.7);
        else if (isDown())
            fill = fill.darker(112);
        p.setPen(hasFocus() ? QPen(withOpacity(t.primary, 0.5), 2) : Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // An inset of 10 in a button of 36 leaves 16 for the arc; the arrow below is given 18.
        const QRectF inner = QRectF(rect()).adjusted(10, 10, -10, -10);
        if (m_busy) {
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // QPainter counts angles in sixteenths of a degree, anticlockwise when positive. The
            // minus sign therefore makes the growing angle turn the arc clockwise, and 270 * 16
            // leaves a quarter of the circle open.
            p.drawArc(inner, -m_angle * 16, 270 * 16);
            return;
        }
        paintMaterialIcon(p, inner.adjusted(-1, -1, 1, 1), "arrow_upward", Qt::white);
    }

private:
    QTimer* m_spin;
    int m_angle = 0;
    bool m_busy = false;
};

// The reply field's box: a faint fill and a border that thickens in the accent colour while the
// field has the focus.
class ReplyFieldFrame : public QWidget {
public:
    ReplyFieldFrame(QWidget* field, QWidget* parent) : QWidget(parent), m_field(field)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 3, 6, 3);
        // Adding the field to this layout also makes the frame its parent, which is why the page
        // can create the field without one.
        row->addWidget(field);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The frame never has the focus itself and gets no event when the field gains or loses it.
        // The page watches the field through its event filter and repaints the frame at those
        // moments.
        const bool focused = m_field->hasFocus();
        const qreal w = focused ? 1.6 : 0.8;
        // The pen is centred on the outline, so the rectangle shrinks by half its width: 0.8 when
        // focused and 0.4 otherwise. The thicker border then still falls inside the widget.
        const QRectF r = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
        p.setBrush(t.fieldFill);
        p.setPen(QPen(focused ? t.primary : t.border, w));
        p.drawRoundedRect(r, 12, 12);
    }

private:
    QWidget* m_field;
};
} // namespace

// --- Header card ------------------------------------------------------------------------------------

TicketHeaderCard::TicketHeaderCard(const Json& ticket, QWidget* parent) : QWidget(parent), m_ticket(ticket)
{
    setObjectName(QStringLiteral("ticketHeaderCard"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    const QString status = ticketStatus(m_ticket);
    // The status is captured by value, so the chip keeps the colour of the ticket it was built
    // for. A changed status shows only once buildConversation makes a new card.
    m_status = new TicketChip({}, ticketStatusInfo(status).label, [status] { return ticketHeaderStatusColor(status); }, this);
    m_status->setObjectName(QStringLiteral("ticketHeaderStatus"));
    top->addWidget(m_status);
    m_title = new ElidedLabel(1, this);
    m_title->setObjectName(QStringLiteral("ticketHeaderTitle"));
    top->addWidget(m_title, 1);
    m_time = new QLabel(this);
    m_time->setTextFormat(Qt::PlainText);
    top->addWidget(m_time);
    col->addLayout(top);
    m_content = wrappedLabel(this, "ticketHeaderContent");
    col->addWidget(m_content);
    // The thumbnails are built here once, and refresh leaves them alone. A ticket without
    // attachments gets no row, so no empty gap is left under the text.
    const QStringList attachments = attachmentsOf(m_ticket);
    if (!attachments.isEmpty())
        col->addWidget(attachmentRow(attachments, this, m_thumbs));
    RefreshHub::instance().add(this, this);
    refresh();
}

void TicketHeaderCard::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setTextFont(t.bodyFont(15, 700));
    m_title->setColor(t.text);
    m_title->setText(ticketText(m_ticket, "title"));
    m_time->setFont(t.numberFont(11.5));
    setInk(m_time, t.textMuted);
    m_time->setText(ticketCreatedText(m_ticket));
    m_content->setFont(t.bodyFont(13.5));
    setInk(m_content, t.textMuted);
    m_content->setText(ticketText(m_ticket, "content"));
    // An empty text hides its label, so the layout keeps neither a blank line nor the spacing
    // around it.
    m_content->setVisible(!m_content->text().isEmpty());
    update();
}

void TicketHeaderCard::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.border, 0.8));
    p.setBrush(t.dark ? withOpacity(Qt::white, 0.04) : QColor::fromRgb(0xF8FAFC));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

// --- Message bubble -----------------------------------------------------------------------------------

TicketMessageBubble::TicketMessageBubble(const Json& message, QWidget* parent)
    : QWidget(parent), m_message(message), m_staff(isStaffMessage(message))
{
    // The side a message stands on is fixed at construction: staff on the left with a badge, the
    // user's own on the right without one. The widgets are laid out here and filled by refresh,
    // which the constructor therefore calls last.
    setObjectName(m_staff ? QStringLiteral("staffMessage") : QStringLiteral("ownMessage"));
    auto* row = new QHBoxLayout(this);
    // The side away from the avatar keeps a free margin, 36 for own messages and 28 for staff, so
    // even the widest bubble shows whose it is. fitBubble subtracts these margins, so they can be
    // changed here alone.
    row->setContentsMargins(m_staff ? 0 : 36, 0, m_staff ? 28 : 0, 0);
    row->setSpacing(10);
    m_avatar = new QLabel(this);
    m_avatar->setFixedSize(kAvatar, kAvatar);

    auto* col = new QVBoxLayout;
    col->setSpacing(5);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("messageTime"));
    m_time->setTextFormat(Qt::PlainText);
    m_name = new QLabel(this);
    m_name->setTextFormat(Qt::PlainText);
    if (m_staff) {
        m_badge = new QLabel(this);
        m_badge->setTextFormat(Qt::PlainText);
        line->addWidget(m_name);
        line->addWidget(m_badge);
        line->addWidget(m_time);
        line->addStretch(1);
    } else {
        line->addStretch(1);
        line->addWidget(m_time);
        line->addWidget(m_name);
    }
    col->addLayout(line);

    m_bubble = new BubbleBox(m_staff, this);
    auto* inside = new QVBoxLayout(m_bubble);
    inside->setContentsMargins(12, 9, 12, 9);
    m_content = wrappedLabel(m_bubble, "messageContent");
    m_content->setTextInteractionFlags(Qt::TextSelectableByMouse);
    inside->addWidget(m_content);
    // The bubble has a fixed width, so a stretch on the far side takes up the rest of the row and
    // pushes the bubble towards its avatar.
    auto* bubbleRow = new QHBoxLayout;
    bubbleRow->setContentsMargins(0, 0, 0, 0);
    if (!m_staff)
        bubbleRow->addStretch(1);
    bubbleRow->addWidget(m_bubble, 0);
    if (m_staff)
        bubbleRow->addStretch(1);
    col->addLayout(bubbleRow);

    // The thumbnails sit below the bubble and not in it, so fitBubble measures the text alone and
    // a wide row of images does not widen the bubble.
    const QStringList attachments = attachmentsOf(m_message);
    if (!attachments.isEmpty()) {
        auto* thumbsRow = new QHBoxLayout;
        thumbsRow->setContentsMargins(0, 0, 0, 0);
        QWidget* strip = attachmentRow(attachments, this, m_thumbs);
        if (!m_staff)
            thumbsRow->addStretch(1);
        thumbsRow->addWidget(strip, 0);
        if (m_staff)
            thumbsRow->addStretch(1);
        col->addLayout(thumbsRow);
    }

    if (m_staff) {
        row->addWidget(m_avatar, 0, Qt::AlignTop);
        row->addLayout(col, 1);
    } else {
        row->addLayout(col, 1);
        row->addWidget(m_avatar, 0, Qt::AlignTop);
    }
    RefreshHub::instance().add(this, this);
    refresh();
}

// Fonts and text are set before fitBubble at the end, because it measures both. The avatar is
// painted anew each time, since its colours depend on the theme and its pixels on the screen's
// scale.
void TicketMessageBubble::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    const qreal dpr = devicePixelRatioF();
    // The pixmap is made in device pixels and then marked with the ratio, so drawing still uses
    // units of 32. At a ratio of 2 it holds 64 × 64 pixels and stays sharp.
    QPixmap avatar(QSize(kAvatar, kAvatar) * dpr);
    avatar.setDevicePixelRatio(dpr);
    avatar.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label; a pixmap
        // should not be copied while it is still being painted on.
        QPainter p(&avatar);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, kAvatar, kAvatar);
        if (m_staff) {
            QLinearGradient g(box.topLeft(), box.bottomRight());
            g.setColorAt(0, QColor::fromRgb(0x3B82F6));
            g.setColorAt(1, QColor::fromRgb(0x6366F1));
            p.setBrush(g);
        } else {
            p.setBrush(t.dark ? withOpacity(Qt::white, 0.14) : QColor::fromRgb(0xE2E8F0));
        }
        p.setPen(Qt::NoPen);
        p.drawEllipse(box);
        paintMaterialIcon(p, box.adjusted(7, 7, -7, -7), m_staff ? MaterialIconName("support_agent") : MaterialIconName("person"),
                          m_staff ? QColor(Qt::white) : t.textMuted);
    }
    m_avatar->setPixmap(avatar);
    m_name->setFont(t.bodyFont(12.5, m_staff ? 700 : 600));
    setInk(m_name, t.text);
    m_name->setText(localizeText(m_staff ? QStringLiteral("官方客服") : QStringLiteral("我")));
    // Only staff messages have a badge, so the pointer is null for the user's own.
    if (m_badge) {
        m_badge->setFont(t.bodyFont(10, 600));
        // The background is written with its alpha as eight hex digits, alpha first, which is how
        // Qt style sheets read a translucent colour.
        m_badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 0 4px;")
                                   .arg(t.primary.name(), withOpacity(t.primary, 0.14).name(QColor::HexArgb)));
        m_badge->setText(localizeText(QStringLiteral("官方")));
    }
    m_time->setFont(t.numberFont(11));
    setInk(m_time, t.textMuted);
    m_time->setText(messageTimeText(m_message));
    m_content->setFont(t.bodyFont(13.5));
    setInk(m_content, t.text);
    m_content->setText(ticketText(m_message, "content"));
    fitBubble();
    update();
}

void TicketMessageBubble::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitBubble();
}

// A wrapping label has no natural width of its own, so the bubble is given one: as wide as its
// longest line, but no wider than the row allows.
void TicketMessageBubble::fitBubble()
{
    const QMargins outer = layout()->contentsMargins();
    // What is left after the margins, the avatar and the gap beside it. With the bubble 540 wide,
    // an own message has 540 - 36 - 32 - 10 = 462 and a staff message 470.
    const int room = width() - outer.left() - outer.right() - kAvatar - layout()->spacing();
    const QMargins inner = m_bubble->layout()->contentsMargins();
    const QFontMetrics fm(m_content->font());
    int longest = 0;
    // Each typed line is measured alone, because the widest one decides the width; the whole text
    // measured as one would make several short lines look like one long one.
    for (const QString& line : m_content->text().split(QLatin1Char('\n')))
        longest = std::max(longest, fm.horizontalAdvance(line));
    const int wanted = longest + inner.left() + inner.right() + 2;
    // A longest line of 300 wants 300 + 24 + 2 = 326 and gets it in a room of 462; one of 700
    // wants 726, is cut to 462 and wraps. The floor of 40 covers an empty text and the early calls
    // when the widget is still narrow.
    const int w = std::max(40, std::min(wanted, room));
    // The width is set only when it differs. fitBubble runs from resizeEvent, and setting it each
    // time would ask for a new layout with every resize.
    if (m_bubble->width() != w || m_bubble->minimumWidth() != w)
        m_bubble->setFixedWidth(w);
}

// --- Reply field ----------------------------------------------------------------------------------------

TicketReplyField::TicketReplyField(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("ticketReplyField"));
    setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next control instead of typing a tab character, so the composer can be
    // worked from the keyboard.
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QPlainTextEdit, QPlainTextEdit:focus { background: transparent; border: none; padding: 0px; margin: 0px; }"));
    // The document reports a new size when lines are added, removed or wrapped differently, so the
    // field grows and shrinks while the user types.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { fitHeight(); });
    fitHeight();
}

// Works out the height that shows all lines, from one line up to the maximum. Beyond that the
// height stays and the vertical scroll bar appears.
int TicketReplyField::wantedHeight() const
{
    // For a plain text document the layout's height counts lines.
    const int lines = std::max(1, int(std::lround(document()->documentLayout()->documentSize().height())));
    const QFontMetrics fm(font());
    // What lies around the text: the frame, margins and any padding a style sheet gives.
    const int chrome = std::max(0, height() - viewport()->height());
    // With a line spacing of 20 and a document margin of 4, three lines need 60 + 8 = 68 plus
    // whatever surrounds the viewport. One line needs only 28 and is raised to 34.
    const int h = lines * fm.lineSpacing() + int(std::ceil(2 * document()->documentMargin())) + chrome;
    return std::clamp(h, 34, kMaxHeight);
}

void TicketReplyField::fitHeight()
{
    const int h = wantedHeight();
    // Setting an equal height is skipped. The call resizes the field, resizeEvent comes back here,
    // and the chain ends once the height no longer changes.
    if (h != height())
        setFixedHeight(h);
}

void TicketReplyField::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width wraps the lines anew; the frame's share is known only once laid out.
    fitHeight();
}

void TicketReplyField::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    // The hint is painted in the viewport's font, which a style sheet leaves at the default.
    if (event->type() == QEvent::FontChange) {
        viewport()->setFont(font());
        fitHeight();
    }
}

// Both size hints use the same height as fitHeight, so the layout and the fixed height agree.
QSize TicketReplyField::sizeHint() const
{
    return {200, wantedHeight()};
}

QSize TicketReplyField::minimumSizeHint() const
{
    return {60, wantedHeight()};
}

// Return and Enter send, and with Shift they start a new line. Both cases stop here, so the base
// class does not add a line break of its own; all other keys go on to it.
void TicketReplyField::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (event->modifiers() & Qt::ShiftModifier) {
            // The newline becomes a new text block, which raises the line count that wantedHeight
            // reads. textCursor() returns a copy, but inserting through it still edits the
            // document itself.
            textCursor().insertText(QStringLiteral("\n"));
        } else {
            Q_EMIT sendRequested();
        }
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// --- The page --------------------------------------------------------------------------------------------

struct TicketDetailPage::Send {
    // The state of one reply on its way out. The callbacks share it through a shared_ptr, so it
    // lives until the last of them is done and does not depend on the composer's fields.
    QString text;
    QStringList paths;
    // Index of the next path to upload. It moves on before the upload starts, so a failed image is
    // passed over and not tried again.
    qsizetype next = 0;
    // Addresses of the images that were uploaded, in the order they were staged; failed ones leave
    // no gap.
    QStringList urls;
    int failures = 0;
    std::int64_t ticketId = 0;
};

TicketDetailPage::TicketDetailPage(Json ticket, std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), m_ticket(std::move(ticket)), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("TicketDetailPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    // The loading page is added first and the conversation second, because refresh picks them by
    // index, 0 and 1.
    auto* loading = new QWidget(m_stack);
    auto* lc = new QVBoxLayout(loading);
    auto* spinner = new ProgressSpinner(32, loading);
    spinner->setObjectName(QStringLiteral("conversationSpinner"));
    lc->addStretch(1);
    lc->addWidget(spinner, 0, Qt::AlignHCenter);
    lc->addStretch(1);
    m_stack->addWidget(loading);

    auto* main = new QWidget(m_stack);
    auto* mc = new QVBoxLayout(main);
    mc->setContentsMargins(0, 0, 0, 0);
    mc->setSpacing(0);
    m_scroll = new QScrollArea(main);
    m_scroll->setObjectName(QStringLiteral("conversationScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_column = new QWidget(m_scroll);
    m_rows = new QVBoxLayout(m_column);
    m_rows->setContentsMargins(20, 16, 20, 16);
    m_rows->setSpacing(14);
    m_scroll->setWidget(m_column);
    // The wheel and mouse presses over the conversation arrive at the viewport and not at the
    // page, so the page filters them there.
    m_scroll->viewport()->installEventFilter(this);
    mc->addWidget(m_scroll, 1);
    auto* rule = new ThinDivider(main);
    rule->setFixedHeight(1);
    mc->addWidget(rule);

    m_replyArea = new QStackedWidget(main);
    m_replyArea->setObjectName(QStringLiteral("replyArea"));
    // The lock notice of a closed ticket.
    m_lock = new QWidget(m_replyArea);
    m_lock->setObjectName(QStringLiteral("ticketLockNotice"));
    auto* lr = new QHBoxLayout(m_lock);
    lr->setContentsMargins(20, 14, 20, 16);
    lr->setSpacing(8);
    lr->addStretch(1);
    m_lockIcon = new QLabel(m_lock);
    m_lockIcon->setFixedSize(16, 16);
    lr->addWidget(m_lockIcon);
    m_lockText = new QLabel(m_lock);
    m_lockText->setTextFormat(Qt::PlainText);
    m_lockText->setWordWrap(true);
    lr->addWidget(m_lockText);
    lr->addStretch(1);
    m_replyArea->addWidget(m_lock);
    // The composer.
    m_composer = new QWidget(m_replyArea);
    m_composer->setObjectName(QStringLiteral("ticketComposer"));
    auto* cc = new QVBoxLayout(m_composer);
    cc->setContentsMargins(16, 10, 16, 14);
    cc->setSpacing(8);
    StagedScreenshotStrip::Options strip;
    strip.thumbSize = kStagedThumbSize;
    strip.maxCount = kMaxStaged;
    // The strip shows no add tile of its own, as the button beside the field does that job.
    strip.addTile = false;
    strip.onRemove = [this](int index) { removeStaged(index); };
    strip.onOpen = [this](const QString& path) { showImagePreviewDialog(this, path); };
    m_strip = new StagedScreenshotStrip(strip, m_composer);
    m_strip->setObjectName(QStringLiteral("replyScreenshots"));
    cc->addWidget(m_strip);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_add = new IconButton("add_photo_alternate", 36, 22, m_composer);
    m_add->setObjectName(QStringLiteral("replyAddImage"));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setInk([] { return ThemeTokens::current().primary; });
    connect(m_add, &QAbstractButton::clicked, this, [this] { pickReplyScreenshot(); });
    row->addWidget(m_add, 0, Qt::AlignBottom);
    m_field = new TicketReplyField;
    m_fieldFrame = new ReplyFieldFrame(m_field, m_composer);
    m_field->installEventFilter(this);
    connect(m_field, &TicketReplyField::sendRequested, this, [this] {
        // The field's send key does nothing while a send runs.
        if (!m_sending)
            sendReply();
    });
    row->addWidget(m_fieldFrame, 1);
    auto* send = new SendButton(m_composer);
    // The header knows the button only as its base type, because SendButton is local to this
    // source; updateComposer casts it back.
    m_send = send;
    connect(send, &QAbstractButton::clicked, this, [this] { sendReply(); });
    row->addWidget(send, 0, Qt::AlignBottom);
    cc->addLayout(row);
    m_replyArea->addWidget(m_composer);
    mc->addWidget(m_replyArea);
    m_stack->addWidget(main);

    RefreshHub::instance().add(this, this);
    // The rows must exist before the first refresh, which writes to the divider label without a
    // check. loadConversation comes last because it calls refresh itself.
    buildConversation();
    refresh();
    loadConversation();
}

QAbstractButton* TicketDetailPage::addImageButton() const
{
    return m_add;
}

bool TicketDetailPage::isClosed() const
{
    return isClosedTicket(m_ticket);
}

// Asks the service for the ticket and its messages and shows the spinner meanwhile. It runs once
// at the start and again after each reply that was sent, so the user's new message appears as the
// server returns it.
void TicketDetailPage::loadConversation()
{
    const std::int64_t id = ticketIdOf(m_ticket).value_or(0);
    // A missing id counts as 0 and is handled like any other id that is not positive.
    if (id <= 0) {
        // Nothing to ask for: what the list gave is what there is.
        if (m_loading) {
            m_loading = false;
            buildConversation();
            refresh();
            Q_EMIT conversationShown();
        }
        return;
    }
    m_loading = true;
    // Each request takes a new number, and an answer is used only if its number is still the
    // latest. If request 4 is under way when request 5 starts, the answer to 4 is dropped and
    // cannot overwrite the newer one.
    const int generation = ++m_loadGeneration;
    refresh();
    QPointer<TicketDetailPage> self(this);
    TicketService::fetchMessages(id, this, [self, generation](std::optional<Json> answer) {
        if (!self || generation != self->m_loadGeneration)
            return;
        // A failed request, or an answer that is not an object, leaves the ticket and messages as
        // they were, and the page shows those again instead of an error.
        if (answer && answer->is_object()) {
            // The answer's ticket replaces the one from the list, so a ticket closed in the
            // meantime brings up the lock notice at the next refresh.
            if (const auto it = answer->find("ticket"); it != answer->end() && it->is_object())
                self->m_ticket = *it;
            // The messages are cleared for any object answer, so one without a message list shows
            // the empty hint. Entries that are not objects are skipped.
            self->m_messages.clear();
            if (const auto it = answer->find("messages"); it != answer->end() && it->is_array())
                for (const Json& m : *it)
                    if (m.is_object())
                        self->m_messages << m;
        }
        // The flag is cleared before refresh, which reads it to choose the page; the other way
        // round the spinner would stay.
        self->m_loading = false;
        self->buildConversation();
        self->refresh();
        // After the new rows are laid out.
        QTimer::singleShot(0, self, [self] {
            if (!self)
                return;
            self->scrollToLastMessage();
            Q_EMIT self->conversationShown();
        });
    });
}

void TicketDetailPage::scrollToLastMessage()
{
    // The layout is brought up to date first, since the scroll bar's maximum depends on the height
    // of the column.
    m_column->layout()->activate();
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // An animation still running is stopped, or two of them would pull the bar to different
    // places.
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    auto* a = new QVariantAnimation(this);
    m_scrollAnimation = a;
    a->setStartValue(bar->value());
    // The target is read once, so rows that grow during the animation do not move it.
    a->setEndValue(bar->maximum());
    a->setDuration(kScrollMs);
    a->setEasingCurve(easeOutCurve());
    connect(a, &QVariantAnimation::valueChanged, bar, [bar](const QVariant& v) { bar->setValue(v.toInt()); });
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

// Replaces all rows with ones made from m_ticket and m_messages. The new divider and hint labels
// have no text yet, so callers run refresh afterwards.
void TicketDetailPage::buildConversation()
{
    // takeAt hands the layout item to the caller, who must delete it; the widget in it is separate
    // and belongs to the column. Spacings and the stretch have no widget. deleteLater puts off the
    // widget's end until control is back in the event loop.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_bubbles.clear();
    // The old hint is on its way out, and refresh tests this pointer, so it must be null unless a
    // new hint is made below.
    m_emptyHint = nullptr;
    m_headerCard = new TicketHeaderCard(m_ticket, m_column);
    m_rows->addWidget(m_headerCard);
    m_divider = new QWidget(m_column);
    auto* dr = new QHBoxLayout(m_divider);
    dr->setContentsMargins(0, 4, 0, 4);
    dr->setSpacing(10);
    dr->addWidget(new ThinDivider(m_divider), 1);
    m_dividerLabel = new QLabel(m_divider);
    m_dividerLabel->setTextFormat(Qt::PlainText);
    dr->addWidget(m_dividerLabel);
    dr->addWidget(new ThinDivider(m_divider), 1);
    m_rows->addWidget(m_divider);
    if (m_messages.isEmpty()) {
        m_emptyHint = wrappedLabel(m_column, "conversationEmptyHint");
        m_emptyHint->setAlignment(Qt::AlignCenter);
        m_rows->addSpacing(24);
        m_rows->addWidget(m_emptyHint);
    } else {
        for (const Json& message : std::as_const(m_messages)) {
            auto* bubble = new TicketMessageBubble(message, m_column);
            m_rows->addWidget(bubble);
            m_bubbles << bubble;
        }
    }
    // The stretch takes the spare height, so a short conversation stays at the top instead of
    // spreading over the view.
    m_rows->addStretch(1);
}

// Brings texts, fonts, colours and the visible pages in line with the current theme, language and
// state. The header card and the bubbles do this for themselves through the hub.
void TicketDetailPage::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_stack->setCurrentIndex(m_loading ? 0 : 1);
    // A closed ticket shows the lock notice in place of the composer. The composer is only hidden,
    // so what was typed is still there if the ticket turns out to be open after a load.
    m_replyArea->setCurrentWidget(isClosed() ? m_lock : m_composer);
    m_dividerLabel->setFont(t.bodyFont(12, 600));
    setInk(m_dividerLabel, t.textMuted);
    m_dividerLabel->setText(localizeText(QStringLiteral("沟通记录")));
    if (m_emptyHint) {
        m_emptyHint->setFont(t.bodyFont(13));
        setInk(m_emptyHint, t.hint);
        m_emptyHint->setText(localizeText(QStringLiteral("官方客服正在处理中，您可随时在下方补充更多线索...")));
    }
    m_lockIcon->setPixmap(materialIconPixmap("lock_outline", 16, t.textMuted, devicePixelRatioF()));
    m_lockText->setFont(t.bodyFont(13));
    setInk(m_lockText, t.textMuted);
    m_lockText->setText(localizeText(QStringLiteral("该工单已关闭，如需继续咨询请重新提交工单")));
    m_field->setFont(t.bodyFont(14));
    m_field->setPlaceholderText(localizeText(QStringLiteral("追加线索或回复官方客服...")));
    // The palette is read, changed in two roles and set again, so the other roles keep their
    // values.
    QPalette pal = m_field->palette();
    pal.setColor(QPalette::Text, t.text);
    pal.setColor(QPalette::PlaceholderText, t.hint);
    m_field->setPalette(pal);
    m_add->setToolTip(localizeText(QStringLiteral("添加截图附件 (最多4张)")));
    m_add->setAccessibleName(m_add->toolTip());
    m_send->setAccessibleName(localizeText(QStringLiteral("发送")));
    updateComposer();
}

// Brings the composer in line with m_staged and m_sending. Code that changes either of them calls
// this afterwards, as nothing else updates the strip, the add button and the send button.
void TicketDetailPage::updateComposer()
{
    m_strip->setPaths(m_staged);
    m_strip->setVisible(!m_staged.isEmpty());
    m_add->setEnabled(m_staged.size() < kMaxStaged);
    static_cast<SendButton*>(m_send)->setBusy(m_sending);
    m_fieldFrame->update();
}

// Without the focus in the field nothing happens, so a click elsewhere does not take the focus
// from some other control.
void TicketDetailPage::clearFieldFocus()
{
    if (!m_field->hasFocus())
        return;
    m_field->clearFocus();
    // The keys go to the window again (Escape closes a dialog), not to the next control.
    if (QWidget* w = window())
        w->setFocus();
}

void TicketDetailPage::mousePressEvent(QMouseEvent* event)
{
    // A click beside the field takes the focus off it.
    clearFieldFocus();
    QWidget::mousePressEvent(event);
}

// Only watches: the events go on to the base class and are not swallowed, so the field still gets
// its focus and the wheel still scrolls.
bool TicketDetailPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_fieldFrame->update();
    // Moving the conversation puts the field away.
    if (watched == m_scroll->viewport() && (event->type() == QEvent::Wheel || event->type() == QEvent::MouseButtonPress))
        clearFieldFocus();
    return QWidget::eventFilter(watched, event);
}

void TicketDetailPage::removeStaged(int index)
{
    // An index outside the list is ignored, so a late removal of an image that is already gone
    // does no harm.
    if (index < 0 || index >= m_staged.size())
        return;
    m_staged.removeAt(index);
    updateComposer();
}

// Lets the user pick one image and adds it to the staged ones. Nothing is uploaded yet; that waits
// for the send.
void TicketDetailPage::pickReplyScreenshot()
{
    clearFieldFocus();
    if (m_staged.size() >= kMaxStaged) {
        showInfoToast(QStringLiteral("最多添加 4 张截图附件"));
        return;
    }
    TicketImagePick pick;
    pick.multiple = false;
    pick.maxCount = 1;
    pick.limits = TicketImageLimits{85, 1600, std::nullopt};
    QPointer<TicketDetailPage> self(this);
    pickTicketImages(this, pick, this, [self](std::optional<QStringList> picked) {
        if (!self)
            return;
        // No value means that picking failed and is reported, while an empty list means that
        // nothing was chosen and passes silently.
        if (!picked) {
            showInfoToast(QStringLiteral("选择图片失败"));
            return;
        }
        // The count is checked a second time because the list may have filled up while the picker
        // was open.
        if (picked->isEmpty() || self->m_staged.size() >= kMaxStaged)
            return;
        self->m_staged << picked->first();
        self->updateComposer();
    });
}

// Checks the reply and starts the chain of uploads. Once m_sending is set, each way out of the
// chain must clear it, or the composer would stay locked.
void TicketDetailPage::sendReply()
{
    clearFieldFocus();
    if (m_sending)
        return;
    // Surrounding blanks are cut off, so a field with only spaces or line breaks counts as empty
    // and needs an image to be sent.
    const QString text = m_field->toPlainText().trimmed();
    if (text.isEmpty() && m_staged.isEmpty()) {
        showInfoToast(QStringLiteral("请输入回复内容或添加图片"));
        return;
    }
    const std::int64_t id = ticketIdOf(m_ticket).value_or(0);
    if (id <= 0) {
        // No ticket to answer: nothing is uploaded for a reply that cannot go anywhere.
        showErrorToast(QStringLiteral("回复发送失败，请稍后重试"));
        return;
    }
    m_sending = true;
    updateComposer();
    auto send = std::make_shared<Send>();
    send->text = text;
    // The paths are copied, because images can still be added or removed while the uploads run and
    // that must not shift the index in uploadNext.
    send->paths = m_staged;
    send->ticketId = id;
    uploadNext(send);
}

// Uploads one image and calls itself from the callback until none is left. Going one by one keeps
// the addresses in the order of the images. A reply without images goes straight to finishUploads.
void TicketDetailPage::uploadNext(const std::shared_ptr<Send>& send)
{
    if (send->next >= send->paths.size()) {
        finishUploads(send);
        return;
    }
    const QString path = send->paths.at(send->next++);
    QPointer<TicketDetailPage> self(this);
    uploadImage(path, this, [self, send](std::optional<QString> url) {
        // If the page is gone the chain ends here: no further image is uploaded and the reply is
        // not posted.
        if (!self)
            return;
        if (url)
            send->urls << *url;
        else
            ++send->failures;
        self->uploadNext(send);
    });
}

// Posts the reply with whatever was uploaded. Of three images with one failure, two are sent and
// the toast reports 1; if all fail but there is text, the text goes out alone.
void TicketDetailPage::finishUploads(const std::shared_ptr<Send>& send)
{
    // With no text and no uploaded image there is nothing to post. The staged images stay, so the
    // user can press send again.
    if (send->failures > 0 && send->urls.isEmpty() && send->text.isEmpty()) {
        m_sending = false;
        updateComposer();
        showInfoToast(QStringLiteral("截图上传失败，请重试"));
        return;
    }
    // A reply of images alone gets a fixed sentence, so the content is never empty.
    const QString content = send->text.isEmpty() ? QStringLiteral("【发送了截图附件】") : send->text;
    QPointer<TicketDetailPage> self(this);
    TicketService::reply(content, send->urls, send->ticketId, this, [self, send](bool ok) {
        if (!self)
            return;
        self->m_sending = false;
        // The text and the staged images are kept when the post fails. Sending again starts with a
        // new Send, so the images are uploaded once more.
        if (!ok) {
            self->updateComposer();
            showErrorToast(QStringLiteral("回复发送失败，请稍后重试"));
            return;
        }
        if (send->failures == 0)
            showSuccessToast(QStringLiteral("回复已发送"));
        else
            showWarningToast(QString::number(send->failures) + QLatin1Char(' ') + QStringLiteral("张截图上传失败，已发送成功部分"));
        self->m_field->clear();
        self->m_staged.clear();
        self->updateComposer();
        // The owner is told before the conversation is loaded again, and only for a reply that was
        // accepted.
        if (self->m_onChanged)
            self->m_onChanged();
        self->loadConversation();
    });
}

} // namespace tavo

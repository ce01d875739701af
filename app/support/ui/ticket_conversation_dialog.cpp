/*
 * Puts a ticket's detail page under a titled header inside a rounded card and shows it as a dialog
 * sized to its host window. The page does the loading and the replying; the dialog passes it the
 * ticket and the callback and closes when the header asks for it.
 */
#include "support/ui/ticket_conversation_dialog.h"

#include "support/ui/ticket_detail_page.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/dialog_header.h"
#include "widgets/ui/surface_card.h"
#include "widgets/ui/thin_divider.h"

#include <QVBoxLayout>
#include <cmath>

namespace tavo {

int TicketConversationDialog::maxHeightFor(int windowHeight)
{
    // A window 700 high wants 595, one 900 high wants 765 and is held to 720, and one 500 high is
    // raised to 520, which the next line cuts to 484.
    const int wanted = int(std::lround(std::clamp(0.85 * windowHeight, 520.0, 720.0)));
    return std::min(wanted, std::max(320, windowHeight - 16));
}

TicketConversationDialog::TicketConversationDialog(QWidget* context, Json ticket, std::function<void()> onChanged)
    : BarrierDialog(context, popInDialogOptions())
{
    setObjectName(QStringLiteral("TicketConversationDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SurfaceCard(20, 0, this);
    card->setObjectName(QStringLiteral("ticketConversationCard"));
    m_card = card;
    outer->addWidget(card);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_header = new DialogHeader("forum", [] { return QColor::fromRgb(0x3B82F6); }, QStringLiteral("工单沟通记录"),
                                QStringLiteral("关闭"), card);
    m_header->setObjectName(QStringLiteral("ticketConversationHeader"));
    m_header->setContentsMargins(20, 16, 16, 10);
    connect(m_header, &DialogHeader::closeRequested, this, [this] { dismiss(); });
    col->addWidget(m_header);
    col->addWidget(new ThinDivider(card));
    m_page = new TicketDetailPage(std::move(ticket), std::move(onChanged), card);
    col->addWidget(m_page, 1);
    // Without a host window the size is worked out for 1440 × 900, giving 580 × 720.
    const QWidget* host = hostWindow();
    const int hostH = host ? host->height() : 900;
    const int hostW = host ? host->width() : 1440;
    setFixedSize(std::min(kWidth, hostW - 16), maxHeightFor(hostH));
    setAnimatedWidget(card);
    RefreshHub::instance().add(this, this);
    // The keys go to the dialog (Escape closes it); no control starts out with the focus ring.
    setFocus();
}

// The card alone is repainted, since the page registers itself with the hub.
void TicketConversationDialog::refresh()
{
    m_card->update();
}

// The constructor takes the ticket by value, so the page can later replace its own copy without
// touching the caller's.
TicketConversationDialog* showTicketConversationDialog(QWidget* context, const Json& ticket, std::function<void()> onChanged)
{
    auto* dialog = new TicketConversationDialog(context, ticket, std::move(onChanged));
    dialog->present();
    return dialog;
}

} // namespace tavo

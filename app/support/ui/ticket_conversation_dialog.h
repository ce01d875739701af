#pragma once
// A ticket's conversation as a dialog: a card 580 wide and at most clamp(0.85 × the window's
// height, 520, 720) high, "工单沟通记录" with a close button over the ticket's detail page. It
// closes without an answer.
#include "base/json_reader.h"
#include "base/refresh_hub.h"
#include "widgets/ui/barrier_dialog.h"

#include <functional>

namespace tavo {

class DialogHeader;
class TicketDetailPage;

class TicketConversationDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kWidth = 580;

    // onChanged runs after each reply sent from the dialog.
    TicketConversationDialog(QWidget* context, Json ticket, std::function<void()> onChanged);

    TicketDetailPage* page() const { return m_page; }
    DialogHeader* header() const { return m_header; }
    QWidget* card() const { return m_card; }
    // clamp(0.85 × height, 520, 720), never beyond the window itself.
    static int maxHeightFor(int windowHeight);
    void refresh() override;

private:
    QWidget* m_card;
    DialogHeader* m_header;
    TicketDetailPage* m_page;
};

TicketConversationDialog* showTicketConversationDialog(QWidget* context, const Json& ticket,
                                                       std::function<void()> onChanged);

} // namespace tavo

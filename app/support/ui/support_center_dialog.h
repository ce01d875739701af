#pragma once
// The support centre as a dialog: a frosted card 540 wide and at most clamp(0.88 × the window's
// height, 520, 740) high holding the embedded support page. It answers true only when a
// submission ends with "完成"; its header's close button, the barrier and Escape give no answer.
#include "base/refresh_hub.h"
#include "widgets/ui/barrier_dialog.h"

namespace tavo {

class BlurredBackdropCard;
class SupportPage;

class SupportCenterDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kWidth = 540;
    static constexpr qreal kBlurSigma = 24;

    SupportCenterDialog(QWidget* context, int initialTab = 0);

    SupportPage* page() const { return m_page; }
    BlurredBackdropCard* card() const { return m_card; }
    // clamp(0.88 × height, 520, 740), never beyond the window itself.
    static int maxHeightFor(int windowHeight);
    void refresh() override;

private:
    BlurredBackdropCard* m_card;
    SupportPage* m_page;
};

} // namespace tavo

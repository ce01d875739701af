/*
 * Puts the embedded support page into a blurred card and sizes the dialog to its host window. The
 * page asks to be closed by signal: closeRequested becomes a dismissal, finished an Accepted
 * result, which showSupportCenterDialog reports as true.
 */
#include "support/ui/support_center_dialog.h"

#include "support/ui/support_page.h"
#include "widgets/ui/blurred_backdrop_card.h"
#include "widgets/ui/overlay_host.h"

#include <QVBoxLayout>
#include <cmath>

namespace tavo {

// A window 900 high wants 792 and gets 740; 700 gives 616. At 500 the wanted 440 is raised to 520
// and then cut to 500 - 16 = 484. Below 336 the floor of 320 applies.
int SupportCenterDialog::maxHeightFor(int windowHeight)
{
    const int wanted = int(std::lround(std::clamp(0.88 * windowHeight, 520.0, 740.0)));
    return std::min(wanted, std::max(320, windowHeight - 16));
}

SupportCenterDialog::SupportCenterDialog(QWidget* context, int initialTab)
    : BarrierDialog(context, popInDialogOptions())
{
    setObjectName(QStringLiteral("SupportCenterDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new BlurredBackdropCard(20, kBlurSigma, this);
    m_card->setObjectName(QStringLiteral("supportCenterCard"));
    m_card->setFill(QColor(255, 255, 255, 242), QColor(15, 23, 42, 191));
    m_card->captureBehind(hostWindow());
    outer->addWidget(m_card);
    auto* col = new QVBoxLayout(m_card);
    col->setContentsMargins(0, 0, 0, 0);
    m_page = new SupportPage(true, initialTab, m_card);
    col->addWidget(m_page);
    connect(m_page, &SupportPage::closeRequested, this, [this] { dismiss(); });
    connect(m_page, &SupportPage::finished, this, [this] { closeWithResult(QDialog::Accepted); });
    const QWidget* host = hostWindow();
    // Without a host the fallbacks lead to the full 540 × 740.
    const int hostH = host ? host->height() : 900;
    const int hostW = host ? host->width() : 1440;
    setFixedSize(std::min(kWidth, hostW - 16), maxHeightFor(hostH));
    setAnimatedWidget(m_card);
    RefreshHub::instance().add(this, this);
    // The keys go to the dialog (Escape closes it); no control starts out with the focus ring.
    setFocus();
}

void SupportCenterDialog::refresh()
{
    m_card->update();
}

} // namespace tavo

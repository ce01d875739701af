#include "account/ui/account_card_dialog.h"

#include "platform/haptics.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/dialog_header.h"
#include "widgets/ui/frosted_card.h"
#include "widgets/ui/overlay_host.h"

#include <QEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tavo {

namespace {
// Room around the card for the transition's overshoot.
constexpr int kAccountCardRoom = 16;
constexpr int kAccountCardPadH = 24;
constexpr int kAccountCardPadTop = 20;
constexpr int kAccountCardPadBottom = 24;
constexpr int kAccountHeaderGap = 16;

// A scroll area as high as its content, up to what the window leaves for it.
class FittedScrollArea : public QScrollArea {
public:
    // contentWidth: the width the content gets (the card's is fixed); room: the most height.
    FittedScrollArea(std::function<int()> contentWidth, std::function<int()> room, QWidget* parent)
        : QScrollArea(parent), m_contentWidth(std::move(contentWidth)), m_room(std::move(room))
    {
    }
    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), fittedHeight()}; }
    QSize minimumSizeHint() const override { return {QScrollArea::minimumSizeHint().width(), fittedHeight()}; }

private:
    int fittedHeight() const
    {
        const QWidget* content = widget();
        if (!content)
            return 0;
        const int w = m_contentWidth();
        const int wanted = content->hasHeightForWidth() ? content->heightForWidth(w) : content->sizeHint().height();
        return qMax(80, qMin(wanted, m_room()));
    }
    std::function<int()> m_contentWidth;
    std::function<int()> m_room;
};
} // namespace

AccountCardDialog::AccountCardDialog(QWidget* context, Frame frame)
    : BarrierDialog(context, popInDialogOptions(frame.barrierLabel, frame.barrierOpacity)), m_frame(std::move(frame))
{
    setObjectName(m_frame.objectName);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kAccountCardRoom, kAccountCardRoom, kAccountCardRoom, kAccountCardRoom);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    m_card = new FrostedCard(20, this);
    m_card->setFillOpacity(0.85, 0.6);
    const QWidget* host = overlayHostWindow(context);
    m_card->setFixedWidth(qMin(m_frame.width, (host ? host->width() : 1440) - 2 * kAccountCardRoom));
    outer->addWidget(m_card);
    auto* col = new QVBoxLayout(m_card);
    col->setContentsMargins(kAccountCardPadH, kAccountCardPadTop, kAccountCardPadH - 6, kAccountCardPadBottom);
    col->setSpacing(kAccountHeaderGap);
    m_header = new DialogHeader(m_frame.icon, m_frame.accent, m_frame.title, QStringLiteral("关闭"), m_card, m_frame.closeSize);
    connect(m_header, &DialogHeader::closeRequested, this, [this] { dismiss(); });
    // Without a field to start in, the keyboard focus rests on the card, not on the close button.
    m_card->setFocusPolicy(Qt::ClickFocus);
    col->addWidget(m_header);

    m_scroll = new FittedScrollArea([this] { return m_card->width() - 2 * kAccountCardPadH + 6; }, [this] { return bodyRoom(); },
                                    m_card);
    m_scroll->setObjectName(QStringLiteral("accountDialogBody"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAttribute(Qt::WA_TranslucentBackground);
    m_body = new QVBoxLayout(m_content);
    // The scroll bar, when there is one, keeps clear of the content.
    m_body->setContentsMargins(0, 0, 6, 0);
    m_body->setSpacing(14);
    m_scroll->setWidget(m_content);
    // The scroll area fills the widget it is given; the card must show through.
    m_content->setAutoFillBackground(false);
    m_content->installEventFilter(this);
    col->addWidget(m_scroll);
    setAnimatedWidget(m_card);
    RefreshHub::instance().add(this, this);
}

QAbstractButton* AccountCardDialog::closeButton() const
{
    return m_header->closeButton();
}

void AccountCardDialog::refresh()
{
    m_card->update();
    refreshContent();
}

int AccountCardDialog::bodyRoom() const
{
    const QWidget* host = hostWindow();
    const int window = host ? host->height() : 900;
    return int(window * m_frame.maxHeightFactor) - kAccountCardPadTop - kAccountCardPadBottom - kAccountHeaderGap
           - m_header->sizeHint().height() - 2 * kAccountCardRoom;
}

bool AccountCardDialog::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_content && event->type() == QEvent::LayoutRequest)
        || (watched == hostWindow() && event->type() == QEvent::Resize))
        m_scroll->updateGeometry();
    return BarrierDialog::eventFilter(watched, event);
}

QWidget* AccountCardDialog::initialFocus() const
{
    return m_card;
}

void AccountCardDialog::showEvent(QShowEvent* event)
{
    BarrierDialog::showEvent(event);
    QPointer<AccountCardDialog> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && !self->isClosing())
            if (QWidget* w = self->initialFocus())
                w->setFocus(Qt::OtherFocusReason);
    });
    if (m_frame.hapticOnOutsideTap && barrier() && !m_barrierTaps) {
        m_barrierTaps = true;
        connect(barrier(), &DialogBarrier::clicked, this, [] { hapticLightImpact(); });
    }
}

void AccountCardDialog::mousePressEvent(QMouseEvent* event)
{
    // The dialog's window is a little larger than its card: a click beside the card is a click
    // on the barrier.
    if (!m_card->geometry().contains(event->position().toPoint())) {
        if (m_frame.hapticOnOutsideTap)
            hapticLightImpact();
        dismiss();
        return;
    }
    BarrierDialog::mousePressEvent(event);
}

void AccountCardDialog::resizeEvent(QResizeEvent* event)
{
    BarrierDialog::resizeEvent(event);
    // The content grew or shrank: stay centred where the card was.
    if (isVisible() && event->oldSize().isValid()) {
        const QSize delta = event->size() - event->oldSize();
        move(pos() - QPoint(delta.width() / 2, delta.height() / 2));
    }
}

} // namespace tavo

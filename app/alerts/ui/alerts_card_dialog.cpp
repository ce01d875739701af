/*
 * Gives the alerts dialogs a shared frame: one card in a window that follows its size, with shadow
 * room around the visible box and padding inside it. Derived dialogs put their widgets into
 * body(), and a refresh repaints the card before handing over to their refreshContent(). Footer
 * buttons work in two steps: one function stores the variant as a property, and another reads it
 * back whenever the style is rebuilt.
 */
#include "alerts/ui/alerts_card_dialog.h"

#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/surface_card.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace tavo {

namespace {
constexpr int kAlertsShadowRoom = 24;
} // namespace

AlertsCardDialog::AlertsCardDialog(QWidget* context, Frame frame)
    : BarrierDialog(context, frame.barrier), m_frame(std::move(frame))
{
    setObjectName(m_frame.objectName);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Ties the window to the card's size hint, so content that changes size resizes the dialog and
    // brings on resizeEvent().
    outer->setSizeConstraint(QLayout::SetFixedSize);
    m_card = new SurfaceCard(16, kAlertsShadowRoom, this);
    outer->addWidget(m_card);
    setAnimatedWidget(m_card);
    m_body = new QVBoxLayout(m_card);
    const QMargins& p = m_frame.padding;
    m_body->setContentsMargins(kAlertsShadowRoom + p.left(), kAlertsShadowRoom + p.top(), kAlertsShadowRoom + p.right(),
                               kAlertsShadowRoom + p.bottom());
    m_body->setSpacing(12);
    // A width of 360 makes the widget 408 wide; the body margins take the same 24 per side back,
    // leaving 320 for content with the default padding.
    m_card->setFixedWidth(m_frame.width + 2 * kAlertsShadowRoom);
    if (m_frame.height > 0)
        setCardHeight(m_frame.height);
    // No refresh() runs in this constructor body: it would reach the empty refreshContent() here,
    // not the derived one.
    RefreshHub::instance().add(this, this);
}

QWidget* AlertsCardDialog::card() const
{
    return m_card;
}

void AlertsCardDialog::setCardHeight(int height)
{
    m_frame.height = height;
    m_card->setFixedHeight(height + 2 * kAlertsShadowRoom);
}

void AlertsCardDialog::resizeEvent(QResizeEvent* event)
{
    BarrierDialog::resizeEvent(event);
    // The content grew or shrank: stay centred where the card was.
    if (isVisible() && event->oldSize().isValid()) {
        // Growing by 40 in height moves the window up 20.
        const QSize delta = event->size() - event->oldSize();
        move(pos() - QPoint(delta.width() / 2, delta.height() / 2));
    }
}

void AlertsCardDialog::refresh()
{
    m_card->update();
    refreshContent();
}

QAbstractButton* makeIconTextButton(MaterialIconName icon, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setIcon(materialIcon(icon, ThemeTokens::current().primary));
    b->setCursor(Qt::PointingHandCursor);
    // Keeps Enter in a dialog from pressing this button merely because it is a push button.
    b->setAutoDefault(false);
    return b;
}

QPushButton* makeFooterButton(const char* variant, const QString& objectName, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(objectName);
    b->setProperty(kButtonVariantProperty, QString::fromLatin1(variant));
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

void styleFooterButton(QPushButton* button)
{
    const ThemeTokens& t = ThemeTokens::current();
    QString css = QStringLiteral("QPushButton { padding: 0px 18px; font-size: %1px; min-height: 36px; max-height: 36px; }")
                      .arg(qRound(t.scaled(14)));
    // Focus takes 2 pixels off each side (padding 18 to 16, height 36 to 32), so a ring of that
    // width leaves the outer size unchanged.
    const QString variant = button->property(kButtonVariantProperty).toString();
    // The focus ring of the filled buttons is drawn inside their box.
    if (variant == QLatin1String("filled") || variant == QLatin1String("danger"))
        css += QStringLiteral(" QPushButton:focus { padding: 0px 16px; min-height: 32px; max-height: 32px; }");
    button->setStyleSheet(css);
}

} // namespace tavo

/*
 * Builds the frame shared by the group dialogs and the height-capped list they can put in it. A
 * subclass sets the title and primary text and fills body(); refresh() then styles the frame and
 * hands over to refreshContent(). Cancel is connected here, while a click on the primary button is
 * left for others to connect. save() runs a request with that button off and closes the dialog on
 * success. CappedScrollArea reports its content's height up to a limit, and since the dialog's
 * layout follows its size hint, the card grows and shrinks with the rows.
 */
#include "watchlist/ui/group_dialog.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/surface_card.h"

#include <QEvent>
#include <QResizeEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tavo {

namespace {
// Empty border around the card, inside the dialog, where the shadow is painted; margins and widths
// have to include it.
constexpr int kGroupDialogShadowRoom = 24;
constexpr int kSidePadding = 22;
constexpr int kIconSize = 20;
} // namespace

// refresh() is not called here, since refreshContent() would not reach a subclass's override
// during base construction. The title and the cancel text stay empty until refresh() has run on
// the finished dialog.
GroupDialog::GroupDialog(QWidget* context, const QString& objectName, int contentWidth)
    : BarrierDialog(context, BarrierOptions{QColor(0, 0, 0, 138), objectName, 150, true, std::nullopt}),
      m_contentWidth(contentWidth)
{
    setObjectName(objectName);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetFixedSize); // as high as what the body shows now
    m_card = new SurfaceCard(16, kGroupDialogShadowRoom, this);
    outer->addWidget(m_card);
    setAnimatedWidget(m_card);
    auto* col = new QVBoxLayout(m_card);
    col->setContentsMargins(kGroupDialogShadowRoom + kSidePadding, kGroupDialogShadowRoom + 20, kGroupDialogShadowRoom + kSidePadding, kGroupDialogShadowRoom + 16);
    col->setSpacing(14);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_icon = new QLabel(m_card);
    m_icon->setObjectName(QStringLiteral("groupDialogIcon"));
    m_icon->setFixedSize(kIconSize, kIconSize);
    m_icon->hide();
    titleRow->addWidget(m_icon, 0, Qt::AlignTop);
    m_title = new ElidedLabel(2, m_card);
    m_title->setObjectName(QStringLiteral("groupDialogTitle"));
    titleRow->addWidget(m_title, 1);
    col->addLayout(titleRow);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(10);
    col->addLayout(m_body);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new QPushButton(m_card);
    m_cancel->setObjectName(QStringLiteral("groupDialogCancel"));
    m_cancel->setProperty(kButtonVariantProperty, QStringLiteral("text"));
    // With auto default off on both buttons, Enter in a field of the body does not press one of
    // them by itself.
    m_cancel->setAutoDefault(false);
    m_primary = new QPushButton(m_card);
    m_primary->setObjectName(QStringLiteral("groupDialogPrimary"));
    m_primary->setProperty(kButtonVariantProperty, QStringLiteral("filled"));
    m_primary->setAutoDefault(false);
    for (QPushButton* b : {m_cancel, m_primary}) {
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    col->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeWithResult(QDialog::Rejected); });

    // A content width of 300 makes the card 300 + 2 * (24 + 22) = 392 wide.
    m_card->setFixedWidth(contentWidth + 2 * (kGroupDialogShadowRoom + kSidePadding));
    RefreshHub::instance().add(this, this);
}

// A widget's first resize has an invalid old size, so the initial placing is left alone, as are
// changes while hidden.
void GroupDialog::resizeEvent(QResizeEvent* event)
{
    BarrierDialog::resizeEvent(event);
    // The body grew or shrank (a list loaded, a field came): stay centred where the card was.
    if (isVisible() && event->oldSize().isValid()) {
        // Growing from 300 to 340 high moves the dialog up by 20, half the difference.
        const QSize delta = event->size() - event->oldSize();
        move(pos() - QPoint(delta.width() / 2, delta.height() / 2));
    }
}

// Wraps the text in a function, so it is localized anew at each refresh and not fixed now.
void GroupDialog::setTitle(std::optional<MaterialIconName> icon, const QString& title)
{
    setTitle(icon, [title] { return localizeText(title); });
}

// Only the icon's visibility changes at once; its picture and the title text appear with the next
// refresh().
void GroupDialog::setTitle(std::optional<MaterialIconName> icon, std::function<QString()> title)
{
    m_iconGlyph = icon;
    m_titleText = std::move(title);
    m_icon->setVisible(icon.has_value());
}

// The outcome arrives through the callback, which may run during request() or long after it.
void GroupDialog::save(const std::function<void(std::function<void(bool)>)>& request, std::function<void()> saved)
{
    // Has to come before the request: if the answer came at once, turning the button off
    // afterwards would leave it off for good.
    setSaving(true);
    QPointer<GroupDialog> self(this);
    request([self, saved = std::move(saved)](bool ok) {
        // The user may have dismissed the dialog while the request was under way; the answer is
        // then ignored, and saved does not run even on success.
        if (!self || self->isClosing())
            return;
        // Done before looking at the outcome, so that after a failure the button works for another
        // try.
        self->setSaving(false);
        if (!ok)
            return;
        self->closeWithResult(QDialog::Accepted);
        if (saved)
            saved();
    });
}

void GroupDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_primary->setEnabled(!saving);
}

// Keeps the unlocalized text, from which refresh() makes the shown one again.
void GroupDialog::setPrimaryText(const QString& text)
{
    m_primaryText = text;
    m_primary->setText(localizeText(text));
}

void GroupDialog::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    // The pixmap is made for the label's pixel ratio: at 1.5, the 20-unit icon gets 30 device
    // pixels.
    if (m_iconGlyph)
        m_icon->setPixmap(materialIcon(*m_iconGlyph, t.primary).pixmap(QSize(kIconSize, kIconSize), m_icon->devicePixelRatioF()));
    m_title->setTextFont(t.titleFont(16, 700));
    m_title->setColor(t.text);
    m_title->setText(m_titleText ? m_titleText() : QString());
    // Dialog buttons: 36 high, whatever padding the theme gives its large filled buttons.
    // (Heights in a style sheet are the content's, inside the focus ring's border.)
    const QString compact = QStringLiteral("QPushButton { padding: 0px 18px; font-size: %1px; min-height: 36px; max-height: 36px; }")
                                .arg(qRound(t.scaled(14)));
    // The primary button adds a focus rule that makes up for its 2 px ring: 32 + 2 * 2 = 36 high
    // and 16 + 2 = 18 at each side, so it keeps its size when focused.
    m_cancel->setStyleSheet(compact);
    // The filled button's focus ring is a 2 px border.
    m_primary->setStyleSheet(compact + QStringLiteral(" QPushButton:focus { padding: 0px 16px; min-height: 32px; max-height: 32px; }"));
    m_cancel->setText(localizeText(QStringLiteral("取消")));
    m_primary->setText(localizeText(m_primaryText));
    refreshContent();
}

CappedScrollArea::CappedScrollArea(QWidget* content, int maxHeight, QWidget* parent)
    : QScrollArea(parent), m_maxHeight(maxHeight)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content);
    // setWidget() turns on the content's background filling, so it is switched off after that
    // call; otherwise the card's surface would be covered.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    content->installEventFilter(this);
}

// With a cap of 200, content 120 high gives 120 and content 500 high gives 200, which then
// scrolls. No content gives 0.
QSize CappedScrollArea::sizeHint() const
{
    const QWidget* content = widget();
    const int wanted = content ? content->sizeHint().height() : 0;
    return QSize(QScrollArea::sizeHint().width(), std::min(wanted, m_maxHeight));
}

// The minimum height equals the hint, so a layout does not squeeze the list below it; the width
// may shrink freely.
QSize CappedScrollArea::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

// Watches the content for layout requests, since a change in its height does not by itself make
// the outer layout ask for sizeHint() again.
bool CappedScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // Rows come and go: the list grows or shrinks with them.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace tavo

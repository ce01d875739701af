/*
 * Builds a modal-style card dialog on top of BarrierDialog and a simple placeholder page to put in
 * it. The dialog wraps the content in a card with room for its shadow, and the placeholder's
 * button closes whichever barrier dialog holds it. Opening goes through a static function that
 * connects the close callback and then presents the dialog.
 */
#include "shell/ui/shell_dialog.h"

#include "shell/ui/glyph_tile.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "widgets/ui/surface_card.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

namespace {

// Margin on each side of the card for its shadow. It is added to the content size both in the
// constructor and in targetGeometry, and taken off again by the inner margins; all three must
// agree or the content gets the wrong size.
constexpr int kShellDialogShadowRoom = 24;

} // namespace

ShellDialog::ShellDialog(QWidget* context, QWidget* content, QSize size, const QString& label)
    : BarrierDialog(context, BarrierOptions{QColor(0, 0, 0, 153), label, kTransitionMs, true, std::nullopt}),
      m_content(content), m_size(size)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new SurfaceCard(16, kShellDialogShadowRoom, this);
    outer->addWidget(m_card);
    auto* inner = new QVBoxLayout(m_card);
    inner->setContentsMargins(kShellDialogShadowRoom, kShellDialogShadowRoom, kShellDialogShadowRoom, kShellDialogShadowRoom);
    // The content must not be null. From here the card is its parent and deletes it.
    content->setParent(m_card);
    inner->addWidget(content);
    setAnimatedWidget(m_card);
    resize(size + QSize(2 * kShellDialogShadowRoom, 2 * kShellDialogShadowRoom));
}

// Size and position over the host: content of 420 x 320 gives a 468 x 368 dialog, centred. In a
// smaller host the dialog is cut to the host's size, and the content shrinks with it because the
// shadow margins stay fixed.
QRect ShellDialog::targetGeometry(const QRect& hostGlobal) const
{
    QSize s = m_size + QSize(2 * kShellDialogShadowRoom, 2 * kShellDialogShadowRoom);
    s = s.boundedTo(hostGlobal.size());
    return QRect(hostGlobal.center() - QPoint(s.width() / 2, s.height() / 2), s);
}

ShellDialog* ShellDialog::open(QWidget* context, QWidget* content, QSize size, std::function<void()> closed,
                               const QString& label)
{
    auto* dialog = new ShellDialog(context, content, size, label);
    // Connected before presenting so that no close is missed. The dialog's result is dropped, so
    // the callback cannot tell how it was closed.
    if (closed)
        connect(dialog, &BarrierDialog::closed, dialog, [closed](std::optional<int>) { closed(); });
    dialog->present();
    return dialog;
}

PlaceholderDialogContent::PlaceholderDialogContent(const QString& objectName, QString title, QString description,
                                                   MaterialIconName glyph, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_description(std::move(description))
{
    setObjectName(objectName);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(28, 28, 28, 24);
    col->setSpacing(0);
    col->addStretch(1);
    col->addWidget(new GlyphTile(glyph, 56, this), 0, Qt::AlignHCenter);
    col->addSpacing(16);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    col->addWidget(m_titleLabel);
    col->addSpacing(8);
    m_textLabel = new QLabel(this);
    m_textLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setWordWrap(true);
    col->addWidget(m_textLabel);
    col->addStretch(1);
    col->addSpacing(20);
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("placeholderClose"));
    m_close->setProperty(kButtonVariantProperty, QStringLiteral("filled"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setMinimumWidth(120);
    col->addWidget(m_close, 0, Qt::AlignHCenter);
    connect(m_close, &QPushButton::clicked, this, [this] {
        // The dialog is looked up at click time, since the content is created before it has one.
        // In any other window the button does nothing.
        if (auto* dialog = qobject_cast<BarrierDialog*>(window()))
            dialog->closeWithResult(QDialog::Accepted);
    });
    RefreshHub::instance().add(this, this);
    // Must come after the labels and button exist, because refresh uses them and gives them their
    // first texts, fonts and colours.
    refresh();
}

QString PlaceholderDialogContent::title() const
{
    return localizeText(m_title);
}

// Title and description are kept unlocalized and translated again on each call, so a language
// change shows up along with a theme change.
void PlaceholderDialogContent::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_titleLabel->setFont(t.titleFont(18, 700));
    m_titleLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_titleLabel->setText(title());
    m_textLabel->setFont(t.bodyFont(13));
    m_textLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_textLabel->setText(localizeText(m_description));
    m_close->setText(localizeText(QStringLiteral("关闭")));
}

ShellDialog* openPlaceholderDialog(QWidget* context, const QString& objectName, const QString& title,
                                   const QString& description, MaterialIconName glyph, std::function<void()> closed)
{
    // Created without a parent; the dialog's card adopts it.
    auto* content = new PlaceholderDialogContent(objectName, title, description, glyph);
    return ShellDialog::open(context, content, QSize(420, 320), std::move(closed));
}

} // namespace tavo

/*
 * Builds the frame shared by the dialogs that edit one block token: a card with a title line, a
 * content column and a row of action buttons. A subclass fills the content column and sends its
 * edits through change(), which writes the held token and then tells the row. Title and button
 * texts are stored as given and localised again in refresh(), which restyles the frame and ends in
 * the subclass's redraw().
 */
#include "strategy/editor/ui/block_editor_dialog.h"

#include "strategy/editor/ui/builder_sheet.h"
#include "widgets/ui/material_icon.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "widgets/ui/surface_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace tavo {

namespace {
constexpr int kBlockEditorShadowRoom = 20;

// The colour is read at paint time, so the update() in refresh() is enough to follow a theme
// change.
class TitleIconView : public QWidget {
public:
    TitleIconView(MaterialIconName icon, QWidget* parent) : QWidget(parent), m_icon(icon) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = ThemeTokens::current().primary;
        paintMaterialIcon(p, QRectF(rect()), m_icon, color);
    }

private:
    MaterialIconName m_icon;
};
} // namespace

BlockEditorDialog::BlockEditorDialog(const BlockEditorContext& context, MaterialIconName icon, const QString& objectName)
    : BarrierDialog(context.over, BarrierOptions{QColor(0, 0, 0, 138), objectName, 150, true, std::nullopt}),
      m_held(context.row, context.index), m_notify(context.notifyRowChanged)
{
    setObjectName(objectName);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The layout holds the dialog at its size hint, so it grows and shrinks with the content a
    // subclass adds or hides.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    m_card = new SurfaceCard(kRadius, kBlockEditorShadowRoom, this);
    outer->addWidget(m_card);
    setAnimatedWidget(m_card);
    auto* col = new QVBoxLayout(m_card);
    // The shadow's room is added on each side: 20 + 20 = 40 left and right, 36 at the top, 32 at
    // the bottom.
    col->setContentsMargins(kBlockEditorShadowRoom + 20, kBlockEditorShadowRoom + 16, kBlockEditorShadowRoom + 20, kBlockEditorShadowRoom + 12);
    col->setSpacing(14);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_icon = new TitleIconView(icon, m_card);
    titleRow->addWidget(m_icon);
    m_title = new QLabel(m_card);
    m_title->setObjectName(QStringLiteral("blockEditorTitle"));
    titleRow->addWidget(m_title);
    titleRow->addStretch(1);
    m_note = new QLabel(m_card);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setObjectName(QStringLiteral("blockEditorNote"));
    m_note->hide();
    titleRow->addWidget(m_note);
    col->addLayout(titleRow);

    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(8);
    col->addLayout(m_content);

    m_actionRow = new QHBoxLayout;
    m_actionRow->setSpacing(8);
    m_actionRow->addStretch(1);
    col->addLayout(m_actionRow);
    // Registered last, when the widgets refresh() works on exist. The subclass's own members are
    // still unbuilt at this point, so redraw() must not be called from this constructor.
    RefreshHub::instance().add(this, this);
}

QString BlockEditorDialog::titleText() const
{
    return m_title->text();
}

QString BlockEditorDialog::titleNote() const
{
    // isHidden() tells whether the note itself was hidden, so a set note is reported even before
    // the dialog is on screen.
    return m_note->isHidden() ? QString() : m_note->text();
}

// Searches by the stored source text, not the label shown. Both lists are appended together in
// addActionButton(), so one index fits both; with equal texts the first button is returned, with
// no match null.
QPushButton* BlockEditorDialog::action(const QString& simplifiedText) const
{
    const qsizetype i = m_actionTexts.indexOf(simplifiedText);
    return i < 0 ? nullptr : m_actions.at(i);
}

void BlockEditorDialog::setTitle(const QString& simplified)
{
    m_titleText = simplified;
    m_title->setText(localizeText(simplified));
}

// The text arrives already localised and no source is kept, so refresh() restyles the note but
// leaves its words alone.
void BlockEditorDialog::setTitleNote(const QString& localised)
{
    m_note->setText(localised);
    m_note->setVisible(!localised.isEmpty());
}

QPushButton* BlockEditorDialog::addActionButton(const QString& simplified, bool primary, std::function<void()> run)
{
    auto* b = new QPushButton(localizeText(simplified), m_card);
    b->setProperty(kButtonVariantProperty, primary ? QStringLiteral("filled") : QStringLiteral("text"));
    b->setCursor(Qt::PointingHandCursor);
    // A push button in a QDialog is auto-default otherwise, and Enter in a text field could click
    // it.
    b->setAutoDefault(false);
    m_actionRow->addWidget(b);
    m_actions << b;
    m_actionTexts << simplified;
    connect(b, &QPushButton::clicked, this, [this, run = std::move(run)] {
        // Clicks that arrive while the dialog is closing are dropped, so an action cannot run
        // again then.
        if (isClosing())
            return;
        // A given callback has to close the dialog itself; without one the button just closes it
        // as rejected.
        if (run)
            run();
        else
            closeWithResult(QDialog::Rejected);
    });
    return b;
}

// The builder already runs inside the sheet's constructor, so the field exists when it is read
// back below. The shared pointer keeps the field's place for later rebuilds, after this function
// has returned.
SeededBuilderSheet* BlockEditorDialog::seededField(const QString& initialText, const QString& objectName, QWidget* parent,
                                               QLineEdit*& field)
{
    auto made = std::make_shared<QPointer<QLineEdit>>();
    auto* sheet = new SeededBuilderSheet(initialText, [made, objectName](BuilderSheet& host, TextController& controller) -> QWidget* {
        // One field for the dialog's whole life, bound to the controller that keeps its text.
        if (!*made) {
            *made = new QLineEdit(&host);
            (*made)->setObjectName(objectName);
            controller.bind(*made);
        }
        return made->data();
    }, parent);
    field = made->data();
    return sheet;
}

// The write comes before the callback, so the row reads the new token. When the write is refused,
// the callback does not run and the caller gets false.
bool BlockEditorDialog::change(const std::function<void(ConditionToken&)>& write)
{
    if (!m_held.write(write))
        return false;
    if (m_notify)
        m_notify();
    return true;
}

bool BlockEditorDialog::dark() const
{
    return ThemeTokens::current().dark;
}

QColor BlockEditorDialog::accent() const
{
    return ThemeTokens::current().primary;
}

void BlockEditorDialog::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setFont(t.titleFont(15, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(localizeText(m_titleText));
    m_note->setFont(t.bodyFont(12, 500));
    m_note->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    for (qsizetype i = 0; i < m_actions.size(); ++i)
        m_actions.at(i)->setText(localizeText(m_actionTexts.at(i)));
    m_icon->update();
    redraw();
}

} // namespace tavo

/*
 * Keeps a text field's text, cursor and focus while the content around it is rebuilt. A sheet
 * makes one controller at its first build and hands the same one to the builder at later builds,
 * where a new field is bound to it. Typing flows from the field to the controller and setText()
 * flows back, with m_writing marking the controller's own writes. The dialog class places such a
 * sheet on a card and becomes its owner through the widget tree.
 */
#include "strategy/editor/ui/builder_sheet.h"

#include "platform/haptics.h"
#include "widgets/ui/surface_card.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace tavo {

TextController::TextController(QString text, QObject* parent) : QObject(parent), m_text(std::move(text)), m_cursor(int(m_text.size())) {}

// The cursor goes to the end even when the text is unchanged, but an equal text emits no signal.
void TextController::setText(const QString& text)
{
    m_cursor = int(text.size());
    if (text == m_text) {
        if (m_field && m_field->cursorPosition() != m_cursor)
            m_field->setCursorPosition(m_cursor);
        return;
    }
    m_text = text;
    if (m_field && m_field->text() != text) {
        // QLineEdit emits textChanged during setText(); without the flag the handler from bind()
        // would pass it on and listeners would hear of one change twice.
        m_writing = true;
        m_field->setText(text);
        m_field->setCursorPosition(m_cursor);
        m_writing = false;
    }
    Q_EMIT textChanged(m_text);
}

void TextController::bind(QLineEdit* field)
{
    // A rebuilt content's field takes the keyboard from the field it replaces.
    const bool takeFocus = m_field && m_field->hasFocus();
    // A replaced field can live on until its deferred deletion, so it is cut off here and can no
    // longer write into the controller.
    if (m_field)
        m_field->disconnect(this);
    m_field = field;
    if (!field)
        return;
    // Filling the field moves its cursor to the end. With "12.5" and a saved cursor of 2 the field
    // jumps to 4, but the flag keeps m_cursor at 2 and the next line restores it.
    m_writing = true;
    field->setText(m_text);
    field->setCursorPosition(std::min(m_cursor, int(m_text.size())));
    m_writing = false;
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_writing)
            return;
        m_text = text;
        m_cursor = m_field ? m_field->cursorPosition() : int(text.size());
        Q_EMIT textChanged(m_text);
    });
    connect(field, &QLineEdit::cursorPositionChanged, this, [this](int, int now) {
        if (!m_writing)
            m_cursor = now;
    });
    if (takeFocus)
        field->setFocus(Qt::OtherFocusReason);
}

BuilderSheet::BuilderSheet(Builder builder, QWidget* parent) : BuilderSheet(QString(), std::move(builder), parent) {}

BuilderSheet::BuilderSheet(QString initialText, Builder builder, QWidget* parent)
    : QWidget(parent), m_initialText(std::move(initialText)), m_builder(std::move(builder)), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("builderSheet"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The first build happens during construction, so a builder must use the sheet reference it is
    // given, not a pointer its caller has yet to receive.
    rebuild();
}

void BuilderSheet::rebuild()
{
    if (!m_controller)
        m_controller = new TextController(m_initialText, this);
    QWidget* old = m_content;
    QWidget* made = m_builder ? m_builder(*this, *m_controller) : nullptr;
    ++m_builds;
    // A builder may return the same widget again; it then stays in the layout untouched. A null
    // result removes the old content and leaves the sheet empty.
    if (made == old)
        return;
    if (old) {
        m_layout->removeWidget(old);
        old->hide();
        // It may be the sender of the event that asked for this rebuild.
        old->deleteLater();
    }
    m_content = made;
    if (made) {
        made->setParent(this);
        m_layout->addWidget(made);
        // A widget is hidden by setParent() when its parent changes, so it has to be shown again.
        made->show();
    }
}

SeededBuilderSheet::SeededBuilderSheet(QString initialText, Builder builder, QWidget* parent)
    : BuilderSheet(std::move(initialText), std::move(builder), parent)
{
    setObjectName(QStringLiteral("seededBuilderSheet"));
}

namespace {
constexpr int kBuilderSheetShadowRoom = 20;
constexpr int kBuilderSheetPadding = 18;

BarrierOptions builderSheetBarrier(const QString& label)
{
    BarrierOptions o;
    o.label = label;
    o.dismissible = true;
    return o;
}
} // namespace

BuilderSheetDialog::BuilderSheetDialog(QWidget* context, BuilderSheet* sheet, const QString& label)
    : BarrierDialog(context, builderSheetBarrier(label)), m_sheet(sheet)
{
    setObjectName(label);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SurfaceCard(12, kBuilderSheetShadowRoom, this);
    outer->addWidget(card);
    setAnimatedWidget(card);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(kBuilderSheetShadowRoom + kBuilderSheetPadding, kBuilderSheetShadowRoom + kBuilderSheetPadding, kBuilderSheetShadowRoom + kBuilderSheetPadding, kBuilderSheetShadowRoom + kBuilderSheetPadding);
    // The card becomes the sheet's parent, so the sheet is deleted along with the dialog.
    sheet->setParent(card);
    col->addWidget(sheet);
}

BuilderSheetDialog* BuilderSheetDialog::open(QWidget* context, BuilderSheet* sheet, const QString& label)
{
    hapticLightImpact();
    auto* dialog = new BuilderSheetDialog(context, sheet, label);
    dialog->present();
    return dialog;
}

} // namespace tavo

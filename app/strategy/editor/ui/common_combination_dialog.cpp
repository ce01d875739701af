/*
 * Asks for a name and stores a rule row or group as a common combination in the editor state. The
 * free function saveAsCommonCombination() is the way in: it asks the state whether the node may be
 * saved, then builds the dialog and presents it. The constructor lays out the widgets without
 * their texts and theme colours, and refresh() fills both in, at the end of construction and again
 * on a call from the RefreshHub. Confirming goes through save(), which leaves the dialog open when
 * the state reports that nothing was saved.
 */
#include "strategy/editor/ui/common_combination_dialog.h"

#include "strategy/editor/ui/editor_chip.h"
#include "strategy/editor/ui/rule_set_parts.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/card_outline.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace tavo {

namespace {

constexpr int kCardWidth = 380;
constexpr int kRoom = 12;

// Holds the dialog behind current(). The QPointer turns null when the dialog is destroyed, so
// nothing has to clear it on close; a later dialog replaces an earlier one.
QPointer<CommonCombinationDialog>& openDialog()
{
    static QPointer<CommonCombinationDialog> dialog;
    return dialog;
}

class Card : public QWidget, public CardOutline {
public:
    explicit Card(QWidget* parent) : QWidget(parent) {}
    // Same radius as the rectangle painted below; change both together, or the reported outline
    // and the drawn corners part.
    QPainterPath cardOutline() const override { return roundedCardOutline(QRectF(rect()), 16); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.muted, 0.8));
        p.setBrush(t.surface);
        // The half-pixel inset keeps the 0.8 wide pen inside the widget, since it reaches 0.4 to
        // either side of the path.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
};

class Icon : public QWidget {
public:
    explicit Icon(QWidget* parent) : QWidget(parent) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintMaterialIcon(p, QRectF(rect()), "bookmark_add", ThemeTokens::current().primary);
    }
};

} // namespace

CommonCombinationDialog::CommonCombinationDialog(QWidget* context, EditorStateBase* state, ConditionNodePtr node)
    : BarrierDialog(context, BarrierOptions{QColor(0, 0, 0, 120), QStringLiteral("CommonCombinationDialog"), 150, true, {}}),
      m_state(state), m_node(std::move(node))
{
    setObjectName(QStringLiteral("CommonCombinationDialog"));
    auto* outer = new QVBoxLayout(this);
    // Leaves 12 pixels round the 380 wide card, so the dialog asks for 404 in width.
    outer->setContentsMargins(kRoom, kRoom, kRoom, kRoom);
    m_card = new Card(this);
    m_card->setFixedWidth(kCardWidth);
    outer->addWidget(m_card);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(22, 20, 22, 18);
    column->setSpacing(12);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    m_icon = new Icon(m_card);
    m_title = new QLabel(m_card);
    title->addWidget(m_icon);
    title->addWidget(m_title, 1);
    column->addLayout(title);
    m_explanation = new QLabel(m_card);
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);
    m_name = new QLineEdit(m_card);
    m_name->setObjectName(QStringLiteral("combinationName"));
    m_name->setFixedHeight(38);
    column->addWidget(m_name);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_cancel = new EditorChip(m_card);
    m_cancel->setObjectName(QStringLiteral("combinationCancel"));
    m_save = new EditorChip(m_card);
    m_save->setObjectName(QStringLiteral("combinationSave"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { closeWithResult(QDialog::Rejected); });
    connect(m_save, &QAbstractButton::clicked, this, &CommonCombinationDialog::save);
    // Enter in the name field takes the same path as the save chip, so both meet the same checks.
    connect(m_name, &QLineEdit::returnPressed, this, &CommonCombinationDialog::save);
    setAnimatedWidget(m_card);
    openDialog() = this;
    RefreshHub::instance().add(this, this);
    // Reads the widgets made above, so it must stay after the last of them.
    refresh();
    m_name->setFocus();
}

CommonCombinationDialog* CommonCombinationDialog::current()
{
    return openDialog().data();
}

void CommonCombinationDialog::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    // The explanation tells where the saved entry will turn up, which differs between the form
    // layout and the rest. Without a state the other wording is used.
    const bool form = m_state && m_state->layout() == EditorLayout::Form;
    styleEditorLabel(m_title, t.titleFont(16, 700), t.text);
    m_title->setText(localizeText(QStringLiteral("设为常用条件组合")));
    styleEditorLabel(m_explanation, t.bodyFont(12), t.textMuted);
    m_explanation->setText(localizeText(form ? QStringLiteral("将当前拼装好的条件或组合另存到常用组合库，之后可以一键快速复用。")
                                             : QStringLiteral("将当前拼装好的条件或组合另存到右侧的快捷面板，之后可以一键添加到任意条件集中。")));
    m_name->setFont(t.bodyFont(14));
    m_name->setPlaceholderText(localizeText(QStringLiteral("输入常用组合名称 (例如: RSI底背离)")) + QStringLiteral("..."));
    // Fill and border colours are written with their alpha, which a plain name() would drop; text
    // and primary go in without it.
    m_name->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 10px; padding: 0 10px; }"
                                         "QLineEdit:focus { border: 1.5px solid %4; }")
                              .arg(t.fieldFill.name(QColor::HexArgb), t.text.name(), t.border.name(QColor::HexArgb), t.primary.name()));
    EditorChipLook cancel;
    cancel.ink = t.textMuted;
    cancel.border = t.border;
    cancel.height = 36;
    cancel.radius = 10;
    cancel.fontSize = 13;
    cancel.padding = 16;
    m_cancel->setLook(cancel);
    m_cancel->setContent(MaterialIconName(), localizeText(QStringLiteral("取消")));
    // Starts as a copy of the cancel look, so height, radius, font size and padding stay equal and
    // just the colours differ.
    EditorChipLook save = cancel;
    save.ink = t.onPrimary;
    save.fill = t.primary;
    save.border = Qt::transparent;
    m_save->setLook(save);
    m_save->setContent("save", localizeText(QStringLiteral("确定保存")));
    m_icon->update();
    m_card->update();
}

void CommonCombinationDialog::save()
{
    // m_state is a QPointer and may have turned null while the dialog was up. Without an open
    // state or a node there is nothing to save, so the dialog closes as rejected.
    if (!m_state || !m_state->isOpen() || !m_node) {
        closeWithResult(QDialog::Rejected);
        return;
    }
    // A false result keeps the dialog and the typed name in place for another try.
    if (m_state->saveAsCommonCombination(*m_node, m_name->text()))
        closeWithResult(QDialog::Accepted);
}

void saveAsCommonCombination(QWidget* context, EditorStateBase* state, const ConditionNodePtr& node)
{
    // The null checks come first because the last test dereferences both pointers. If one of the
    // three fails, the call ends without a dialog.
    if (!state || !node || !state->canSaveAsCommonCombination(*node))
        return;
    auto* dialog = new CommonCombinationDialog(context, state, node);
    dialog->present();
}

} // namespace tavo

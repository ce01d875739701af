#include "shell/ui/rename_strategy_dialog.h"

#include "base/toast.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "widgets/ui/surface_card.h"
#include "widgets/ui/text_input_focus_node.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

namespace {
constexpr int kRenameShadowRoom = 24;
}

RenameStrategyDialog::RenameStrategyDialog(QWidget* context, const QString& currentName)
    : BarrierDialog(context, BarrierOptions{QColor(0, 0, 0, 138), QStringLiteral("RenameStrategyDialog"), 150, true, std::nullopt})
{
    setObjectName(QStringLiteral("RenameStrategyDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SurfaceCard(16, kRenameShadowRoom, this);
    outer->addWidget(card);
    setAnimatedWidget(card);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(kRenameShadowRoom + 22, kRenameShadowRoom + 20, kRenameShadowRoom + 22, kRenameShadowRoom + 18);
    col->setSpacing(16);
    m_title = new QLabel(card);
    col->addWidget(m_title);
    m_field = new QLineEdit(currentName, card);
    m_field->setObjectName(QStringLiteral("renameStrategyField"));
    m_field->setMaxLength(kMaxLength);
    auto* node = new TextInputFocusNode(QStringLiteral("RenameStrategyFocus"), this);
    node->attach(m_field);
    col->addWidget(m_field);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_cancel = new QPushButton(card);
    m_cancel->setProperty(kButtonVariantProperty, QStringLiteral("text"));
    m_save = new QPushButton(card);
    m_save->setProperty(kButtonVariantProperty, QStringLiteral("filled"));
    m_save->setDefault(true);
    for (QPushButton* b : {m_cancel, m_save})
        b->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_cancel);
    row->addWidget(m_save);
    col->addLayout(row);
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeWithResult(QDialog::Rejected); });
    connect(m_save, &QPushButton::clicked, this, &RenameStrategyDialog::save);
    connect(m_field, &QLineEdit::returnPressed, this, &RenameStrategyDialog::save);
    setFixedWidth(kWidth + 2 * kRenameShadowRoom);
    RefreshHub::instance().add(this, this);
    refresh();
    m_field->setFocus(Qt::OtherFocusReason);
    m_field->selectAll();
}

void RenameStrategyDialog::save()
{
    const QString name = m_field->text().trimmed();
    if (name.isEmpty()) {
        showWarningToast(localizeText(QStringLiteral("策略名称不能为空")));
        return;
    }
    closeWithResult(QDialog::Accepted);
    // Saved even when unchanged.
    Q_EMIT saveRequested(name);
}

void RenameStrategyDialog::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setFont(t.titleFont(16, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(localizeText(QStringLiteral("重命名选股策略")));
    m_field->setPlaceholderText(localizeText(QStringLiteral("输入策略名称")));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { border-radius: 8px; }"));
    m_cancel->setText(localizeText(QStringLiteral("取消")));
    m_save->setText(localizeText(QStringLiteral("保存")));
}

} // namespace tavo

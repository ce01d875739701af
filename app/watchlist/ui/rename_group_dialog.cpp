/*
 * Asks for a new group name in one field and passes it to FavoritesService through the base
 * class's saving step. Enter and the primary button both end in save(), which checks the trimmed
 * text first, so a request starts only for a usable, changed name. The caller's callback waits in
 * m_renamed and is handed on as the last step of the saving.
 */
#include "watchlist/ui/rename_group_dialog.h"

#include "base/toast.h"
#include "watchlist/favorites_service.h"
#include "widgets/ui/compact_text_field.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

// m_current is trimmed because save() compares it with trimmed input: for " A ", typing "A" counts
// as unchanged. The field itself shows the name as given.
RenameGroupDialog::RenameGroupDialog(QWidget* context, const QString& groupName,
                                     std::function<void(const QString& newName)> renamed)
    : GroupDialog(context, QStringLiteral("RenameGroupDialog"), kFieldWidth), m_current(groupName.trimmed()),
      m_renamed(std::move(renamed))
{
    setTitle(std::nullopt, QStringLiteral("重命名分组"));
    setPrimaryText(QStringLiteral("保存"));
    CompactTextField::Options options;
    options.hint = QStringLiteral("请输入新分组名称");
    options.width = kFieldWidth;
    options.height = 38;
    options.onSubmitted = [this](const QString&) { save(); };
    m_field = new CompactTextField(options, this);
    m_field->setObjectName(QStringLiteral("renameGroupField"));
    m_field->setText(groupName);
    body()->addWidget(m_field);
    connect(primaryButton(), &QPushButton::clicked, this, &RenameGroupDialog::save);
    refresh();
    m_field->setFocus(Qt::OtherFocusReason);
    // With everything selected, the first key typed replaces the old name.
    m_field->selectAll();
}

void RenameGroupDialog::save()
{
    if (isSaving())
        return;
    const QString name = m_field->text().trimmed();
    if (name.isEmpty()) {
        showInfoToast(QStringLiteral("分组名称不能为空"));
        return;
    }
    // Tested before the comparison with the current name, so a group that already has a reserved
    // name gets the toast, not a quiet close.
    if (isReservedGroupName(name)) {
        showInfoToast(QStringLiteral("不能使用系统保留分组名称"));
        return;
    }
    if (name == m_current) {
        closeWithResult(QDialog::Rejected);
        return;
    }
    // The base class must be named, since this class's own save() hides the overload. Both names
    // are copied into the request, so later typing cannot change it.
    GroupDialog::save([from = m_current, name](auto done) { FavoritesService::instance().renameGroup(from, name, std::move(done)); },
                      [this, name] {
                          if (m_renamed)
                              m_renamed(name);
                      });
}

void RenameGroupDialog::refreshContent()
{
    m_field->refresh();
}

RenameGroupDialog* showRenameGroupDialog(QWidget* context, const QString& groupName,
                                         std::function<void(const QString& newName)> renamed)
{
    auto* dialog = new RenameGroupDialog(context, groupName, std::move(renamed));
    dialog->present();
    return dialog;
}

} // namespace tavo

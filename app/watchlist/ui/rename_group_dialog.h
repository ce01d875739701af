#pragma once
// Renames a watchlist group: one field filled with the current name, "取消" and "保存" (Enter
// saves too). An empty or reserved name is refused and the dialog stays; the same name closes it
// without a request; a failed rename keeps it open with what was typed.
#include "watchlist/ui/group_dialog.h"

#include <functional>

namespace tavo {

class CompactTextField;

class RenameGroupDialog : public GroupDialog {
    Q_OBJECT
public:
    static constexpr int kFieldWidth = 280;

    RenameGroupDialog(QWidget* context, const QString& groupName, std::function<void(const QString& newName)> renamed);

    CompactTextField* field() const { return m_field; }
    QPushButton* saveButton() const { return primaryButton(); }
    // "保存" or Enter; ignored while saving.
    void save();

protected:
    void refreshContent() override;

private:

    QString m_current;
    std::function<void(const QString&)> m_renamed;
    CompactTextField* m_field = nullptr;
};

// Shows the dialog and returns at once; renamed runs after a successful rename, as it closes.
RenameGroupDialog* showRenameGroupDialog(QWidget* context, const QString& groupName,
                                         std::function<void(const QString& newName)> renamed);

} // namespace tavo
